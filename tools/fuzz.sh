#!/usr/bin/env bash
# Fuzzes the data-file reader with libFuzzer for SECONDS (default 10). Needs clang; without it the
# run is skipped. Inputs found go to build/fuzz/corpus; the seeds in tests/fuzz stay as committed.
# A crash leaves its input in build/fuzz/ and ends with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-10}"
clang="$(command -v clang++ || command -v clang++-14 || true)"
if [ -z "$clang" ]; then
    echo "fuzz.sh: no clang++, skipping the fuzzers"
    exit 0
fi
out=build/fuzz
mkdir -p "$out/corpus"
"$clang" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I. \
    $(pkg-config --cflags glm) -DGLM_ENABLE_EXPERIMENTAL \
    tests/fuzz/DataFileFuzz.cpp engine/core/DataFile.cpp engine/core/Fields.cpp engine/core/Resources.cpp \
    -o "$out/datafile-fuzz"
"$out/datafile-fuzz" -max_total_time="$seconds" -max_len=65536 -artifact_prefix="$out/" \
    "$out/corpus" tests/fuzz/datafile-seeds
