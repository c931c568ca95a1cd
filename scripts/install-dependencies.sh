#!/usr/bin/env bash
# Installs every Debian package the build, the demo and the tests need.
set -euo pipefail

packages=(
    build-essential cmake pkg-config git patch
    juce-modules-source
    libasound2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxext-dev libxcursor-dev libxcomposite-dev libgl-dev
    zlib1g-dev libpng-dev libjpeg-dev libexpat1-dev
    libgtest-dev libbenchmark-dev
    fonts-dejavu-core xvfb xauth xdotool
    clang libclang-rt-14-dev
    lsp-plugins-lv2
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
