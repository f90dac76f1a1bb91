#!/usr/bin/env bash
# Fails on a C++ file of the tree that clang-format (the repository's .clang-format) would change,
# naming each. Usage: tools/check-format.sh [ROOT]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
if ! command -v clang-format >/dev/null 2>&1; then
    echo "check-format: clang-format is not installed; skipped" >&2
    exit 0
fi
# Tracked files and new ones not yet committed, as the tree stands.
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | while read -r f; do [ -f "$f" ] && echo "$f"; done)
bad=$(printf '%s\0' "${files[@]}" | xargs -0 -n 64 clang-format --dry-run 2>&1 |
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$bad" ]; then
    echo "check-format: not formatted (run clang-format -i on them):" >&2
    echo "$bad" >&2
    exit 1
fi
