#!/usr/bin/env bash
# Renders the game's icon (content/icons/nightbite-48/128/256.png) from the first mosquito skin with
# Blender (assets/icon.py); installs Blender when it is missing. The same model gives the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v blender >/dev/null 2>&1; then
  runner=()
  [ "$(id -u)" -eq 0 ] || runner=(sudo)
  "${runner[@]}" apt-get install -y --no-install-recommends blender python3-numpy
fi
blender -b --factory-startup -t 1 --python-exit-code 1 --python assets/icon.py "$@" >/tmp/make-icons.log 2>&1 ||
  { tail -40 /tmp/make-icons.log; exit 1; }
grep '^wrote ' /tmp/make-icons.log
