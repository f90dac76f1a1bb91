"""Her corner of the bedroom behind the main menu: content/models/menuroom.glb.

One node, "MenuRoom", in the menu scene's space (metres, the game's axes): a plank floor, plastered
walls with skirting, the moonlit window with its curtains, the round rug she stands on, the foot of
her bed made up like the one at home, the floor lamp, a shelf, a plant, and the little table where
the mosquito skins are shown (its top at 0.64 m, at x 2.42, z -0.3). The menu lights it live: there
is no lightmap. Stuffs and shapes are the home's (assets/home.py)."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import blender_util as bu  # noqa: E402
import numpy as np  # noqa: E402
import home  # noqa: E402
from home import Group, Home, card, cushion, drape, lathe, lumpy, pillow, stuff  # noqa: E402

home.STUFF.update({
    "MenuWall": stuff((0.80, 0.72, 0.76), 0.05, texture=("plaster", 71), metres=2.0),
    "MenuSky": stuff((1, 1, 1), 0.6, emission=(0.95, 0.95, 0.95), texture=("sky", 72, True, 1.25)),
    "MenuCurtain": stuff((0.86, 0.55, 0.62), 0.02, texture=("fabric", 73, 40), metres=0.5),
    "MenuRug": stuff((0.55, 0.62, 0.86), 0.0, texture=("fabric", 74, 24), metres=0.4),
    "Blanket": stuff((0.93, 0.72, 0.78), 0.02, texture=("quilt", 75), metres=0.7),
})

TABLE = (2.42, 0, -0.3)


def build():
    room = Group("MenuRoom", cast_shadows=False)
    blocks = Home()  # its helpers only

    def block(stuff_name, lo, hi):
        blocks.block(room, stuff_name, lo, hi)

    block("BedroomFloor", (-4, -0.1, -3), (5, 0, 4))
    block("MenuWall", (-4, 0, -1.65), (5, 3.2, -1.55))
    block("MenuWall", (-3.25, 0, -1.55), (-3.15, 3.2, 4))
    block("Trim", (-3.15, 0, -1.55), (5, 0.1, -1.53))  # skirting
    block("Trim", (-3.15, 0, -1.53), (-3.13, 0.1, 4))

    # The window: the night with the moon behind a cross of glazing bars, a sill and curtains.
    c, w, h = (-1.4, 1.7), 1.5, 1.2
    room.add(card(w, h), "MenuSky", (c[0], c[1], -1.548))
    for dx in (-w / 2, w / 2):
        block("Trim", (c[0] + dx - 0.04, c[1] - h / 2 - 0.04, -1.55), (c[0] + dx + 0.04, c[1] + h / 2 + 0.04, -1.5))
    for dy in (-h / 2, h / 2):
        block("Trim", (c[0] - w / 2, c[1] + dy - 0.04, -1.55), (c[0] + w / 2, c[1] + dy + 0.04, -1.5))
    block("Trim", (c[0] - 0.02, c[1] - h / 2, -1.55), (c[0] + 0.02, c[1] + h / 2, -1.52))
    block("Trim", (c[0] - w / 2, c[1] - 0.02, -1.55), (c[0] + w / 2, c[1] + 0.02, -1.52))
    block("Trim", (c[0] - w / 2 - 0.1, c[1] - h / 2 - 0.08, -1.55), (c[0] + w / 2 + 0.1, c[1] - h / 2 - 0.04, -1.4))
    for s in (-1, 1):
        # Curtains hang in soft folds: a wavy sheet, drawn back to each side.
        room.add(curtain(0.36, 2.0, 80 + s), "MenuCurtain", (c[0] + s * (w / 2 + 0.2), 0.75, -1.5))
    block("DarkWood", (c[0] - w / 2 - 0.45, 2.72, -1.54), (c[0] + w / 2 + 0.45, 2.75, -1.5))  # the rail

    room.add(lathe([(0, 0, 0), (1.0, 1.0, 0), (1.0, 1.0, 0.012), (0.97, 0.97, 0.018), (0, 0, 0.018)], 40),
             "MenuRug", (0.1, 0, 0.3))

    # The foot of her bed in the corner, made up: frame, mattress, sheet, quilt, pillows at the head.
    block("WalnutLight", (-3.1, 0.08, -1.5), (-1.1, 0.3, -0.1))
    for x in (-3.05, -1.15):
        block("WalnutLight", (x - 0.04, 0, -0.18), (x + 0.04, 0.08, -0.1))
    block("WalnutLight", (-3.12, 0, -1.55), (-1.08, 0.95, -1.47))  # headboard at the wall
    room.add(cushion((1.9, 0.2, 1.32), 0.16, 20, 8), "Mattress", (-2.1, 0.4, -0.8))
    room.add(drape(1.91, 1.0, 0.12, 0.03, 77, 0.35, (22, 10)), "Sheet", (-2.1, 0.5, -1.0), (0, 180, 0))
    room.add(drape(1.93, 0.85, 0.16, 0.04, 78, 0.5, (22, 12), 0.012), "Blanket", (-2.1, 0.525, -0.54))
    room.add(pillow((0.7, 0.13, 0.4), 3), "Pillow", (-2.55, 0.58, -1.22))
    room.add(pillow((0.7, 0.13, 0.4), 4), "Pillow", (-1.7, 0.58, -1.22))

    # The floor lamp beside the window.
    room.add(lathe([(0, 0, 0), (0.16, 0.16, 0), (0.16, 0.16, 0.025), (0.03, 0.03, 0.04), (0, 0, 0.04)], 20), "DarkWood",
             (1.5, 0, -1.2))
    room.add(lathe([(0, 0, 0), (0.015, 0.015, 0), (0.015, 0.015, 1.3), (0, 0, 1.3)], 8), "Chrome", (1.5, 0.04, -1.2))
    room.add(lathe([(0.2, 0.2, 0), (0.1, 0.1, 0.26), (0.095, 0.095, 0.26), (0.195, 0.195, 0.0)], 24), "LampShade",
             (1.5, 1.32, -1.2))

    # The skins' table: a round top on a turned leg and foot, with a cushion.
    t = TABLE
    room.add(lathe([(0, 0, 0), (0.22, 0.22, 0), (0.23, 0.23, 0.02), (0.05, 0.05, 0.05), (0.035, 0.035, 0.3),
                    (0.05, 0.05, 0.5), (0.03, 0.03, 0.6), (0.29, 0.29, 0.6), (0.3, 0.3, 0.625), (0.29, 0.29, 0.64),
                    (0, 0, 0.64)], 28), "WalnutLight", t)
    room.add(cushion((0.32, 0.05, 0.32), 0.3, 16, 6), "Cushion", (t[0], 0.665, t[2]))

    # A shelf with books and a plant on the back wall, and a tree in a pot by the table.
    block("WalnutLight", (2.6, 1.45, -1.55), (3.8, 1.48, -1.32))
    x = 2.7
    for i in range(8):
        wdt, hgt = 0.05 + 0.015 * (i % 3), 0.2 + 0.03 * ((i * 5) % 4)
        block("Books" if i % 2 else "BooksBlue", (x, 1.48, -1.52), (x + wdt, 1.48 + hgt, -1.36))
        x += wdt + 0.01
    room.add(lathe([(0, 0, 0), (0.06, 0.06, 0), (0.07, 0.07, 0.1), (0, 0, 0.1)], 12), "ClayPot", (3.55, 1.48, -1.44))
    room.add(lumpy(0.1, 90, 10, 6, 0.3, 0.9), "Leaf", (3.55, 1.63, -1.44))
    pot = (3.7, 0, -0.9)
    room.add(lathe([(0, 0, 0), (0.14, 0.14, 0), (0.18, 0.18, 0.34), (0.2, 0.2, 0.36), (0, 0, 0.36)], 18), "ClayPot", pot)
    room.add(lathe([(0, 0, 0), (0.03, 0.03, 0), (0.015, 0.015, 0.8), (0, 0, 0.8)], 8), "Bark", (pot[0], 0.36, pot[2]))
    for k, (dx, y, dz, r) in enumerate(((0, 1.2, 0, 0.28), (0.18, 1.38, 0.06, 0.2), (-0.16, 1.3, -0.05, 0.22),
                                        (0.04, 1.55, -0.04, 0.18))):
        room.add(lumpy(r, 91 + k, 12, 8, 0.25, 0.85), "LeafDark" if k == 2 else "Leaf", (pot[0] + dx, y, pot[2] + dz))
    return room


def curtain(width, height, seed, folds=5):
    """A curtain hanging in folds from its top (at y `height`): a wavy sheet, facing +Z."""
    cols, rows = folds * 4, 4
    verts, faces, uvs = [], [], []
    for j in range(rows + 1):
        for i in range(cols + 1):
            u, v = i / cols, j / rows
            x = (u - 0.5) * width
            z = 0.03 * math.sin(u * folds * 2 * math.pi + seed) * (0.6 + 0.4 * v)
            verts.append((x, v * height, z))
    row = cols + 1
    for j in range(rows):
        for i in range(cols):
            a, b, c, d = j * row + i, j * row + i + 1, (j + 1) * row + i + 1, (j + 1) * row + i
            faces.append([a, b, c, d])
            uvs.append([(i / cols * width / 0.5, j / rows * height / 0.5), ((i + 1) / cols * width / 0.5, j / rows * height / 0.5),
                        ((i + 1) / cols * width / 0.5, (j + 1) / rows * height / 0.5),
                        (i / cols * width / 0.5, (j + 1) / rows * height / 0.5)])
    return np.asarray(verts, dtype=float), faces, [True] * len(faces), uvs


def main():
    bu.write_model(lambda: build().build(None), "menuroom.glb")


if __name__ == "__main__":
    main()
