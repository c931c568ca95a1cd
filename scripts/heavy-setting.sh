# The heavy setting that the measuring scripts (profile.sh, compare-lsp.sh)
# run Plauvix with, as plauvix-host arguments in the array plauvix_heavy. Source it.

# Every band on every strip on, both shelves on, Tape at 12 dB drive and Punch
# at 12 dB gain: the same bands as the processBlock benchmark's heavy setting.
# Each row: a strip, then frequency, Q and gain of its bands 1 to 4.
plauvix_heavy=()
add_strip() {
    local strip="$1"; shift
    local band=1
    while (($#)); do
        plauvix_heavy+=(--set "$strip Filter Freq $band=$1" --set "$strip Filter Q $band=$2" --set "$strip Filter Gain $band=$3")
        shift 3
        band=$((band + 1))
    done
    plauvix_heavy+=(--set "$strip Filter Shelf 1=1" --set "$strip Filter Shelf 4=1"
                    --set "$strip Distort Color=2" --set "$strip Distort Gain=12"
                    --set "$strip Compress Type=2" --set "$strip Compress Gain=12")
}
add_strip Left  120 0.8 4   700 1.2 -3  3500 2.0 4   10000 0.7 -2
add_strip Mid   80  0.7 3   450 1.0 -4  2500 1.4 5   9000  0.7 2
add_strip Right 60  0.7 -2  300 0.9 3   1800 1.6 -5  7000  0.8 3
