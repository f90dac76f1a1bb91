#!/usr/bin/env bash
# Installs what is missing, builds and plays. Extra arguments go to the game (see README).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target nightbite
exec ./build/default/app/nightbite "$@"
