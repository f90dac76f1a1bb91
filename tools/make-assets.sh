#!/usr/bin/env bash
# Regenerates every model under content/models/ from the Blender scripts in assets/. Installs
# Blender and numpy for it when they are missing. The same scripts give the same files, byte for byte.
#   tools/make-assets.sh            all models
#   tools/make-assets.sh mosquito   only the scripts whose name starts with "mosquito"
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
command -v blender >/dev/null 2>&1 || missing+=(blender)
dpkg-query -W -f='${Status}' python3-numpy 2>/dev/null | grep -q "install ok installed" || missing+=(python3-numpy)
if [ ${#missing[@]} -gt 0 ]; then
  runner=()
  [ "$(id -u)" -eq 0 ] || runner=(sudo)
  "${runner[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

only="${1:-}"
for script in assets/mosquito.py assets/woman.py assets/bedcover.py assets/home.py; do
  [ -f "$script" ] || continue
  name="$(basename "$script" .py)"
  [ -z "$only" ] || [[ "$name" == "$only"* ]] || continue
  echo "== $script"
  # One thread: the voxel remesher's result depends on how its work is split.
  blender -b --factory-startup -t 1 --python-exit-code 1 --python "$script" >"/tmp/make-assets-$name.log" 2>&1 ||
    { tail -40 "/tmp/make-assets-$name.log"; exit 1; }
  grep '^wrote ' "/tmp/make-assets-$name.log" || true
done
