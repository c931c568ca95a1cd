#!/usr/bin/env bash
# Runs Plauvix and a mid/side EQ + compressor chain made of LSP's LV2 plug-ins
# (Para EQ x16 M/S with 8 bands, Compressor M/S) side by side through
# plauvix-host, and prints what each costs per stereo frame and the ratio
# Plauvix / chain.
#
# Two measures, both taken in this one run:
#   instr/frame      instructions per stereo frame from valgrind's callgrind: the
#                    difference of a 5 s and a 1 s bench run over 4 s of audio at
#                    48 kHz, so loading and set-up cancel out. Load on a shared
#                    machine does not move it.
#   realtime factor  audio seconds per CPU second from plauvix-host bench, the
#                    median of three runs; CPU time still moves with the load on
#                    a shared machine (caches, clock speed), so judge by the first.
#
# usage: scripts/compare-lsp.sh [--blocks "512 32 1"] [--bench-seconds S]
set -euo pipefail
cd "$(dirname "$0")/.."

blocks="512"
bench_seconds="60"

while (($#)); do
    case "$1" in
        --blocks) blocks="$2"; shift 2 ;;
        --bench-seconds) bench_seconds="$2"; shift 2 ;;
        *) echo "usage: $0 [--blocks \"512 32 1\"] [--bench-seconds S]" >&2; exit 2 ;;
    esac
done

# --- what the comparison needs ------------------------------------------------

missing=()
for p in lsp-plugins-lv2 valgrind; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
    sudo=""
    ((EUID == 0)) || sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

host="build/plauvix-host"
plauvix="build/Plauvix_artefacts/${PLAUVIX_BUILD_TYPE:-Release}/VST3/Plauvix.vst3"

if [[ ! -x "$host" || ! -d "$plauvix" ]]; then
    bash scripts/build.sh >/dev/null
fi

lsp_eq="http://lsp-plug.in/plugins/lv2/para_equalizer_x16_ms"
lsp_compressor="http://lsp-plug.in/plugins/lv2/compressor_ms"

# --- the settings ---------------------------------------------------------------

source scripts/heavy-setting.sh

# Eight bell bands, four on the mid and four on the side channel, at the
# frequencies, Qs and gains of the heavy setting's Mid and Left strips
# (heavy-setting.sh). The EQ takes gains as linear factors.
lsp_eq_bands=()
add_lsp_bands() {
    local channel="$1" strip="$2" band frequency q gain factor
    for band in 1 2 3 4; do
        frequency=$(plauvix_heavy_value "$strip Filter Freq $band")
        q=$(plauvix_heavy_value "$strip Filter Q $band")
        gain=$(plauvix_heavy_value "$strip Filter Gain $band")
        factor=$(awk -v db="$gain" 'BEGIN { printf "%.6f", 10 ^ (db / 20) }')
        lsp_eq_bands+=(--set "Filter type $channel $((band - 1))=Bell" --set "Frequency $channel $((band - 1))=$frequency"
                       --set "Quality factor $channel $((band - 1))=$q" --set "Gain $channel $((band - 1))=$factor")
    done
}
add_lsp_bands Mid  Mid
add_lsp_bands Side Left

# One row per plug-in and setting: "key|label|setting|plug-in|settings array name".
rows=(
    "plauvix-defaults|Plauvix|defaults|$plauvix|"
    "plauvix-heavy|Plauvix|heavy|$plauvix|plauvix_heavy"
    "lsp-eq|LSP Para EQ x16 M/S|8 bands|$lsp_eq|lsp_eq_bands"
    "lsp-compressor|LSP Compressor M/S|defaults|$lsp_compressor|"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# bench_args KEY BLOCK SECONDS: the bench command line for a row, one word a line.
bench_args() {
    local key="$1" block="$2" seconds="$3" row k plugin settings
    for row in "${rows[@]}"; do
        IFS='|' read -r k _ _ plugin settings <<<"$row"
        [[ "$k" == "$key" ]] || continue
        printf '%s\n' bench "$plugin" --seconds "$seconds" --block "$block" --rate 48000
        if [[ -n "$settings" ]]; then
            local -n list="$settings"
            printf '%s\n' "${list[@]}"
        fi
    done
}

# run_bench KEY BLOCK SECONDS: prints the realtime factor.
run_bench() {
    local -a args
    local log="$work/bench.log"
    mapfile -t args < <(bench_args "$1" "$2" "$3")

    if ! "$host" "${args[@]}" >"$log" 2>&1; then
        echo "bench failed: $host ${args[*]}" >&2
        tail -5 "$log" >&2
        return 1
    fi

    awk -F': ' '/^realtime factor:/ { print $2 }' "$log"
}

# --- realtime factors: one bench after the other, nothing else running ------------

echo "Realtime factors (${bench_seconds} s of audio, median of 3) ..." >&2
for block in $blocks; do
    for row in "${rows[@]}"; do
        key="${row%%|*}"
        factors=()
        for _ in 1 2 3; do
            factors+=("$(run_bench "$key" "$block" "$bench_seconds")")
        done
        printf '%s\n' "${factors[@]}" | sort -g | sed -n 2p >"$work/$key-$block.rtf"
    done
done

# --- instructions: callgrind runs side by side (counts do not depend on load) ------

echo "Instruction counts (callgrind) ..." >&2
callgrind_total() {
    local key="$1" block="$2" seconds="$3"
    local out="$work/$key-$block-$seconds.callgrind"
    local -a args
    mapfile -t args < <(bench_args "$key" "$block" "$seconds")

    if ! valgrind --tool=callgrind --callgrind-out-file="$out" "$host" "${args[@]}" >"$out.log" 2>&1; then
        echo "callgrind run failed: $host ${args[*]}" >&2
        tail -5 "$out.log" >&2
        return 1
    fi

    awk '/^totals:/ { print $2 }' "$out" >"$work/$key-$block-$seconds.total"
}

jobs_at_once=$(( $(nproc) / 2 > 0 ? $(nproc) / 2 : 1 ))
for block in $blocks; do
    for row in "${rows[@]}"; do
        for seconds in 1 5; do
            while (( $(jobs -rp | wc -l) >= jobs_at_once )); do wait -n || true; done
            callgrind_total "${row%%|*}" "$block" "$seconds" &
        done
    done
done

wait

# A failed run has said why on stderr and left no count.
for block in $blocks; do
    for row in "${rows[@]}"; do
        for seconds in 1 5; do
            [[ -s "$work/${row%%|*}-$block-$seconds.total" ]] || exit 1
        done
    done
done

# --- the table ------------------------------------------------------------------

instructions_per_frame() {
    awk -v a="$(cat "$work/$1-$2-5.total")" -v b="$(cat "$work/$1-$2-1.total")" \
        'BEGIN { if (a == "" || b == "") print "nan"; else printf "%.1f", (a - b) / (4 * 48000) }'
}

line() { printf '%-26s %-9s %6s %12s %16s\n' "$@"; }

echo
line "plug-in" "setting" "block" "instr/frame" "realtime factor"
for block in $blocks; do
    for row in "${rows[@]}"; do
        IFS='|' read -r key label setting _ _ <<<"$row"
        ipf=$(instructions_per_frame "$key" "$block")
        rtf=$(cat "$work/$key-$block.rtf")
        echo "$ipf" >"$work/$key-$block.ipf"
        line "$label" "$setting" "$block" "$ipf" "$(printf '%.1f' "${rtf:-nan}")"
    done

    # The chain runs both plug-ins on every frame: instructions and CPU time add.
    read -r chain_ipf chain_rtf < <(awk -v i1="$(cat "$work/lsp-eq-$block.ipf")" -v i2="$(cat "$work/lsp-compressor-$block.ipf")" \
                                        -v r1="$(cat "$work/lsp-eq-$block.rtf")" -v r2="$(cat "$work/lsp-compressor-$block.rtf")" \
                                        'BEGIN { printf "%.1f %.1f\n", i1 + i2, 1 / (1 / r1 + 1 / r2) }')
    echo "$chain_ipf" >"$work/chain-$block.ipf"
    echo "$chain_rtf" >"$work/chain-$block.rtf"
    line "LSP chain (EQ + comp.)" "-" "$block" "$chain_ipf" "$chain_rtf"
done

echo
echo "Plauvix / LSP chain (how many times the chain's cost; time = inverse realtime factor)"
printf '%-9s %6s %14s %10s\n' "setting" "block" "instructions" "CPU time"
for block in $blocks; do
    for setting in defaults heavy; do
        awk -v ip="$(cat "$work/plauvix-$setting-$block.ipf")" -v ic="$(cat "$work/chain-$block.ipf")" \
            -v rp="$(cat "$work/plauvix-$setting-$block.rtf")" -v rc="$(cat "$work/chain-$block.rtf")" \
            -v s="$setting" -v b="$block" \
            'BEGIN { printf "%-9s %6s %14.2f %10.2f\n", s, b, ip / ic, rc / rp }'
    done
done
