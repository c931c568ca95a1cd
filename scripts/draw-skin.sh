#!/usr/bin/env bash
# Builds skin-generator in build-skin/ and redraws resources/Plauvix Skin.png.
# Extra arguments go to the generator, e.g. --preview /tmp/skin-preview.png --guides
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build-skin -DCMAKE_BUILD_TYPE=Release \
    -DPLAUVIX_BUILD_SKIN_GENERATOR=ON -DPLAUVIX_BUILD_TESTS=OFF -DPLAUVIX_BUILD_BENCHMARKS=OFF
cmake --build build-skin --target skin-generator --parallel "${PLAUVIX_SKIN_JOBS:-4}"
build-skin/skin-generator "resources/Plauvix Skin.png" resources/DMSans-Regular.ttf "$@"
echo "wrote resources/Plauvix Skin.png"
