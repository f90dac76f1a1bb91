#!/usr/bin/env bash
# Regenerates every model under content/models/ from the Blender scripts in assets/, and the icons
# (content/icons/). Installs Blender and numpy for it when they are missing. The scripts round what
# they write, so any machine gives the same files, byte for byte (the baked lightmap within a few
# texels). NB_MODELS and NB_ICONS name other folders to write to.
#   tools/make-assets.sh            all models and the icons
#   tools/make-assets.sh mosquito   only the scripts whose name starts with "mosquito"
#   tools/make-assets.sh --check    makes everything in a scratch folder and compares it with what is
#                                   committed, then runs the Khronos glTF validator (npm
#                                   gltf-validator, installed under ~/.cache/nightbite) over
#                                   content/models; exits 1 on a difference or a validator error
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
only="${1:-}"

missing=()
command -v blender >/dev/null 2>&1 || missing+=(blender)
dpkg-query -W -f='${Status}' python3-numpy 2>/dev/null | grep -q "install ok installed" || missing+=(python3-numpy)
if [ $check -eq 1 ]; then
  command -v node >/dev/null 2>&1 || missing+=(nodejs)
  command -v npm >/dev/null 2>&1 || missing+=(npm)
fi
if [ ${#missing[@]} -gt 0 ]; then
  runner=()
  [ "$(id -u)" -eq 0 ] || runner=(sudo)
  "${runner[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

models="${NB_MODELS:-content/models}"
icons="${NB_ICONS:-content/icons}"
if [ $check -eq 1 ]; then
  scratch="$(mktemp -d)"
  trap 'rm -rf "$scratch"' EXIT
  models="$scratch/models"
  icons="$scratch/icons"
fi
mkdir -p "$models" "$icons"
logs="$(mktemp -d)"

for script in assets/mosquito.py assets/woman.py assets/bedcover.py assets/home.py assets/insecticide.py assets/menuroom.py \
  assets/icon.py; do
  [ -f "$script" ] || continue
  name="$(basename "$script" .py)"
  [ -z "$only" ] || [[ "$name" == "$only"* ]] || continue
  echo "== $script"
  # One thread: the voxel remesher's result depends on how its work is split.
  NB_MODELS="$models" NB_ICONS="$icons" blender -b --factory-startup -t 1 --python-exit-code 1 --python "$script" \
    >"$logs/$name.log" 2>&1 || { tail -40 "$logs/$name.log"; exit 1; }
  grep '^wrote ' "$logs/$name.log" || true
done
[ $check -eq 1 ] || exit 0

status=0
for made in "$models"/*.glb; do
  committed="content/models/$(basename "$made")"
  if python3 assets/compare_glb.py "$made" "$committed"; then
    echo "same: $committed"
  else
    echo "DIFFERS: $committed"
    status=1
  fi
done
for made in "$icons"/*.png; do
  committed="content/icons/$(basename "$made")"
  if cmp -s "$made" "$committed"; then echo "same: $committed"; else echo "DIFFERS: $committed"; status=1; fi
done

validator="${XDG_CACHE_HOME:-$HOME/.cache}/nightbite/gltf-validator"
if [ ! -d "$validator/node_modules/gltf-validator" ]; then
  mkdir -p "$validator"
  npm install --prefix "$validator" --no-audit --no-fund --silent gltf-validator@2.0.0-dev.3.10
fi
NODE_PATH="$validator/node_modules" node tools/validate-gltf.mjs content/models/*.glb || status=1
exit $status
