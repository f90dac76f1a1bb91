#!/usr/bin/env bash
# Fails on an #include that goes up the include order written in README.md ("Include order"):
# between the layers, between engine modules and between game subsystems. A unit includes its
# own files and those of units before it in its list. Usage: tools/check-includes.sh [ROOT]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

order() { sed -n "s/^ *- $1: \`\([^\`]*\)\`.*/\1/p" README.md; }
layers=$(order Layers)
engine=$(order "Engine modules")
game=$(order "Game subsystems")
if [ -z "$layers" ] || [ -z "$engine" ] || [ -z "$game" ]; then
    echo "check-includes: README.md lacks its include order (Layers, Engine modules, Game subsystems)" >&2
    exit 2
fi

# shellcheck disable=SC2086
grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' --include='*.cpp' $layers |
    awk -F: -v layers="$layers" -v engine="$engine" -v game="$game" '
    function rank(list, word,   n, i, w) {
        n = split(list, w, " ")
        for (i = 1; i <= n; ++i) if (w[i] == word) return i
        return 0
    }
    function unitOf(path, parts) { split(path, parts, "/"); return parts[2] }
    # The units a layer orders inside it; layers without a list order only against each other.
    function units(layer) { return layer == "engine" ? engine : layer == "game" ? game : "" }
    function fail(message) { print file ":" line ": " message; bad = 1 }
    {
        file = $1; line = $2
        target = $0; sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
        split(file, f, "/"); split(target, t, "/")
        to = rank(layers, t[1])
        if (!to) next # a system or third-party header
        from = rank(layers, f[1])
        if (from < to) { fail("includes " target ": " t[1] "/ is above " f[1] "/"); next }
        if (from > to || units(f[1]) == "") next
        list = units(f[1]); a = f[2]; b = t[2]
        if (!rank(list, a)) { fail(f[1] "/" a " is not in the README include order"); next }
        if (!rank(list, b)) { fail("includes " target ": " t[1] "/" b " is not in the README include order"); next }
        if (rank(list, a) < rank(list, b)) fail("includes " target ": " t[1] "/" b " is above " f[1] "/" a)
    }
    END { exit bad }' || {
    echo "check-includes: includes against the order in README.md (For maintainers, Include order)" >&2
    exit 1
}
