#!/usr/bin/env bash
# Configures and builds everything (plug-in, host tool, tests, benchmarks) in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

build_type="${PLAUVIX_BUILD_TYPE:-Release}"
cmake -S . -B build -DCMAKE_BUILD_TYPE="$build_type" "$@"
cmake --build build --parallel "$(nproc)"
