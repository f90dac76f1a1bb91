"""Compares a freshly made .glb with the committed one: python3 assets/compare_glb.py NEW OLD.

Everything must be byte for byte the same (the scripts round what they write), except the baked
lightmap: Cycles' path tracing can land a few texels differently on another CPU, so up to
LIGHTMAP_TEXELS of its texels may differ. Prints what differs; exits 1 if anything does beyond that.
"""
import json
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import glb  # noqa: E402

LIGHTMAP_TEXELS = 0.02  # the share of the lightmap's texels that may differ


def png_rows(data):
    """The pixels of a PNG written by home.py's write_png (8-bit RGB, every row unfiltered)."""
    width, height, depth, kind = struct.unpack(">IIBB", data[16:26])
    if depth != 8 or kind != 2:
        return None
    raw, at = b"", 8
    while at < len(data):
        size, = struct.unpack(">I", data[at:at + 4])
        if data[at + 4:at + 8] == b"IDAT":
            raw += data[at + 8:at + 8 + size]
        at += 12 + size
    raw = zlib.decompress(raw)
    row = width * 3 + 1
    if any(raw[y * row] != 0 for y in range(height)):
        return None
    return width, height, b"".join(raw[y * row + 1:(y + 1) * row] for y in range(height))


def view_bytes(g, index):
    v = g.json["bufferViews"][index]
    return bytes(g.bin[v.get("byteOffset", 0):v.get("byteOffset", 0) + v["byteLength"]])


def without_layout(j):
    """The JSON with where the binary pieces lie left out (a lightmap of another length moves them)."""
    j = json.loads(json.dumps(j))
    for v in j.get("bufferViews", []):
        v.pop("byteOffset", None)
        v.pop("byteLength", None)
    j.pop("buffers", None)
    return j


def compare(new_path, old_path):
    new, old = glb.Glb(new_path), glb.Glb(old_path)
    problems = []
    if without_layout(new.json) != without_layout(old.json):
        problems.append("the glTF description differs")
        return problems
    images = {img["bufferView"]: img.get("name", "") for img in new.json.get("images", []) if "bufferView" in img}
    for index in range(len(new.json.get("bufferViews", []))):
        a, b = view_bytes(new, index), view_bytes(old, index)
        if a == b:
            continue
        if images.get(index) == "Lightmap":
            pa, pb = png_rows(a), png_rows(b)
            if pa and pb and pa[:2] == pb[:2]:
                texels = pa[0] * pa[1]
                differing = sum(1 for t in range(texels) if pa[2][3 * t:3 * t + 3] != pb[2][3 * t:3 * t + 3])
                share = differing / texels
                print(f"  lightmap: {differing} of {texels} texels differ ({share:.2%})")
                if share <= LIGHTMAP_TEXELS:
                    continue
        problems.append(f"buffer view {index} ({images.get(index, 'data')}) differs")
    return problems


def main():
    new_path, old_path = sys.argv[1], sys.argv[2]
    problems = compare(new_path, old_path)
    for p in problems:
        print(f"  {os.path.basename(old_path)}: {p}")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
