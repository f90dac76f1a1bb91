#!/usr/bin/env bash
# Plays the levels' winning scripts headless under many seeds and prints the game seconds each win
# took (F: the run failed), a row per script, with the range:
#   tools/win-seeds.sh [FIRST LAST [SCRIPT ...]]    # seeds 1–20, every content/attract/win_*.scenario
#   WIN_JOBS=N   runs at once (default 8)
# Each run has a store of its own. Exit 1 when a run failed or a win took under 60 or over 300 s.
set -uo pipefail
cd "$(dirname "$0")/.."
first=${1:-1}
last=${2:-20}
shift 2 2>/dev/null || shift $#
scripts=("$@")
[ ${#scripts[@]} -gt 0 ] || scripts=(content/attract/win_*.scenario)
game=build/default/app/nightbite
[ -x "$game" ] || { echo "win-seeds.sh: build the default preset first ($game is missing)" >&2; exit 2; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/nb-win-seeds.XXXXXX")
trap 'rm -rf "$dir"' EXIT
for script in "${scripts[@]}"; do
    for ((seed = first; seed <= last; seed++)); do echo "$script $seed"; done
done | xargs -P "${WIN_JOBS:-8}" -n 2 sh -c '
    out="$0.$(basename "$2" .scenario).$3"
    "$1" --headless --seed "$3" --prefs "$out.db" --script "$2" >"$out.log" 2>&1
    echo $? >"$out.rc"' "$dir/run" "$game" || true
bad=0
for script in "${scripts[@]}"; do
    name=$(basename "$script" .scenario)
    row="" min="" max=""
    for ((seed = first; seed <= last; seed++)); do
        base="$dir/run.$name.$seed"
        t=$(sed -n 's/^{"time":\([0-9.]*\),.*/\1/p' "$base.log" | tail -n 1)
        if [ "$(cat "$base.rc" 2>/dev/null)" != 0 ] || [ -z "$t" ]; then
            row="$row F"
            bad=1
            continue
        fi
        s=$(printf '%.0f' "$t")
        row="$row $s"
        [ -z "$min" ] || [ "$s" -lt "$min" ] && min=$s
        [ -z "$max" ] || [ "$s" -gt "$max" ] && max=$s
        { [ "$s" -lt 60 ] || [ "$s" -gt 300 ]; } && bad=1
    done
    printf '%-12s%s   %s–%s s\n' "$name" "$row" "${min:-?}" "${max:-?}"
done
exit $bad
