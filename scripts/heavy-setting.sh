# The heavy setting that the measuring scripts (profile.sh, compare-lsp.sh)
# run Plauvix with, as plauvix-host arguments in the array plauvix_heavy, read
# from benchmarks/heavy-setting.txt, the one list the benchmarks apply too.
# plauvix_heavy_value NAME prints one parameter's value from it. Source it from
# the repository's top folder.

plauvix_heavy_file="benchmarks/heavy-setting.txt"
plauvix_heavy=()
declare -A plauvix_heavy_values=()

while IFS= read -r line || [[ -n "$line" ]]; do
    line="${line%$'\r'}"
    [[ "$line" =~ ^[[:space:]]*(#|$) ]] && continue
    if [[ "$line" != *=* ]]; then
        echo "heavy-setting.sh: $plauvix_heavy_file: '$line' is not \"Parameter Name=value\"" >&2
        return 1
    fi
    plauvix_heavy+=(--set "$line")
    plauvix_heavy_values["${line%%=*}"]="${line#*=}"
done < "$plauvix_heavy_file"

plauvix_heavy_value() {
    [[ -n "${plauvix_heavy_values[$1]+set}" ]] || { echo "heavy-setting.sh: $1 is not in $plauvix_heavy_file" >&2; return 1; }
    printf '%s\n' "${plauvix_heavy_values[$1]}"
}
