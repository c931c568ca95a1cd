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
# The runs are shared among one fuzzer per core, each with its own seed.
# -max_len leaves room for the deep-nesting seed (about 210 kB), so that the
# fuzzer can build nesting deep enough to overflow the parser's stack;
# libFuzzer still grows its inputs from short ones, so most runs stay small.
# -timeout fails an input that runs for more than a few seconds at once,
# with its reproducer, instead of libFuzzer's default of 20 minutes. The
# dictionary holds the markup that the restore's scan and the parser read.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
per_job=$(( (runs + jobs - 1) / jobs ))
pids=()
for job in $(seq 1 "$jobs"); do
    "${prefix}fuzz/plauvix-state-fuzzer" -runs="$per_job" -seed="$job" -max_len=262144 -timeout=5 \
        -dict=tests/fuzz/xml.dict -print_final_stats=1 \
        -artifact_prefix="${prefix}fuzz/" "$scratch" tests/fuzz/corpus > "${prefix}fuzz/job-$job.log" 2>&1 &
    pids+=("$!")
done

failed=0
for job in $(seq 1 "$jobs"); do
    if ! wait "${pids[$((job - 1))]}"; then
        failed=1
        echo "fuzzer job $job failed:"
        cat "${prefix}fuzz/job-$job.log"
    fi
done

grep -h "stat::number_of_executed_units\|stat::average_exec_per_sec" "${prefix}fuzz"/job-*.log \
    | awk '{ total[$1] += $2 }
           END { print "fuzzer: " total["stat::number_of_executed_units:"] " runs, " total["stat::average_exec_per_sec:"] " runs per second in all" }'
[ "$failed" -eq 0 ]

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
