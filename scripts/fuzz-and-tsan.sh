#!/usr/bin/env bash
# The checks that need builds of their own, made with clang:
#  - the state-restore fuzzer (libFuzzer with ASan and UBSan) for a bounded
#    number of runs from the seed corpus in tests/fuzz/corpus, half of them
#    under the C locale and half under C.UTF-8;
#  - the same for the component-state fuzzer, which loads the module built in
#    that tree and hands its inputs to the VST3 wrapper (tests/fuzz/component-corpus);
#  - the concurrency stress test under ThreadSanitizer for a few seconds.
# Either fails the script on the first finding. scripts/test.sh calls it after
# the tests; it expects the packages of scripts/install-dependencies.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${PLAUVIX_FUZZ_RUNS:-200000}"
component_runs="${PLAUVIX_COMPONENT_FUZZ_RUNS:-40000}"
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
cmake --build "${prefix}fuzz" --parallel "$jobs" --target plauvix-state-fuzzer plauvix-component-fuzzer

# New inputs go to a scratch corpus; the seeds in the repository stay as they are.
# The runs are split between two locales, since the restore must read a blob
# the same way in each: the C locale, and C.UTF-8, where the C library's
# wide-character classes (which the framework's character tests use) know
# letters and spaces beyond ASCII. The fuzzer takes its environment's locale.
# In each, one fuzzer per core shares the runs, each with its own seed.
# -max_len leaves room for the deep-nesting seeds (about 210 kB), so that the
# fuzzer can build nesting far beyond the reader's bound; it stays well below
# the reader's 1 MiB limit on text, since inputs that long run several times
# slower; libFuzzer still grows its inputs from short ones, so most runs stay
# small.
# -timeout fails an input that runs for more than a few seconds at once, with
# its reproducer, instead of libFuzzer's default of 20 minutes;
# -malloc_limit_mb fails one that asks for more than 100 MB in one allocation
# (a saved state is a few kilobytes), -rss_limit_mb one that grows the
# process beyond 2 GB. The dictionary holds the markup, names and numbers that
# the restore's reader and number conversion read specially.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
rm -f "${prefix}fuzz"/job-*.log

# The component-state fuzzer runs the same way, with -max_len room for its
# largest seeds (nesting 150,000 deep, 70,000 names: about 800 kB); most of
# its inputs are the size of a saved state.
failed=0
fuzz_in_locale() {
    local fuzzer="$1" corpus="$2" dict="$3" max_len="$4" locale="$5" runs_here="$6"
    local per_job=$(( (runs_here + jobs - 1) / jobs ))
    local pids=()

    for job in $(seq 1 "$jobs"); do
        LC_ALL="$locale" "${prefix}fuzz/$fuzzer" -runs="$per_job" -seed="$job" -max_len="$max_len" \
            -timeout=5 -malloc_limit_mb=100 -rss_limit_mb=2048 -dict="$dict" -print_final_stats=1 \
            -artifact_prefix="${prefix}fuzz/" "$scratch/$fuzzer" "$corpus" > "${prefix}fuzz/job-$fuzzer-$locale-$job.log" 2>&1 &
        pids+=("$!")
    done

    for job in $(seq 1 "$jobs"); do
        if ! wait "${pids[$((job - 1))]}"; then
            failed=1
            echo "$fuzzer job $job under $locale failed:"
            cat "${prefix}fuzz/job-$fuzzer-$locale-$job.log"
        fi
    done

    grep -h "stat::number_of_executed_units\|stat::average_exec_per_sec\|stat::peak_rss_mb" "${prefix}fuzz"/job-"$fuzzer-$locale"-*.log \
        | awk -v name="$fuzzer under $locale" '{ total[$1] += $2; if ($1 == "stat::peak_rss_mb:" && $2 > peak) peak = $2 }
               END { print name ": " total["stat::number_of_executed_units:"] " runs, " \
                     total["stat::average_exec_per_sec:"] " runs per second in all, peak RSS " peak " MB" }'
}

fuzz_both_locales() {
    local fuzzer="$1" runs_all="$5"
    local c_runs=$(( runs_all / 2 ))
    mkdir -p "$scratch/$fuzzer"
    fuzz_in_locale "$1" "$2" "$3" "$4" C "$c_runs"
    fuzz_in_locale "$1" "$2" "$3" "$4" C.UTF-8 "$(( runs_all - c_runs ))"

    grep -h "stat::number_of_executed_units" "${prefix}fuzz"/job-"$fuzzer"-*.log \
        | awk -v name="$fuzzer" '{ total += $2 } END { print name ": " total " runs under both locales" }'
}

# Each fuzzer's first input costs what any input of its kind costs: -timeout
# is wall-clock time per input, so one-time set-up belongs before libFuzzer
# times inputs (LLVMFuzzerInitialize), or a busy machine turns it into a
# timeout. Measured as a ratio within one process: six seeds of one kind, the
# first against the median of the other five (not the first again, which the
# component fuzzer's caches would make cheap). A process that loses the
# processor during its first input can miss, so each gets three tries.
first_input_costs_as_much_as_the_rest() {
    local fuzzer="$1" try times first median
    shift

    for try in 1 2 3; do
        times="$("${prefix}fuzz/$fuzzer" "$@" 2>&1 | sed -n 's/^Executed .* in \([0-9]*\) ms$/\1/p')"
        first="$(echo "$times" | head -n 1)"
        median="$(echo "$times" | tail -n +2 | sort -n | sed -n 3p)"

        if [ -z "$first" ] || [ -z "$median" ]; then
            echo "$fuzzer did not run its first inputs"
            return 1
        fi

        echo "$fuzzer: first input $first ms, the median of the next five $median ms"

        if [ "$first" -le $(( 3 * median + 50 )) ]; then
            return 0
        fi
    done

    echo "$fuzzer: its first input costs far more than the others of its kind; set-up is timed with it"
    return 1
}

first_input_costs_as_much_as_the_rest plauvix-state-fuzzer \
    tests/fuzz/corpus/valid-{empty-root,subset,without-values,lowercase-root,no-declaration,defaults}.blob
first_input_costs_as_much_as_the_rest plauvix-component-fuzzer \
    tests/fuzz/component-corpus/valid-{bypass-on,bypass-off,small-bypass-on,small-bypass-off,no-trailer,empty-private-tree}.state

fuzz_both_locales plauvix-state-fuzzer tests/fuzz/corpus tests/fuzz/xml.dict 262144 "$runs"
fuzz_both_locales plauvix-component-fuzzer tests/fuzz/component-corpus tests/fuzz/component.dict 1048576 "$component_runs"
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
