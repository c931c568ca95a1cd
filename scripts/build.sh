#!/usr/bin/env bash
# Configures build/ and builds everything in it (plug-in, host tool, tests,
# benchmarks), or only the targets named after --target.
#
#   bash scripts/build.sh [CMAKE OPTION...] [--target NAME...]
#
# The tree is configured the same way either way, tests and benchmarks
# included, so a tree that built only some targets builds the rest later.
# PLAUVIX_BUILD_JOBS sets the number of compile jobs (default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."

cmake_options=()
targets=()
while (($#)); do
    case "$1" in
        --target)
            (($# >= 2)) || { echo "build.sh: --target needs a target name" >&2; exit 2; }
            targets+=("$2")
            shift 2
            ;;
        *)
            cmake_options+=("$1")
            shift
            ;;
    esac
done

build_type="${PLAUVIX_BUILD_TYPE:-Release}"
cmake -S . -B build -DCMAKE_BUILD_TYPE="$build_type" ${cmake_options[@]+"${cmake_options[@]}"}

target_arguments=()
for t in ${targets[@]+"${targets[@]}"}; do
    target_arguments+=(--target "$t")
done
cmake --build build --parallel "${PLAUVIX_BUILD_JOBS:-$(nproc)}" ${target_arguments[@]+"${target_arguments[@]}"}
