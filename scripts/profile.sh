#!/usr/bin/env bash
# Prints the instructions per stereo frame that the built Plauvix.vst3 costs in
# plauvix-host's bench at 48 kHz, counted by valgrind's callgrind: the
# difference between a 5 s and a 1 s run divided by 4 s of frames, so that
# loading, preparing and the host's start-up cancel out. Instruction counts do
# not move with the load of a shared machine, unlike timings.
#
#   scripts/profile.sh [BUILD_DIR]     (default: build; builds nothing)
#
# Settings: defaults, heavy (all twelve bands on with both shelves, Tape at
# 12 dB drive, Punch at 12 dB compress gain on all three strips), heavy in
# blocks of 32 and of 1, and heavy automated with one parameter change every
# 32 samples: in blocks of 512, sixteen changes delivered with every block
# ("automated"), and in blocks of 32, one with every block ("automated@32",
# which adds the cost of short blocks to that of the changes). The ratios to
# heavy follow the table. PROFILE_JOBS runs that many
# valgrind processes at once (default 4); PROFILE_VST3 names another module to
# measure with the same host (an earlier build, say).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build}"
host="$build/plauvix-host"
vst3="${PROFILE_VST3:-$build/Plauvix_artefacts/${PLAUVIX_BUILD_TYPE:-Release}/VST3/Plauvix.vst3}"
jobs="${PROFILE_JOBS:-4}"
rate=48000

if ! command -v valgrind > /dev/null; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    $sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq valgrind > /dev/null
fi

for needed in "$host" "$vst3"; do
    [ -e "$needed" ] || { echo "profile.sh: $needed is missing; build first (scripts/build.sh)" >&2; exit 1; }
done

source scripts/heavy-setting.sh

# name | block size | extra bench arguments (the settings are added below)
cases=(
    "defaults|512|"
    "heavy|512|heavy"
    "heavy@32|32|heavy"
    "heavy@1|1|heavy"
    "automated|512|heavy --automate --automate-every 32"
    "automated@32|32|heavy --automate"
)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Runs one bench under callgrind and leaves its total instruction count in a file.
count() {
    local name="$1" block="$2" extra="$3" seconds="$4"
    local args=(bench "$vst3" --seconds "$seconds" --block "$block" --rate "$rate")
    for word in $extra; do
        case "$word" in
            heavy) args+=("${plauvix_heavy[@]}") ;;
            *) args+=("$word") ;;
        esac
    done
    local out="$work/${name//@/_}-$seconds"
    valgrind --tool=callgrind --callgrind-out-file="$out.cg" "$host" "${args[@]}" > "$out.log" 2> "$out.err" \
        || { echo "profile.sh: $name ($seconds s) failed:" >&2; tail -n 3 "$out.err" >&2; touch "$work/failed"; return 1; }
    grep -m1 -E '^(summary|totals):' "$out.cg" | awk '{ print $2 }' > "$out.ir"
}

running=0
for entry in "${cases[@]}"; do
    IFS='|' read -r name block extra <<< "$entry"
    for seconds in 1 5; do
        count "$name" "$block" "$extra" "$seconds" &
        running=$((running + 1))
        if [ "$running" -ge "$jobs" ]; then
            wait -n || true
            running=$((running - 1))
        fi
    done
done

wait
[ ! -e "$work/failed" ] || exit 1

printf '%-12s %6s %18s\n' setting block instr/frame
declare -A perFrame
for entry in "${cases[@]}"; do
    IFS='|' read -r name block extra <<< "$entry"
    file="$work/${name//@/_}"
    short=$(cat "$file-1.ir")
    long=$(cat "$file-5.ir")
    perFrame[$name]=$(awk -v a="$long" -v b="$short" -v r="$rate" 'BEGIN { printf "%.1f", (a - b) / (4 * r) }')
    printf '%-12s %6s %18.0f\n' "$name" "$block" "${perFrame[$name]}"
done

echo
for name in heavy@32 automated automated@32; do
    awk -v n="$name" -v a="${perFrame[$name]}" -v h="${perFrame[heavy]}" 'BEGIN { printf "%-12s %.3f x heavy\n", n, a / h }'
done
