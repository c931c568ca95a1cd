#!/usr/bin/env bash
# The checks that need builds of their own, made with clang:
#  - the state-restore fuzzer (libFuzzer with ASan and UBSan) for a bounded
#    number of runs from the seed corpus in tests/fuzz/corpus;
#  - the concurrency stress test under ThreadSanitizer for a few seconds.
# Either fails the script on the first finding. scripts/test.sh calls it after
# the tests; it expects the packages of scripts/install-dependencies.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${PLAUVIX_FUZZ_RUNS:-200000}"
seconds="${PLAUVIX_TSAN_SECONDS:-10}"
jobs="${PLAUVIX_JOBS:-$(nproc)}"
prefix="${PLAUVIX_SANITIZER_BUILD_PREFIX:-build-}"

configure() {
    local dir="$1"
    shift
    CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DPLAUVIX_BUILD_TESTS=OFF -DPLAUVIX_BUILD_BENCHMARKS=OFF "$@"
}

configure "${prefix}fuzz" -DPLAUVIX_BUILD_FUZZER=ON
cmake --build "${prefix}fuzz" --parallel "$jobs" --target plauvix-state-fuzzer

# New inputs go to a scratch corpus; the seeds in the repository stay as they are.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
"${prefix}fuzz/plauvix-state-fuzzer" -runs="$runs" -seed=1 -print_final_stats=1 \
    -artifact_prefix="${prefix}fuzz/" "$scratch" tests/fuzz/corpus

configure "${prefix}tsan" -DPLAUVIX_TSAN=ON
cmake --build "${prefix}tsan" --parallel "$jobs" --target plauvix-stress

# ThreadSanitizer of clang 14 cannot map its shadow memory under the address
# randomisation of some newer kernels, so it runs without it where allowed.
no_aslr=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
    no_aslr=(setarch "$(uname -m)" -R)
fi

TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(pwd)/tests/stress/tsan.supp" \
    "${no_aslr[@]}" "${prefix}tsan/plauvix-stress" --seconds "$seconds"
