#!/usr/bin/env bash
# Fuzzes with libFuzzer, each target for SECONDS (default 10): the data-file reader, the text of
# scenario scripts, the preference store's reading of its file and the model loader. Needs clang;
# without it the run is skipped. Inputs found go to build/fuzz/corpus-TARGET; the seeds in
# tests/fuzz stay as committed. A crash leaves its input in build/fuzz/ and ends with a non-zero
# status; executions per second are said per target at the end. The mutations follow FUZZ_SEED
# (default 1), so a short run replays the same inputs first wherever it runs; set another seed, or
# run longer, to explore further.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-10}"
clang="$(command -v clang++ || command -v clang++-14 || true)"
if [ -z "$clang" ]; then
    echo "fuzz.sh: no clang++, skipping the fuzzers"
    exit 0
fi
out=build/fuzz
mkdir -p "$out/obj"
flags=(-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I.
       $(pkg-config --cflags glm) -DGLM_ENABLE_EXPERIMENTAL)

# Every source once, a few at a time; each target links the objects it needs.
core=(engine/core/*.cpp)
model=(engine/model/*.cpp engine/render/*.cpp engine/anim/AnimationClip.cpp)
sources=("${core[@]}" "${model[@]}" engine/prefs/PreferenceStore.cpp app/ScriptText.cpp tests/fuzz/*.cpp)
object() { echo "$out/obj/${1//\//_}.o"; }
export clang out
printf '%s\n' "${sources[@]}" | xargs -P 4 -I{} sh -c \
    "\"\$clang\" $(printf '%q ' "${flags[@]}") -c {} -o \"$out/obj/\$(echo {} | tr / _).o\""
objects() { for s in "$@"; do object "$s"; done; }

link() { # TARGET SOURCES... [-- LIBRARIES...]
    local target=$1 libs=() files=()
    shift
    while [ $# -gt 0 ]; do
        if [ "$1" = -- ]; then shift; libs=("$@"); break; fi
        files+=("$1"); shift
    done
    "$clang" -fsanitize=fuzzer,address,undefined $(objects "${files[@]}") "${libs[@]}" -o "$out/$target-fuzz"
}
link datafile tests/fuzz/DataFileFuzz.cpp engine/core/DataFile.cpp engine/core/Fields.cpp engine/core/Resources.cpp
link scenario tests/fuzz/ScenarioTextFuzz.cpp app/ScriptText.cpp engine/core/DataFile.cpp engine/core/Fields.cpp \
    engine/core/Resources.cpp
link prefs tests/fuzz/PrefsFuzz.cpp engine/prefs/PreferenceStore.cpp engine/core/Application.cpp engine/core/Log.cpp \
    engine/core/Ref.cpp -- -lsqlite3
link model tests/fuzz/ModelFuzz.cpp "${model[@]}" "${core[@]}" -- -ltinygltf $(pkg-config --libs epoxy)

# target, seed folder, longest input (the model's takes the committed models too)
runs=("datafile datafile-seeds 65536" "scenario scenario-seeds 512" "prefs prefs-seeds 4096"
      "model model-seeds 4194304")
declare -A extra=([model]=content/models)
said=()
for run in "${runs[@]}"; do
    read -r target seeds longest <<<"$run"
    mkdir -p "$out/corpus-$target"
    echo "fuzz.sh: $target for $seconds s"
    "$out/$target-fuzz" -seed="${FUZZ_SEED:-1}" -max_total_time="$seconds" -max_len="$longest" \
        -artifact_prefix="$out/$target-" \
        -print_final_stats=1 "$out/corpus-$target" "tests/fuzz/$seeds" ${extra[$target]:-} 2>"$out/$target.log" ||
        { tail -40 "$out/$target.log"; echo "fuzz.sh: $target found a crash (input in $out/)"; exit 1; }
    runsDone=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$target.log")
    said+=("$target: $((runsDone / seconds)) executions/s")
done
printf 'fuzz.sh: %s\n' "${said[@]}"
