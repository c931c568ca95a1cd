#!/usr/bin/env bash
# Installs the dependencies, builds Plauvix.vst3, installs it into ~/.vst3 and
# renders a generated demo signal through it with the test host.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh
bash scripts/build.sh

vst3="build/Plauvix_artefacts/${PLAUVIX_BUILD_TYPE:-Release}/VST3/Plauvix.vst3"
mkdir -p "$HOME/.vst3"
rm -rf "$HOME/.vst3/Plauvix.vst3"
cp -r "$vst3" "$HOME/.vst3/"
echo "Installed $HOME/.vst3/Plauvix.vst3"

mkdir -p build/demo
build/plauvix-host generate build/demo/demo-input.wav --seconds 6 --rate 48000
build/plauvix-host render "$HOME/.vst3/Plauvix.vst3" build/demo/demo-input.wav build/demo/demo-output.wav \
    --set "Width=40" --set "Mid Distort Color=1" --set "Mid Distort Gain=6" \
    --set "Left Filter Freq 2=2500" --set "Left Filter Gain 2=4" --set "Mix=80"
echo "Demo input:  $(pwd)/build/demo/demo-input.wav"
echo "Demo output: $(pwd)/build/demo/demo-output.wav"
