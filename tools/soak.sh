#!/usr/bin/env bash
# The random-input soak: the monkey (`nightbite --headless --monkey SEED`) plays MINUTES simulated
# minutes from each start scene, a few runs at a time, niced. Each scene is played twice with the
# same seed: in the asan preset (AddressSanitizer and UBSan) for crashes and findings, and in the
# default preset for the resident memory, which the sanitizers' own bookkeeping (quarantine, stack
# records) would blur. Memory is sampled every simulated minute. Exit 1 when a run crashed, a
# sanitizer found something, or memory grew after warm-up.
#
#   tools/soak.sh [MINUTES] [SCENE ...]     # 60 minutes; MainMenu TaskMode BattleMode
#   SOAK_SEED=N    the monkey's seed (default 1)
#   SOAK_JOBS=N    runs at once (default 3, at most 4)
#   SOAK_DIR=PATH  where the logs and stores go (default build/soak)
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-60}"
shift || true
scenes=("$@")
[ ${#scenes[@]} -gt 0 ] || scenes=(MainMenu TaskMode BattleMode)
case "$minutes" in '' | *[!0-9]* | 0) echo "soak.sh: MINUTES must be a whole number from 1, got '$minutes'" >&2; exit 2 ;; esac
seed="${SOAK_SEED:-1}"
jobs="${SOAK_JOBS:-3}"
[ "$jobs" -le 4 ] || jobs=4
dir="${SOAK_DIR:-build/soak}"
# Memory is judged from here on: by then the levels, shops and screens have each been loaded. A
# short run (CI's) shows its memory but is too short to judge it.
warmup=$((minutes < 40 ? (minutes + 3) / 4 : 10))
judged=$((minutes >= 20))
limitMB=4 # growth after warm-up that still counts as flat (allocator slack)

mkdir -p "$dir"
for preset in asan default; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" >"$dir/build.$preset.log" 2>&1 ||
        { tail -n 40 "$dir/build.$preset.log"; echo "soak.sh: the $preset build failed"; exit 1; }
done

# The runs from a level start with every level unlocked, so its level select reaches them all; the
# run from the menu starts fresh and unlocks them as a player does (the adverts grant at once).
levels=$(grep -c '"sideTasks"' content/data/levels.json)

run() { # preset scene
    local log="$dir/$2.$1" game="build/$1/app/nightbite"
    rm -f "$log.db" "$log.db".broken-*
    if [ "$2" != MainMenu ]; then
        { for ((n = 0; n < levels; n++)); do echo "pref set UnlockLevel$n 1"; done; echo "pref save"; } |
            "$game" --headless --prefs "$log.db" --script - >/dev/null
    fi
    set +e
    ASAN_OPTIONS="detect_leaks=1:exitcode=23" UBSAN_OPTIONS="print_stacktrace=1" \
        nice -n 10 "$game" --headless --prefs "$log.db" --monkey "$seed" --scene "$2" \
        --frames $((minutes * 3600)) >"$log.out" 2>"$log.err"
    echo $? >"$log.status"
}

# "minute rssKB" lines of a run.
samples() { sed -n 's/.*"minute":\([0-9]*\),.*"rssKB":\([0-9]*\).*/\1 \2/p' "$1"; }
mb() { awk -v k="$1" 'BEGIN { if (k == "") print "?"; else printf "%.1f", k / 1024 }'; }

echo "soak: $minutes simulated minutes from each of ${scenes[*]}, seed $seed, $jobs runs at a time (logs in $dir)"
start=$(date +%s)
running=0
for scene in "${scenes[@]}"; do
    for preset in asan default; do
        run "$preset" "$scene" &
        running=$((running + 1))
        if [ "$running" -ge "$jobs" ]; then
            wait -n
            running=$((running - 1))
        fi
    done
done
wait
echo "soak: $(($(date +%s) - start)) s of real time"

failed=0
printf '%-11s %-7s %-8s | %-26s | %-26s | %s\n' "" "" "" "RSS MB, asan" "RSS MB, default build" "scene"
printf '%-11s %-7s %-8s | %-8s %-8s %-8s | %-8s %-8s %-8s | %s\n' scene ended findings "min $warmup" end peak \
    "min $warmup" end growth changes
for scene in "${scenes[@]}"; do
    ended=ok findings=0
    for preset in asan default; do
        log="$dir/$scene.$preset"
        status=$(cat "$log.status")
        grep -q '"done":true' "$log.out" && [ "$status" = 0 ] || { ended="exit $status ($preset)"; failed=1; }
        n=$(grep -cE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$log.err" || true)
        findings=$((findings + n))
    done
    [ "$findings" = 0 ] || failed=1
    a=$(samples "$dir/$scene.asan.out")
    d=$(samples "$dir/$scene.default.out")
    at() { awk -v m="$2" '$1 == m { print $2 }' <<<"$1"; }
    last() { tail -n 1 <<<"$1" | awk '{ print $2 }'; }
    peak() { awk -v w="$warmup" '$1 >= w && $2 > m { m = $2 } END { if (m) print m }' <<<"$1"; }
    growth="?"
    if [ -n "$(at "$d" "$warmup")" ] && [ -n "$(peak "$d")" ]; then
        growth=$(awk -v a="$(at "$d" "$warmup")" -v p="$(peak "$d")" 'BEGIN { printf "%.1f", (p - a) / 1024 }')
        [ "$judged" = 1 ] && awk -v g="$growth" -v l="$limitMB" 'BEGIN { exit !(g > l) }' && failed=1
    fi
    changes=$(sed -n 's/.*"done":true.*"sceneChanges":\([0-9]*\).*/\1/p' "$dir/$scene.asan.out")
    printf '%-11s %-7s %-8s | %-8s %-8s %-8s | %-8s %-8s %-8s | %s\n' "$scene" "$ended" "$findings" \
        "$(mb "$(at "$a" "$warmup")")" "$(mb "$(last "$a")")" "$(mb "$(peak "$a")")" \
        "$(mb "$(at "$d" "$warmup")")" "$(mb "$(last "$d")")" "$growth" "${changes:-?}"
done
# The course of memory (every ten simulated minutes in a long run, every minute in a short one),
# and where each run spent its time.
step=$((minutes >= 30 ? 10 : 1))
for scene in "${scenes[@]}"; do
    for preset in asan default; do
        echo "$scene, $preset: RSS MB by minute: $(samples "$dir/$scene.$preset.out" |
            awk -v s="$step" '$1 % s == 0 { printf "%d:%.1f ", $1, $2 / 1024 }')"
    done
    echo "$scene: seconds per screen: $(sed -n 's/.*"seconds":\({.*}\)}$/\1/p' "$dir/$scene.asan.out")"
done
for scene in "${scenes[@]}"; do
    for preset in asan default; do
        log="$dir/$scene.$preset"
        if [ "$(cat "$log.status")" != 0 ] || grep -qE 'ERROR: |runtime error:' "$log.err"; then
            echo "--- $log.err:"
            grep -E -A30 'ERROR: |runtime error:' "$log.err" | head -n 60 || tail -n 30 "$log.err"
        fi
    done
done
if [ "$failed" != 0 ]; then
    echo "soak: FAILED"
elif [ "$judged" = 1 ]; then
    echo "soak: no crash, no finding, memory flat after warm-up (at most $limitMB MB of growth)"
else
    echo "soak: no crash, no finding (memory is judged in runs of 20 minutes or more)"
fi
exit "$failed"
