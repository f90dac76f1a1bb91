#!/usr/bin/python3
"""Makes the game's font: the Simplified Chinese faces of Debian's Noto Sans CJK (fonts-noto-cjk),
cut down to the characters the game's texts use, with the font's licence beside them.

  make-font.py OUT_DIR SOURCE_DIR...

Every character of the text files under the SOURCE_DIRs (data files and C++ sources) goes in,
with printable ASCII; the texts are read as UTF-8."""
import pathlib
import shutil
import sys

from fontTools import subset

NOTO = pathlib.Path("/usr/share/fonts/opentype/noto")
FACES = {"Regular": NOTO / "NotoSansCJK-Regular.ttc", "Bold": NOTO / "NotoSansCJK-Bold.ttc"}
SC_INDEX = 2  # JP, KR, SC, TC, HK in Debian's collections
LICENCE = pathlib.Path("/usr/share/doc/fonts-noto-cjk/copyright")
TEXT_SUFFIXES = {".json", ".cpp", ".h", ".txt"}


def game_text(roots):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for root in roots:
        for path in sorted(pathlib.Path(root).rglob("*")):
            if path.suffix in TEXT_SUFFIXES and path.is_file():
                chars |= set(path.read_text(encoding="utf-8"))
    return "".join(sorted(c for c in chars if c >= " "))


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: make-font.py OUT_DIR SOURCE_DIR...")
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    for font in [*FACES.values(), LICENCE]:
        if not font.is_file():
            sys.exit(f"make-font.py: {font} is missing (install fonts-noto-cjk)")
    text = game_text(sys.argv[2:])
    for style, source in FACES.items():
        options = subset.Options()
        options.font_number = SC_INDEX
        options.name_IDs = ["*"]
        font = subset.load_font(str(source), options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(text=text)
        subsetter.subset(font)
        target = out / f"NotoSansCJKsc-{style}.otf"
        subset.save_font(font, str(target) + ".part", options)
        pathlib.Path(str(target) + ".part").replace(target)
    shutil.copyfile(LICENCE, out / "NotoSansCJK-LICENSE.txt")


if __name__ == "__main__":
    main()
