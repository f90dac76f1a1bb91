"""Tiles preview PNGs side by side: blender -b --factory-startup --python montage.py -- OUT.png IN.png..."""
import sys

import bpy
import numpy as np

args = sys.argv[sys.argv.index("--") + 1:]
out, inputs = args[0], args[1:]
tiles = []
for path in inputs:
    img = bpy.data.images.load(path)
    w, h = img.size
    px = np.array(img.pixels[:], dtype=np.float32).reshape(h, w, 4)
    tiles.append(px)
height = max(t.shape[0] for t in tiles)
row = np.concatenate([np.pad(t, ((height - t.shape[0], 0), (0, 0), (0, 0))) for t in tiles], axis=1)
img = bpy.data.images.new("montage", row.shape[1], row.shape[0], alpha=True)
img.pixels.foreach_set(row.ravel())
img.filepath_raw = out
img.file_format = "PNG"
img.save()
