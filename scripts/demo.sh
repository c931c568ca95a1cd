#!/usr/bin/env bash
# Installs the dependencies, builds Plauvix.vst3 and the test host, installs
# the plug-in into ~/.vst3 and renders a generated demo signal through it with
# the host. Only those two targets are compiled: the tests and benchmarks wait
# for scripts/build.sh, which builds them in the same tree.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-dependencies.sh
bash scripts/build.sh --target Plauvix_VST3 --target plauvix-host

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
