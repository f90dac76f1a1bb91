#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: the launcher and the AppStream entry pass their
# validators, the icons are where a desktop looks, and the installed game, run from another folder
# with no NB_RESOURCES, loads the menu from its own share/nightbite.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
id=org.nightbite.Nightbite
desktop-file-validate "$prefix/share/applications/$id.desktop"
appstream-util validate-relax --nonet "$prefix/share/metainfo/$id.metainfo.xml" >/dev/null
for size in 48 128 256; do
  test -s "$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
done
# The text's font comes with the content (it is made at build time).
for face in Regular Bold; do
  test -s "$prefix/share/nightbite/fonts/NotoSansCJKsc-$face.otf"
done
test -s "$prefix/share/nightbite/fonts/NotoSansCJK-LICENSE.txt"
cd /
unset NB_RESOURCES
"$prefix/bin/nightbite" --headless --prefs "$prefix/prefs.db" --scene MainMenu --frames 30
# Without its content beside it, it says what is missing instead of using the build's.
rm -r "$prefix/share/nightbite/data"
if "$prefix/bin/nightbite" --headless --prefs "$prefix/prefs.db" --scene MainMenu --frames 30 2>"$prefix/err"; then
  echo "the installed game ran without its data files" >&2
  exit 1
fi
grep -q "data/.*not found in the resource folders" "$prefix/err" || { cat "$prefix/err" >&2; exit 1; }
echo "installed and validated"
