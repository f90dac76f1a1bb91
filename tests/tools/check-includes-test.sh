#!/usr/bin/env bash
# tools/check-includes.sh against a small tree under the real README's order: passes on includes
# that go down, fails on each kind of upward include.
set -uo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

plant() { mkdir -p "$tree/$(dirname "$1")" && echo "#include \"$2\"" >>"$tree/$1"; }
reset() {
    rm -rf "${tree:?}"/*
    cp "$repo/README.md" "$tree/"
    plant engine/render/Mesh.h engine/core/Log.h
    plant engine/render/Mesh.h vector
    plant game/player/PlayerManager.cpp game/tasks/HoldItme.h
    plant game/player/PlayerManager.cpp engine/render/Camera.h
    plant game/levelflow/GameManager.cpp game/woman/Human.h
    plant content/scenes/Level.cpp game/levelflow/GameManager.h
    plant app/main.cpp content/scenes/Level.h
}

failures=0
reset
"$repo/tools/check-includes.sh" "$tree" >/dev/null 2>&1 || { echo "FAIL: downward includes rejected"; failures=1; }
while IFS=' ' read -r file target; do
    reset
    plant "$file" "$target"
    if out=$("$repo/tools/check-includes.sh" "$tree" 2>&1); then
        echo "FAIL: $file including $target passed"
        failures=1
    elif ! grep -q "^$file:" <<<"$out"; then
        echo "FAIL: $file including $target: the message does not name the file: $out"
        failures=1
    fi
done <<'CASES'
game/player/PlayerManager.cpp game/levelflow/GameManager.h
game/tasks/TaskManager.cpp game/woman/Human.h
engine/core/Scene.cpp engine/render/Mesh.h
engine/render/Mesh.cpp game/shared/GameMode.h
game/shared/Interfaces.h content/scenes/Level.h
content/scenes/Level.cpp app/main.h
engine/newmodule/Thing.cpp engine/core/Log.h
game/player/PlayerManager.cpp game/newsubsystem/Thing.h
CASES
exit $failures
