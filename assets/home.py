"""The home: content/models/home.glb.

Plan (metres, the game's axes): living room x -4..2, z -4..1; kitchen x 2..6, z -4..1; bedroom
x -4..2, z 1..6; bathroom x 2..6, z 1..6 with the shower room in its north-east corner (x 4.6..6,
z 4.3..6). Rooms 2.7 m high, walls 0.1 m thick.

Nodes (names the game finds): Home / {Walls / <room>Walls and <room><room>Wall, Ceiling / <room>Ceiling,
LivingRoom, Kitchen, Bedroom, Bathroom (the still furniture of each room, one mesh with a material per
stuff), Floors / <Room>Floor, Colliders / <piece>, Markers / <route marker>, Rooms / <room>Space and
the openings between them, the lamps, the presence areas}. What the game makes of a node is in
its extras, all vectors in the game's axes:
  {"collider": "box", "size": [x, y, z], "center": [x, y, z], "trigger": true}  a box collider
  {"nav": "walkable" | "obstacle"}                                              navigation mesh source
  {"marker": true}                                                              a route marker
  {"light": "point" | "directional", "color": [r, g, b], "intensity": i, "range": r,
   "baked": true, "enabled": false}                                              a lamp
  {"castShadows": false}                                                        its meshes cast none
  {"carry": true, "tag": "Hold"}                                                the mosquito can carry it
  {"watch": true}                                                               an area a main task reads
  {"active": false}                                                             hidden until a level shows it
  {"lightmap": <texture>}                                                       its baked light
  {"room": true, "size": [x, y, z]} / {"doorway": true, "size": [x, y, z]}     a room's box / an opening
The drawn meshes carry a second UV set for the lightmap baked here with Cycles (warm lamps, the
cool moon through the windows, the dim blue night in every corner).
"""
import math
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bpy  # noqa: E402
import numpy as np  # noqa: E402

import blender_util as bu  # noqa: E402
import glb  # noqa: E402

HEIGHT = 2.7
WALL = 0.1
# Soft night light needs no more than 512 texels a side; 256 samples keep the walls free of noise. The bake
# takes about 80 s on one thread (NB_NO_BAKE=1 skips it, for layout work).
LIGHTMAP_SIZE = int(os.environ.get("NB_LIGHTMAP_SIZE", "512"))
BAKE_SAMPLES = int(os.environ.get("NB_BAKE_SAMPLES", "256"))
# Lightmap texels hold light / LIGHTMAP_SCALE (the shader multiplies back), so lamps may be brighter than 1.
LIGHTMAP_SCALE = 2.0


# ---- textures --------------------------------------------------------------------------------------
def periodic_noise(size, seed, falloff=1.6, low=1):
    """Tileable noise in -1..1: white noise shaped in frequency space."""
    rng = np.random.RandomState(seed)
    white = rng.standard_normal((size, size))
    fy = np.fft.fftfreq(size)[:, None] * size
    fx = np.fft.fftfreq(size)[None, :] * size
    f = np.sqrt(fx * fx + fy * fy)
    shaped = np.fft.fft2(white) / np.maximum(f, low) ** falloff
    shaped[0, 0] = 0
    n = np.real(np.fft.ifft2(shaped))
    return n / (np.abs(n).max() + 1e-9)


def stretched_noise(size, seed, along=1, across=24):
    """Noise that varies slowly along x and fast across it (wood grain, brushed metal)."""
    rng = np.random.RandomState(seed)
    white = rng.standard_normal((size, size))
    fy = np.fft.fftfreq(size)[:, None] * size
    fx = np.fft.fftfreq(size)[None, :] * size
    shaped = np.fft.fft2(white) * np.exp(-(fx / along) ** 2 - (fy / across) ** 2)
    shaped[0, 0] = 0
    n = np.real(np.fft.ifft2(shaped))
    return n / (np.abs(n).max() + 1e-9)


def tint(color, shade):
    rgb = np.clip(np.asarray(color)[None, None, :] * shade[..., None], 0, 1)
    return np.concatenate([rgb, np.ones(shade.shape + (1,))], axis=-1)


def wood_texture(color, seed, planks=0, strength=1.0):
    s = 256
    grain = stretched_noise(s, seed, along=2, across=40)
    fine = stretched_noise(s, seed + 1, along=6, across=120)
    y = np.arange(s)[:, None] / s
    rings = np.sin((y * 9 + grain * 0.9) * 2 * math.pi)
    shade = 1 + strength * (0.10 * rings + 0.06 * fine + 0.05 * periodic_noise(s, seed + 2, 2.2))
    if planks:
        row = np.floor(y * planks)
        board = np.random.RandomState(seed + 3).uniform(-0.07, 0.07, planks)
        shade = shade + board[row.astype(int)[:, 0]][:, None]
        seam = np.abs((y * planks) % 1 - 0.5) > 0.485
        # Board ends staggered from row to row.
        x = np.arange(s)[None, :] / s
        offsets = np.random.RandomState(seed + 4).uniform(0, 1, planks)[row.astype(int)[:, 0]][:, None]
        ends = np.abs(((x + offsets) * 2) % 1 - 0.5) > 0.492
        shade = np.where(seam | ends, shade * 0.62, shade)
    return tint(color, shade)


def plaster_texture(color, seed):
    s = 256
    shade = 1 + 0.035 * periodic_noise(s, seed, 1.2) + 0.02 * periodic_noise(s, seed + 1, 0.4)
    return tint(color, shade)


def fabric_texture(color, seed, threads=48):
    s = 256
    y, x = np.mgrid[0:s, 0:s] / s
    warp = np.sin(x * threads * 2 * math.pi)
    weft = np.sin(y * threads * 2 * math.pi)
    weave = np.where((np.floor(x * threads) + np.floor(y * threads)) % 2 == 0, warp, weft)
    shade = 1 + 0.07 * weave + 0.05 * periodic_noise(s, seed, 1.4)
    return tint(color, shade)


def tile_texture(color, seed, count=4, grout=(0.55, 0.55, 0.55)):
    s = 256
    y, x = np.mgrid[0:s, 0:s] / s
    cell = np.floor(x * count) + count * np.floor(y * count)
    vary = np.random.RandomState(seed).uniform(-0.04, 0.04, count * count)[cell.astype(int)]
    shade = 1 + vary + 0.02 * periodic_noise(s, seed + 1, 1.8)
    line = (np.abs((x * count) % 1 - 0.5) > 0.47) | (np.abs((y * count) % 1 - 0.5) > 0.47)
    rgba = tint(color, shade)
    rgba[line, :3] = np.asarray(grout) * np.asarray(color) / max(max(color), 1e-3) * 0.9
    return rgba


def metal_texture(color, seed):
    s = 128
    shade = 1 + 0.06 * stretched_noise(s, seed, along=1, across=60) + 0.02 * periodic_noise(s, seed + 1)
    return tint(color, shade)


def soft_disc(x, y, cx, cy, r, edge=0.01):
    return np.clip((r - np.hypot(x - cx, y - cy)) / edge + 0.5, 0, 1)


def sky_texture(seed, moon=False, aspect=1.0):
    """The night through a window: deep blue toward the top, stars, a few thin clouds, roofs and
    treetops against the glow low down, and where it shows, the moon with its halo."""
    s = 256
    y, x = np.mgrid[0:s, 0:s] / s  # y 0 at the top
    x = x * aspect
    rng = np.random.RandomState(seed)
    top, low = np.array([0.015, 0.03, 0.10]), np.array([0.11, 0.17, 0.36])
    rgb = top + (low - top) * (y[..., None] ** 1.6)
    clouds = np.clip(periodic_noise(s, seed + 1, 1.4) * 1.6 - 0.35, 0, 1) * (0.3 + 0.7 * y)
    rgb = rgb + clouds[..., None] * np.array([0.05, 0.07, 0.12])
    stars = np.zeros((s, s))
    for _ in range(70):
        sx, sy = rng.randint(0, s, 2)
        if sy < s * 0.75:
            stars[sy, sx] = rng.uniform(0.4, 1.0)
    glow = np.zeros((s, s))
    if moon:
        cx, cy, r = 0.68 * aspect, 0.3, 0.085
        d = np.hypot(x - cx, y - cy)
        glow = 0.55 * np.exp(-np.maximum(d - r, 0) / 0.09) + 0.25 * np.exp(-np.maximum(d - r, 0) / 0.3)
        rgb = rgb + glow[..., None] * np.array([0.45, 0.55, 0.80])
        disc = soft_disc(x, y, cx, cy, r, 0.012)
        craters = 1 - 0.10 * np.clip(periodic_noise(s, seed + 2, 1.0) * 2, 0, 1)
        face = np.array([1.0, 0.97, 0.86])[None, None, :] * craters[..., None]
        rgb = rgb * (1 - disc[..., None]) + face * disc[..., None]
        stars = stars * (glow < 0.2)
    rgb = rgb + stars[..., None] * np.array([0.9, 0.92, 1.0])
    # Roofs and treetops along the bottom, dark against the lit sky.
    line = 0.86 + 0.035 * np.sin(x[0] * 23 + 1.3) + 0.025 * np.sin(x[0] * 61) + 0.03 * (np.floor(x[0] * 5 * (1 + seed % 3)) % 2)
    skyline = y > line[None, :]
    rgb[skyline] = np.array([0.02, 0.025, 0.05])
    return np.concatenate([np.clip(rgb, 0, 1), np.ones((s, s, 1))], axis=-1)


def mirror_texture(seed):
    """Silvered glass: the room's dim blues, lighter at the top, two soft streaks of light across."""
    s = 256
    y, x = np.mgrid[0:s, 0:s] / s
    rgb = np.array([0.62, 0.70, 0.78]) - 0.18 * y[..., None] * np.array([1, 1, 0.8])
    for offset, width, strength in ((0.25, 0.07, 0.28), (0.42, 0.03, 0.22), (0.95, 0.05, 0.18)):
        band = np.exp(-((x + y * 0.6 - offset - 0.3) / width) ** 2)
        rgb = rgb + strength * band[..., None]
    edge = np.minimum(np.minimum(x, 1 - x), np.minimum(y, 1 - y))
    rgb = rgb * (0.85 + 0.15 * np.clip(edge / 0.08, 0, 1))[..., None]
    return np.concatenate([np.clip(rgb, 0, 1), np.ones((s, s, 1))], axis=-1)


def label_texture(kind, seed):
    """A printed label wrapped twice round a bottle or a can (each side shows it whole)."""
    w, h = 256, 128
    y, x = np.mgrid[0:h, 0:w] / np.array([h, w])[:, None, None]
    u = (x * 2) % 1  # twice round
    if kind == "shampoo":
        rgb = np.ones((h, w, 3)) * np.array([0.98, 0.95, 0.90])
        rgb[(y < 0.12) | (y > 0.88)] = np.array([0.90, 0.45, 0.62])
        # A round emblem of petals, then two lines of print under it.
        emblem = np.zeros((h, w))
        cx, cy = 0.5, 0.42
        for k in range(6):
            a = k * math.pi / 3
            emblem = np.maximum(emblem, soft_disc(u, y, cx + 0.16 * math.cos(a), cy + 0.14 * math.sin(a) * 1,
                                                  0.085, 0.02))
        rgb = rgb * (1 - emblem[..., None]) + np.array([0.95, 0.60, 0.75]) * emblem[..., None]
        centre = soft_disc(u, y, 0.5, cy, 0.07, 0.02)
        rgb = rgb * (1 - centre[..., None]) + np.array([1.0, 0.85, 0.45]) * centre[..., None]
        ink = np.array([0.45, 0.25, 0.40])
    else:  # the insecticide can: a yellow band with a struck-out mosquito
        rgb = np.ones((h, w, 3)) * np.array([0.98, 0.84, 0.20])
        rgb[(y < 0.08) | (y > 0.92)] = np.array([0.12, 0.45, 0.22])
        cx, cy = 0.5, 0.42
        ring = soft_disc(u, y, 0.5, cy, 0.27, 0.02) - soft_disc(u, y, 0.5, cy, 0.21, 0.02)
        bug = soft_disc(u, y, 0.5, cy, 0.06, 0.02)
        for dx in (-0.12, 0.12):  # wings
            bug = np.maximum(bug, soft_disc(u, y, 0.5 + dx, cy - 0.06, 0.07, 0.02) * 0.8)
        legs = (np.abs(((u - 0.5) * 3) % 0.3 - 0.15) < 0.03) & (np.abs(y - cy - 0.08) < 0.08) & (np.abs(u - 0.5) < 0.15)
        bug = np.maximum(bug, legs.astype(float))
        rgb = rgb * (1 - bug[..., None]) + np.array([0.1, 0.1, 0.1]) * bug[..., None]
        slash = (np.abs((u - 0.5) - (y - cy)) < 0.035) & (np.hypot(u - 0.5, y - cy) < 0.25)
        ring = np.maximum(ring, slash.astype(float))
        rgb = rgb * (1 - ring[..., None]) + np.array([0.85, 0.12, 0.10]) * ring[..., None]
        ink = np.array([0.12, 0.3, 0.16])
    for row, length in ((0.76, 0.3), (0.84, 0.2)):
        bar = (np.abs(y - row) < 0.025) & (np.abs(u - 0.5) < length / 2)
        rgb[bar] = ink
    return np.concatenate([np.clip(rgb, 0, 1), np.ones((h, w, 1))], axis=-1)


def leaf_texture(color, seed):
    s = 256
    spots = periodic_noise(s, seed, 0.9)
    veins = np.abs(stretched_noise(s, seed + 1, along=3, across=30))
    shade = 1 + 0.22 * spots - 0.25 * (veins < 0.08) + 0.06 * periodic_noise(s, seed + 2, 2.0)
    return tint(color, shade)


def quilt_texture(color, seed):
    """Mattress ticking: the weave, and stitched diamonds."""
    s = 256
    y, x = np.mgrid[0:s, 0:s] / s
    base = fabric_texture(color, seed, 64)
    d1 = np.abs(((x + y) * 4) % 1 - 0.5)
    d2 = np.abs(((x - y) * 4) % 1 - 0.5)
    seam = (d1 > 0.47) | (d2 > 0.47)
    puff = 1 + 0.06 * (np.minimum(d1, d2) / 0.5)
    base[..., :3] = np.clip(base[..., :3] * np.where(seam, 0.8, puff)[..., None], 0, 1)
    return base


# Each stuff: its colour (the game's paint), how shiny, its texture and how many metres one repeat of
# the texture covers.
def stuff(color, specular=0.1, alpha=1.0, emission=None, texture=None, metres=1.0):
    return dict(color=color, specular=specular, alpha=alpha, emission=emission, texture=texture, metres=metres)


STUFF = {
    # Shell
    "WallPaint": stuff((0.80, 0.74, 0.66), 0.05, texture=("plaster", 11), metres=2.0),
    "Trim": stuff((0.93, 0.91, 0.87), 0.2, texture=("plaster", 12), metres=1.0),
    # The night outside, a picture fitted to each pane that lights itself (not the bake: the moon's
    # light comes in by the windows' own lamps).
    "NightSky": stuff((1, 1, 1), 0.6, emission=(0.85, 0.85, 0.85), texture=("sky", 15)),
    "MoonSky": stuff((1, 1, 1), 0.6, emission=(0.95, 0.95, 0.95), texture=("sky", 16, True, 1.09)),
    "Curtain": stuff((0.62, 0.42, 0.40), 0.02, texture=("fabric", 13, 40), metres=0.5),
    "CeilingPaint": stuff((0.86, 0.84, 0.80), 0.02, texture=("plaster", 14), metres=2.0),
    # Living room
    "OakFloor": stuff((0.45, 0.30, 0.19), 0.25, texture=("wood", 21, 8), metres=1.6),
    "DarkWood": stuff((0.36, 0.23, 0.14), 0.2, texture=("wood", 22), metres=0.8),
    "SofaFabric": stuff((0.22, 0.42, 0.44), 0.03, texture=("fabric", 23), metres=0.3),
    "Cushion": stuff((0.85, 0.62, 0.35), 0.03, texture=("fabric", 24, 32), metres=0.25),
    "Rug": stuff((0.55, 0.22, 0.20), 0.0, texture=("fabric", 25, 24), metres=0.4),
    "Books": stuff((0.70, 0.55, 0.30), 0.05),
    "BooksBlue": stuff((0.25, 0.30, 0.55), 0.05),
    "Leaf": stuff((0.24, 0.52, 0.26), 0.08, texture=("leaf", 26), metres=0.35),
    "LeafDark": stuff((0.15, 0.38, 0.21), 0.08, texture=("leaf", 28), metres=0.35),
    "Bark": stuff((0.42, 0.30, 0.20), 0.05, texture=("wood", 29), metres=0.3),
    "Soil": stuff((0.16, 0.11, 0.08), 0.0, texture=("plaster", 30), metres=0.2),
    "LampShade": stuff((1.0, 0.86, 0.62), 0.0, emission=(0.9, 0.65, 0.35)),
    "ClayPot": stuff((0.55, 0.35, 0.28), 0.1, texture=("plaster", 27), metres=0.4),
    # Kitchen
    "KitchenTile": stuff((0.66, 0.62, 0.56), 0.3, texture=("tile", 31, 2), metres=0.8),
    "SageCabinet": stuff((0.62, 0.70, 0.62), 0.15, texture=("painted", 32), metres=1.2),
    "Countertop": stuff((0.22, 0.22, 0.24), 0.5, texture=("plaster", 33), metres=0.5),
    "Enamel": stuff((0.90, 0.90, 0.88), 0.5),
    "Steel": stuff((0.55, 0.57, 0.6), 0.7, texture=("metal", 34), metres=0.5),
    "PineWood": stuff((0.58, 0.42, 0.26), 0.2, texture=("wood", 35), metres=0.8),
    "Backsplash": stuff((0.86, 0.84, 0.78), 0.4, texture=("tile", 36, 6), metres=0.6),
    "StoveGlass": stuff((0.06, 0.06, 0.07), 0.8),
    "KitchenLampShade": stuff((1.0, 0.9, 0.75), 0.0),
    # Bedroom
    "BedroomFloor": stuff((0.56, 0.39, 0.26), 0.25, texture=("wood", 41, 8), metres=1.6),
    "WalnutLight": stuff((0.66, 0.48, 0.32), 0.2, texture=("wood", 42), metres=0.8),
    "Linen": stuff((0.94, 0.93, 0.90), 0.05, texture=("fabric", 43, 64), metres=0.3),
    # Pastel bedding a step darker than her skin, so she reads on it by value.
    "Sheet": stuff((0.62, 0.70, 0.88), 0.03, texture=("fabric", 44, 56), metres=0.35),
    "Pillow": stuff((0.80, 0.74, 0.90), 0.03, texture=("fabric", 47, 64), metres=0.25),
    "Mattress": stuff((0.90, 0.88, 0.84), 0.03, texture=("quilt", 48), metres=0.9),
    "BedRug": stuff((0.88, 0.78, 0.80), 0.0, texture=("fabric", 45, 24), metres=0.4),
    "TvBlack": stuff((0.05, 0.05, 0.06), 0.6),
    "FanMetal": stuff((0.75, 0.75, 0.78), 0.6, texture=("metal", 46), metres=0.3),
    "BedroomShade": stuff((1.0, 0.88, 0.7), 0.0, emission=(0.85, 0.62, 0.35)),
    "WardrobeSeam": stuff((0.50, 0.36, 0.24), 0.2),
    "Laptop": stuff((0.3, 0.3, 0.34), 0.5, texture=("metal", 47), metres=0.3),
    # Bathroom
    "BathFloor": stuff((0.78, 0.82, 0.85), 0.4, texture=("tile", 51, 3), metres=0.9),
    "BathTiles": stuff((0.70, 0.84, 0.86), 0.5, texture=("tile", 52, 5), metres=0.75),
    "Ceramic": stuff((0.95, 0.95, 0.96), 0.7),
    "Chrome": stuff((0.8, 0.82, 0.86), 0.9, texture=("metal", 53), metres=0.2),
    "ShowerGlass": stuff((0.75, 0.88, 0.95), 0.8, alpha=0.28),
    "Vanity": stuff((0.85, 0.80, 0.72), 0.2, texture=("painted", 54), metres=0.8),
    "Mirror": stuff((1, 1, 1), 1.0, emission=(0.12, 0.12, 0.12), texture=("mirror", 55)),
    "ShowerTray": stuff((0.9, 0.92, 0.94), 0.5),
    "BathLampShade": stuff((1.0, 0.95, 0.85), 0.0),
    # The moving and switching parts
    "BurnerCold": stuff((0.2, 0.2, 0.22), 0.6),
    "GasFlame": stuff((0.3, 0.5, 1.0), 0.0, alpha=0.85, emission=(0.3, 0.55, 1.0)),
    "Wax": stuff((0.95, 0.9, 0.78), 0.1),
    "CandleFlame": stuff((1.0, 0.75, 0.3), 0.0, emission=(1.0, 0.7, 0.25)),
    "TvPicture": stuff((0.0, 0.0, 0.0), 0.3, emission=(0.45, 0.6, 0.85)),
    "TvButton": stuff((0.75, 0.12, 0.1), 0.4),
    "Rocker": stuff((0.8, 0.8, 0.78), 0.3),
    "FanCage": stuff((0.85, 0.85, 0.88), 0.4, alpha=0.35),
    "FanBlade": stuff((0.55, 0.75, 0.85), 0.3),
    "FanButton": stuff((0.2, 0.55, 0.75), 0.3),
    "Water": stuff((0.45, 0.7, 0.85), 0.9, alpha=0.55),
    "TapHandle": stuff((0.85, 0.3, 0.3), 0.5),
    "Shampoo": stuff((0.95, 0.55, 0.7), 0.5),
    "ShampooLabel": stuff((1, 1, 1), 0.4, texture=("label", 56, "shampoo")),
    "ShampooCap": stuff((0.97, 0.96, 0.95), 0.4),
    "Soap": stuff((0.98, 0.9, 0.55), 0.4),
    "ShirtCotton": stuff((0.95, 0.7, 0.78), 0.03, texture=("fabric", 51, 56), metres=0.2),
    "ShirtButton": stuff((0.98, 0.96, 0.92), 0.3),
    "ShortsDenim": stuff((0.55, 0.7, 0.95), 0.03, texture=("fabric", 52, 40), metres=0.2),
    "Waistband": stuff((0.4, 0.52, 0.78), 0.03, texture=("fabric", 53, 48), metres=0.1),
    "ShowerWater": stuff((0.7, 0.85, 1.0), 0.9, alpha=0.35, emission=(0.08, 0.1, 0.14)),
}

SELF_LIT = ("NightSky", "MoonSky", "Mirror")
_materials = {}


def texture_pixels(kind, color):
    name, seed = kind[0], kind[1]
    if name == "wood":
        return wood_texture(color, seed, kind[2] if len(kind) > 2 else 0)
    if name == "painted":  # painted wood: the grain shows faintly through
        return wood_texture(color, seed, 0, 0.3)
    if name == "plaster":
        return plaster_texture(color, seed)
    if name == "fabric":
        return fabric_texture(color, seed, kind[2] if len(kind) > 2 else 48)
    if name == "tile":
        return tile_texture(color, seed, kind[2] if len(kind) > 2 else 4)
    if name == "metal":
        return metal_texture(color, seed)
    if name == "sky":
        return sky_texture(seed, *kind[2:])
    if name == "mirror":
        return mirror_texture(seed)
    if name == "label":
        return label_texture(kind[2], seed)
    if name == "leaf":
        return leaf_texture(color, seed)
    if name == "quilt":
        return quilt_texture(color, seed)
    raise ValueError(kind)


def material(name):
    if name in _materials:
        return _materials[name]
    s = STUFF[name]
    # Our renderer's highlight grows with smoothness squared (see the model loader).
    smooth = math.sqrt(max(s["specular"] - 0.04, 0.0) / 0.4)
    roughness = min(1.0, max(0.0, 1 - smooth))
    image = None
    color = s["color"]
    if s["texture"]:
        image = bu.image_from_array(name, texture_pixels(s["texture"], color))
        color = (1, 1, 1)
    m = bu.material(name, color, roughness=roughness, alpha=s["alpha"], emission=s["emission"], image=image)
    # The home is seen from inside only, and its solids are closed: their back faces need not be drawn
    # (two-sided, the renderer shaded many of them for nothing). See-through stuff keeps both sides.
    if s["alpha"] >= 1.0:
        m.use_backface_culling = True
    _materials[name] = m
    return m


# ---- shapes (the game's primitives, in world space) --------------------------------------------------
def rotation(euler):
    """The game's Euler degrees (x tilt, y turn, z roll), applied as turn * tilt * roll."""
    x, y, z = (math.radians(a) for a in euler)
    rx = np.array([[1, 0, 0], [0, math.cos(x), -math.sin(x)], [0, math.sin(x), math.cos(x)]])
    ry = np.array([[math.cos(y), 0, math.sin(y)], [0, 1, 0], [-math.sin(y), 0, math.cos(y)]])
    rz = np.array([[math.cos(z), -math.sin(z), 0], [math.sin(z), math.cos(z), 0], [0, 0, 1]])
    return ry @ rx @ rz


def box(size):
    hx, hy, hz = (v / 2 for v in size)
    verts, faces = [], []
    for axis in range(3):
        for sign in (1, -1):
            n = np.zeros(3)
            n[axis] = sign
            u = np.zeros(3)
            u[(axis + 1) % 3] = (hx, hy, hz)[(axis + 1) % 3]
            v = np.zeros(3)
            v[(axis + 2) % 3] = (hx, hy, hz)[(axis + 2) % 3]
            c = n * (hx, hy, hz)
            first = len(verts)
            verts += [c - u - v, c + u - v, c + u + v, c - u + v]
            face = [first, first + 1, first + 2, first + 3]
            faces.append(face if np.dot(np.cross(u, v), n) > 0 else face[::-1])
    return np.asarray(verts), faces, [False] * 6


def disc(y, radius, segments, up):
    verts = [(radius * math.cos(2 * math.pi * s / segments), y, radius * math.sin(2 * math.pi * s / segments))
             for s in range(segments)]
    face = list(range(segments))
    # Seen from outside (+Y for the top) the corners run clockwise in our left-handed axes... keep the
    # normal along `up`: the ring as listed turns from +X toward +Z.
    return verts, [face if up < 0 else face[::-1]]


def cylinder(radius, height, segments=24):
    h = height / 2
    verts, faces, smooth = [], [], []
    for y in (h, -h):
        for s in range(segments):
            a = 2 * math.pi * s / segments
            verts.append((radius * math.cos(a), y, radius * math.sin(a)))
    for s in range(segments):
        s2 = (s + 1) % segments
        faces.append([s, s2, segments + s2, segments + s])
        smooth.append(True)
    for y, up in ((h, 1), (-h, -1)):
        dv, df = disc(y, radius, segments, up)
        base = len(verts)
        verts += dv
        faces += [[base + i for i in f] for f in df]
        smooth.append(False)
    return np.asarray(verts, dtype=float), faces, smooth


def cone(radius, height, segments=24):
    h = height / 2
    verts = [(0, h, 0)] + [(radius * math.cos(2 * math.pi * s / segments), -h, radius * math.sin(2 * math.pi * s / segments))
                           for s in range(segments)]
    faces = [[0, 1 + (s + 1) % segments, 1 + s] for s in range(segments)]
    smooth = [True] * segments
    faces.append(list(range(1, segments + 1)))
    smooth.append(False)
    return np.asarray(verts, dtype=float), faces, smooth


def sphere(radius, segments=24, rings=16):
    v, f = bu.ellipsoid((0, 0, 0), (radius, radius, radius), segments, rings)
    return np.asarray(v), [list(face) for face in f], [True] * len(f)


def cushion(size, exponent=0.35, segments=16, rings=8):
    """A box with soft, rounded edges (a superellipsoid): folded cloth, a pillow."""
    v, f = bu.ellipsoid((0, 0, 0), (1, 1, 1), segments, rings)
    v = np.sign(v) * np.abs(v) ** exponent * (np.asarray(size, dtype=float) / 2)
    return v, [list(face) for face in f], [True] * len(f)


def capsule(radius, height, segments=24, rings=8):
    """Two half spheres apart by `height` - 2 `radius`, joined (the game's capsule)."""
    half = max(0.0, height / 2 - radius)
    rows = []
    for k in range(2 * (rings + 1)):
        top = k <= rings
        theta = 0.5 * math.pi * k / rings if top else 0.5 * math.pi * (1 + (k - rings - 1) / rings)
        rows.append((theta, half if top else -half))
    verts, faces = [], []
    for theta, offset in rows:
        for i in range(segments):
            phi = 2 * math.pi * i / segments
            verts.append((radius * math.sin(theta) * math.cos(phi), radius * math.cos(theta) + offset,
                          radius * math.sin(theta) * math.sin(phi)))
    for r in range(len(rows) - 1):
        for i in range(segments):
            a, b = r * segments + i, r * segments + (i + 1) % segments
            faces.append([a, b, b + segments, a + segments])
    return np.asarray(verts, dtype=float), faces, [True] * len(faces)


def plane(width, depth):
    verts = np.array([(-width / 2, 0, -depth / 2), (width / 2, 0, -depth / 2), (width / 2, 0, depth / 2),
                      (-width / 2, 0, depth / 2)])
    return verts, [[0, 3, 2, 1]], [False]


def lathe(profile, segments=24, exponent=2.0, v_range=(0.0, 1.0), u_turns=1.0):
    """A surface turned round the Y axis through `profile`, a list of (x radius, z radius, y), traced
    from the bottom centre over the outside (its visible side to the left of the way it runs): a
    bottle, a bowl, a tub (a high `exponent` squares the round off). Zero radii close it with a
    point. Returns its own UVs: U round the axis (`u_turns` times), V along the profile."""
    loops, verts = [], []
    for rx, rz, y in profile:
        if rx < 1e-6 and rz < 1e-6:
            loops.append([len(verts)])
            verts.append((0.0, y, 0.0))
            continue
        ring = []
        for i in range(segments):
            a = 2 * math.pi * i / segments
            c, s = math.cos(a), math.sin(a)
            ring.append(len(verts))
            verts.append((rx * math.copysign(abs(c) ** (2 / exponent), c), y,
                          rz * math.copysign(abs(s) ** (2 / exponent), s)))
        loops.append(ring)
    lengths = [0.0]
    for (ax, az, ay), (bx, bz, by) in zip(profile, profile[1:]):
        lengths.append(lengths[-1] + math.hypot(max(ax, az) - max(bx, bz), ay - by))
    total = max(lengths[-1], 1e-9)
    vs = [v_range[0] + (v_range[1] - v_range[0]) * d / total for d in lengths]
    faces, uvs = [], []
    for j in range(len(loops) - 1):
        lo, hi = loops[j], loops[j + 1]
        for i in range(segments):
            u0, u1 = u_turns * i / segments, u_turns * (i + 1) / segments
            a, b = lo[i % len(lo)], lo[(i + 1) % len(lo)]
            c, d = hi[(i + 1) % len(hi)], hi[i % len(hi)]
            quad = [(a, (u0, vs[j])), (d, (u0, vs[j + 1])), (c, (u1, vs[j + 1])), (b, (u1, vs[j]))]
            corners, seen = [], set()
            for index, uv in quad:
                if index not in seen:
                    seen.add(index)
                    corners.append((index, uv))
            if len(corners) >= 3:
                faces.append([k for k, _ in corners])
                uvs.append([uv for _, uv in corners])
    return np.asarray(verts, dtype=float), faces, [True] * len(faces), uvs


def card(width, height, u=(0.0, 1.0), v=(0.0, 1.0)):
    """A flat picture in the XY plane facing +Z, its texture fitted to it (a window's sky, a label)."""
    w, h = width / 2, height / 2
    verts = np.array([(-w, -h, 0), (w, -h, 0), (w, h, 0), (-w, h, 0)], dtype=float)
    # Seen from +Z, +X runs to the viewer's left: U runs the other way so the picture reads unmirrored.
    uvs = [[(u[1], v[0]), (u[0], v[0]), (u[0], v[1]), (u[1], v[1])]]
    return verts, [[0, 1, 2, 3]], [False], uvs


def lumpy(radius, seed, segments=12, rings=8, amount=0.22, squash=1.0):
    """A soft irregular ball (a clump of leaves)."""
    rng = np.random.RandomState(seed)
    v, f = bu.ellipsoid((0, 0, 0), (1, 1, 1), segments, rings)
    v = np.asarray(v, dtype=float)
    bumps = rng.standard_normal((6, 3))
    scale = np.ones(len(v))
    for b in bumps:
        scale += amount / 3 * np.sin(v @ (b * 2.2) + rng.uniform(0, 6.3))
    v = v * scale[:, None] * radius * np.array([1, squash, 1])
    return v, [list(face) for face in f], [True] * len(f)


def drape(width, length, drop, roll, seed, metres, cells=(26, 22), fold=0.006):
    """A sheet over a mattress `width` x `length` (its top at y 0, centred): flat on top with shallow
    folds, rolled over the edges and hanging `drop` down the sides and the foot (-Z); the head end
    (+Z) is tucked in."""
    rng = np.random.RandomState(seed)
    hang = roll * math.pi / 2 + max(drop - roll, 0)

    def across(p, half):
        t = abs(p) - (half - roll)
        if t <= 0:
            return p, 0.0
        if t < roll * math.pi / 2:
            a = t / roll
            return math.copysign(half - roll + roll * math.sin(a), p), roll * (1 - math.cos(a))
        return math.copysign(half, p), roll + (t - roll * math.pi / 2)

    nx, nz = cells
    ps = np.linspace(-(width / 2 + hang), width / 2 + hang, nx + 1)
    qs = np.linspace(-(length / 2 + hang), length / 2, nz + 1)
    waves = rng.uniform(-1, 1, (3, 4))
    verts = []
    for q in qs:
        for p in ps:
            x, dx = across(p, width / 2)
            z, dz = across(q, length / 2) if q < 0 else (q, 0.0)
            dy = max(dx, dz)
            top = 1.0 if dy < 1e-6 else 0.0
            wrinkle = sum(math.sin(w[0] * 9 * x + w[1] * 7 * z + w[2] * 6) * (0.6 + 0.4 * w[3]) for w in waves) / 3
            y = -dy - fold * abs(wrinkle) * top
            # The hanging skirt falls in soft folds along the edge.
            skirt = 0.004 * math.sin((z if dx > dz else x) * 23 + seed) * min(dy / max(drop, 1e-6), 1)
            if dx > dz:
                x -= math.copysign(skirt + 0.004, x) if dx > 0 else 0
            elif dz > 0:
                z += skirt + 0.004
            verts.append((x, y, z))
    faces, uvs = [], []
    row = nx + 1
    for j in range(nz):
        for i in range(nx):
            a, b, c, d = j * row + i, (j + 1) * row + i, (j + 1) * row + i + 1, j * row + i + 1
            faces.append([a, b, c, d])
            uvs.append([(ps[i] / metres, qs[j] / metres), (ps[i] / metres, qs[j + 1] / metres),
                        (ps[i + 1] / metres, qs[j + 1] / metres), (ps[i + 1] / metres, qs[j] / metres)])
    return np.asarray(verts, dtype=float), faces, [True] * len(faces), uvs


def pillow(size, seed, dent=0.0, segments=20, rings=10):
    """A soft pillow: fat in the middle, thin at the seams and corners, creased; `dent` presses a
    hollow into the top where a head lies."""
    rng = np.random.RandomState(seed)
    v, f = bu.ellipsoid((0, 0, 0), (1, 1, 1), segments, rings)
    # Rounder than a cushion: its edge faces stay wide enough for the lightmap's texels.
    v = np.sign(v) * np.abs(v) ** 0.5
    ux, uy, uz = v[:, 0], v[:, 1], v[:, 2]
    thick = (1 - 0.55 * ux ** 6) * (1 - 0.55 * uz ** 6)
    crease = 0.08 * np.sin(ux * 7 + rng.uniform(0, 6)) * np.sin(uz * 5 + rng.uniform(0, 6)) * (ux ** 2 + uz ** 2)
    hollow = dent * np.exp(-(ux ** 2 / 0.2 + uz ** 2 / 0.35)) * (uy > 0)
    uy = uy * thick + crease * np.abs(uy) - hollow
    v = np.stack([ux, uy, uz], axis=1) * (np.asarray(size, dtype=float) / 2)
    return v, [list(face) for face in f], [True] * len(f)


def outward(verts, faces):
    """Turns each face so its corners wind with its outward normal (away from the shape's centre)."""
    centre = verts.mean(axis=0)
    out = []
    for f in faces:
        p = verts[f]
        n = np.zeros(3)
        for i in range(len(f)):
            n += np.cross(p[i] - p.mean(axis=0), p[(i + 1) % len(f)] - p.mean(axis=0))
        out.append(f if np.dot(n, p.mean(axis=0) - centre) >= 0 else f[::-1])
    return out


# ---- the rooms -----------------------------------------------------------------------------------
class Group:
    """One drawn object: the pieces of a room, merged, a material slot per stuff."""

    def __init__(self, name, cast_shadows=True, parent=None):
        self.name = name
        self.cast_shadows = cast_shadows
        self.parent = parent  # the name of an empty under Home that holds it, or None for Home itself
        self.verts, self.faces, self.smooth, self.stuff, self.own_uvs = [], [], [], [], []

    def add(self, shape, stuff_name, at, euler=(0, 0, 0)):
        # A shape of four parts brings its own UVs per face corner and its faces already wound
        # (a lathe's inside faces the axis: "outward" from its centre would turn them away).
        verts, faces, smooth = shape[:3]
        own_uvs = shape[3] if len(shape) > 3 else None
        placed = verts @ rotation(euler).T + np.asarray(at, dtype=float)
        base = sum(len(v) for v in self.verts)
        self.verts.append(placed)
        self.faces += [[base + i for i in f] for f in (faces if own_uvs is not None else outward(verts, faces))]
        self.smooth += smooth
        self.stuff += [stuff_name] * len(faces)
        self.own_uvs += own_uvs if own_uvs is not None else [None] * len(faces)

    def build(self, parent):
        if not self.faces:
            return None
        verts = np.concatenate(self.verts)
        names = sorted(set(self.stuff), key=self.stuff.index)
        mats = [material(n) for n in names]
        uvs = []
        for f, s, own in zip(self.faces, self.stuff, self.own_uvs):
            if own is not None:
                uvs.append(own)
                continue
            metres = STUFF[s]["metres"]
            p = verts[f]
            n = np.cross(p[1] - p[0], p[2] - p[0])
            axis = int(np.argmax(np.abs(n)))
            # Project along the face's main axis, in metres of texture; the grain runs along U.
            u_axis, v_axis = {0: (2, 1), 1: (0, 2), 2: (0, 1)}[axis]
            # The grain runs along the longer side of the face.
            if np.ptp(p[:, v_axis]) > np.ptp(p[:, u_axis]) * 1.2:
                u_axis, v_axis = v_axis, u_axis
            uvs.append([(q[u_axis] / metres, q[v_axis] / metres) for q in p])
        obj = bu.mesh_object(self.name, verts, self.faces, mats, [names.index(s) for s in self.stuff],
                             parent=parent, uvs=uvs, smooth=False)
        obj.data.polygons.foreach_set("use_smooth", np.asarray(self.smooth, dtype=bool))
        obj.data.update()
        if not self.cast_shadows:
            obj["castShadows"] = False
        return obj


class Part:
    """A moving or switching part: its own node at `at` (in its parent's space, turned by `euler`),
    drawn from `shapes` placed in its own space, and what the game makes of it in `extras`."""

    def __init__(self, name, parent, at, euler=None, extras=None):
        self.name, self.parent, self.at, self.euler = name, parent, at, euler
        self.extras = extras or {}
        self.group = Group(name, cast_shadows=not self.extras.get("castShadows", True) is False)

    def add(self, shape, stuff_name, at=(0, 0, 0), euler=(0, 0, 0)):
        self.group.add(shape, stuff_name, at, euler)
        return self


def shampoo_bottle(part):
    """A squeezable bottle 0.2 m tall round its middle: a rounded body with its label wrapped round,
    shoulders and a flip cap."""
    ex = 3.0  # a rounded oblong, wider than deep
    body = [(0, 0, -0.1), (0.03, 0.022, -0.1), (0.036, 0.026, -0.094), (0.037, 0.027, -0.07)]
    part.add(lathe(body, 20, ex), "Shampoo")
    part.add(lathe([(0.0372, 0.0272, -0.07), (0.0372, 0.0272, 0.035)], 20, ex, u_turns=1.0), "ShampooLabel")
    part.add(lathe([(0.037, 0.027, 0.035), (0.036, 0.026, 0.05), (0.026, 0.02, 0.068), (0.014, 0.014, 0.074),
                    (0, 0, 0.074)], 20, ex), "Shampoo")
    part.add(lathe([(0, 0, 0.072), (0.017, 0.017, 0.072), (0.018, 0.018, 0.094), (0.015, 0.015, 0.1), (0, 0, 0.1)], 14),
             "ShampooCap")
    return part


class Home:
    def __init__(self):
        self.parts = []
        self.groups = []
        self.colliders = []  # (name, lo, hi, navigation role or None)
        self.floors = []  # (name, lo, hi, stuff)
        self.floor_holes = {}  # floor name: [(lo, hi)] left out of it, under what covers the floor whole
        self.rooms = []  # (name, lo, hi): what the renderer's room culling reads
        self.doorways = []  # (name, lo, hi): the openings between the rooms
        self.lights = []  # (name, at, extras, euler)
        self.markers = []  # (name, at, turn)
        self.areas = []  # (name, lo, hi, watches: a main task's presence check)
        self.glows = set()  # lamps left out of the bake

    def part(self, name, at, parent="Home", euler=None, **extras):
        p = Part(name, parent, at, euler, extras)
        self.parts.append(p)
        return p

    def group(self, name, cast_shadows=True, parent=None):
        g = Group(name, cast_shadows, parent)
        self.groups.append(g)
        return g

    # ---- helpers as the rooms use them ----
    def block(self, g, stuff_name, lo, hi, collider=None):
        lo, hi = np.asarray(lo, dtype=float), np.asarray(hi, dtype=float)
        g.add(box(hi - lo), stuff_name, (lo + hi) / 2)
        if collider:
            self.obstacle(collider, lo, hi)

    def cyl(self, g, stuff_name, base, radius, height, segments=20):
        g.add(cylinder(radius, height, segments), stuff_name, np.asarray(base) + (0, height / 2, 0))

    def obstacle(self, name, lo, hi, nav="obstacle"):
        self.colliders.append((name, tuple(lo), tuple(hi), nav))

    def legs(self, g, stuff_name, lo, hi, inset, thick):
        h = lo[1]
        for x in (lo[0] + inset, hi[0] - inset):
            for z in (lo[2] + inset, hi[2] - inset):
                self.block(g, stuff_name, (x - thick / 2, 0, z - thick / 2), (x + thick / 2, h, z + thick / 2))

    def light(self, name, at, color, intensity, range_, baked=True, enabled=True, glow=False):
        """A lamp. A `glow` lights only what carries no lightmap (her, the mosquito, the parts): it is
        marked baked, so lightmapped surfaces skip it, but the bake leaves it out."""
        extras = {"light": "point", "color": list(color), "intensity": intensity, "range": range_}
        if glow:
            self.glows.add(name)
        if baked or glow:
            extras["baked"] = True
        if not enabled:
            extras["enabled"] = False
        self.lights.append((name, at, extras, None))

    def wall_x(self, walls, z, x0, x1, openings=()):
        at = x0
        for a, b, top in openings:
            self.wall_piece(walls, (at, 0, z - WALL / 2), (a, HEIGHT, z + WALL / 2))
            self.wall_piece(walls, (a, top, z - WALL / 2), (b, HEIGHT, z + WALL / 2))
            # The frame reaches 5 mm into the opening: it covers the wall's ends there, and no face of
            # it lies in one plane with theirs (the two would flicker through each other).
            t, f = WALL / 2 + 0.015, 0.005
            self.block(walls, "Trim", (a - 0.06, 0, z - t), (a + f, top + 0.06, z + t))
            self.block(walls, "Trim", (b - f, 0, z - t), (b + 0.06, top + 0.06, z + t))
            self.block(walls, "Trim", (a + f, top - f, z - t), (b - f, top + 0.06, z + t))
            at = b
        self.wall_piece(walls, (at, 0, z - WALL / 2), (x1, HEIGHT, z + WALL / 2))

    def wall_z(self, walls, x, z0, z1, openings=()):
        at = z0
        for a, b, top in openings:
            self.wall_piece(walls, (x - WALL / 2, 0, at), (x + WALL / 2, HEIGHT, a))
            self.wall_piece(walls, (x - WALL / 2, top, a), (x + WALL / 2, HEIGHT, b))
            t, f = WALL / 2 + 0.015, 0.005
            self.block(walls, "Trim", (x - t, 0, a - 0.06), (x + t, top + 0.06, a + f))
            self.block(walls, "Trim", (x - t, 0, b - f), (x + t, top + 0.06, b + 0.06))
            self.block(walls, "Trim", (x - t, top - f, a + f), (x + t, top + 0.06, b - f))
            at = b
        self.wall_piece(walls, (x - WALL / 2, 0, at), (x + WALL / 2, HEIGHT, z1))

    def wall_piece(self, walls, lo, hi):
        size = np.asarray(hi) - np.asarray(lo)
        if min(size) <= 0.001:
            return
        self.block(walls, "WallPaint", lo, hi, "Wall")

    def window(self, g, center, width, height, along_x, inward, sky="NightSky"):
        center = np.asarray(center, dtype=float)
        n = np.array([0, 0, inward]) if along_x else np.array([inward, 0, 0])
        across = np.array([1, 0, 0]) if along_x else np.array([0, 0, 1])

        def pane(c, w, h, depth, stuff_name):
            size = across * w + np.array([0, h, 0]) + (np.array([0, 0, depth]) if along_x else np.array([depth, 0, 0]))
            g.add(box(size), stuff_name, c)

        turn = (0 if inward > 0 else 180) if along_x else (90 if inward > 0 else -90)
        g.add(card(width, height), sky, center + n * (WALL / 2 + 0.002), (0, turn, 0))
        for s in (-0.5, 0.5):
            pane(center + across * (s * width) + n * 0.07, 0.06, height + 0.06, 0.06, "Trim")
        for s in (-0.5, 0.5):
            pane(center + np.array([0, s * height, 0]) + n * 0.07, width + 0.06, 0.06, 0.06, "Trim")
        pane(center + n * 0.07, 0.04, height, 0.04, "Trim")
        pane(center + np.array([0, -height / 2 - 0.04, 0]) + n * 0.12, width + 0.2, 0.04, 0.16, "Trim")
        for s in (-1, 1):
            pane(center + across * (s * (width / 2 + 0.16)) + np.array([0, 0.05, 0]) + n * 0.14, 0.26, height + 0.5,
                 0.05, "Curtain")
        # The moon comes in through the glass.
        self.moon_windows.append((center + n * (WALL / 2 + 0.03), width, height, n, across))

    # ---- the parts of the home ----
    def build(self):
        self.moon_windows = []
        self.lights.append(("Moonlight", (0, 0, 0),
                            {"light": "directional", "color": [0.55, 0.62, 0.85], "intensity": 0.22}, (40, 60, 0)))
        self.shell()
        self.living_room()
        self.kitchen()
        self.bedroom()
        self.bathroom()
        self.route_markers()

    def shell(self):
        # The walls of each room on their own, and each wall between two rooms on its own: the renderer
        # draws a room's only while the camera sees into the room.
        def walls(name):
            return self.group(name, cast_shadows=False, parent="Walls")

        living, kitchen = walls("LivingRoomWalls"), walls("KitchenWalls")
        bedroom, bathroom = walls("BedroomWalls"), walls("BathroomWalls")
        self.wall_x(living, -4, -4.05, 2)
        self.wall_x(kitchen, -4, 2, 6.05)
        self.wall_x(bedroom, 6, -4.05, 2)
        self.wall_x(bathroom, 6, 2, 6.05)
        self.wall_z(living, -4, -4, 1)
        self.wall_z(bedroom, -4, 1, 6)
        self.wall_z(kitchen, 6, -4, 1)
        self.wall_z(bathroom, 6, 1, 6)
        # Living room | kitchen, open wide; bedroom | living room, a doorway; bedroom | bathroom.
        self.wall_z(walls("LivingRoomKitchenWall"), 2, -4, 1, [(-3.0, -1.2, 2.3)])
        self.wall_x(walls("BedroomLivingRoomWall"), 1, -4, 2, [(0.6, 1.5, 2.1)])
        self.wall_x(walls("KitchenBathroomWall"), 1, 2, 6)
        self.wall_z(walls("BedroomBathroomWall"), 2, 1, 6, [(1.5, 2.4, 2.1)])
        for name, (x0, x1), (z0, z1) in (("LivingRoom", (-4, 2), (-4, 1)), ("Kitchen", (2, 6), (-4, 1)),
                                         ("Bedroom", (-4, 2), (1, 6)), ("Bathroom", (2, 6), (1, 6))):
            # Each ceiling reaches into the walls round it; the walls hide where two meet.
            lo, hi = (x0 - (0.1 if x0 == -4 else 0), z0 - (0.1 if z0 == -4 else 0)), (x1 + (0.1 if x1 == 6 else 0),
                                                                                     z1 + (0.1 if z1 == 6 else 0))
            ceiling = self.group(name + "Ceiling", cast_shadows=False, parent="Ceiling")
            ceiling.add(plane(hi[0] - lo[0], hi[1] - lo[1]), "CeilingPaint",
                        ((lo[0] + hi[0]) / 2, HEIGHT, (lo[1] + hi[1]) / 2), (180, 0, 0))
            self.rooms.append((name + "Space", (x0, 0, z0), (x1, HEIGHT, z1)))
        self.doorways.append(("LivingRoomKitchenOpening", (1.9, 0, -3.0), (2.1, 2.3, -1.2)))
        self.doorways.append(("BedroomLivingRoomDoorway", (0.6, 0, 0.9), (1.5, 2.1, 1.1)))
        self.doorways.append(("BedroomBathroomDoorway", (1.9, 0, 1.5), (2.1, 2.1, 2.4)))
        # A slab above the painted ceiling keeps whatever flies inside; she never walks there.
        self.obstacle("CeilingSlab", (-4.1, HEIGHT, -4.1), (6.1, HEIGHT + 0.2, 6.1), nav=None)

    def floor(self, name, lo, hi, stuff_name):
        self.floors.append((name, lo, hi, stuff_name))

    def rug(self, g, stuff_name, lo, hi, floor):
        """A rug on `floor`, which is left out under it (never seen, yet drawn)."""
        self.block(g, stuff_name, lo, hi)
        self.floor_holes.setdefault(floor, []).append(((lo[0], lo[2]), (hi[0], hi[2])))

    def living_room(self):
        b = self.group("LivingRoom")
        self.floor("LivingRoomFloor", (-4, 0, -4), (2, 0, 1), "OakFloor")
        self.rug(b, "Rug", (-2.7, 0, -3.05), (0.2, 0.012, -0.75), "LivingRoomFloor")

        # Sofa against the south wall, facing north.
        # Padded: a base, a back leaning to the wall, rolled arms, two seat cushions, two throw pillows.
        self.obstacle("Sofa", (-2.6, 0.08, -3.95), (-0.2, 0.42, -3.1))
        self.obstacle("SofaBack", (-2.6, 0.42, -3.95), (-0.2, 0.92, -3.7))
        b.add(cushion((2.4, 0.34, 0.85), 0.2, 20, 8), "SofaFabric", (-1.4, 0.25, -3.525))
        b.add(cushion((2.36, 0.52, 0.26), 0.25, 20, 8), "SofaFabric", (-1.4, 0.68, -3.82), (-8, 0, 0))
        for x in (-2.5, -0.3):
            b.add(cushion((0.2, 0.3, 0.85), 0.3, 14, 8), "SofaFabric", (x, 0.52, -3.525))
        for x in (-1.9, -0.9):
            b.add(cushion((0.98, 0.13, 0.56), 0.25, 16, 6), "SofaFabric", (x, 0.475, -3.4))
        for x, roll in ((-2.1, 8), (-0.75, -8)):
            b.add(pillow((0.4, 0.12, 0.38), 5 + int(x)), "Cushion", (x, 0.7, -3.62), (-70, 0, roll))
        for x in (-2.55, -0.25):
            self.block(b, "DarkWood", (x - 0.03, 0, -3.9), (x + 0.03, 0.08, -3.15))
        self.window(b, (-1.4, 1.65, -4), 1.6, 1.1, True, 1)

        # Coffee table on the rug.
        lo, hi = (-1.9, 0.40, -2.4), (-0.9, 0.44, -1.8)
        self.block(b, "DarkWood", lo, hi)
        self.legs(b, "DarkWood", lo, hi, 0.05, 0.05)
        self.obstacle("CoffeeTable", (-1.9, 0, -2.4), (-0.9, 0.44, -1.8))
        self.block(b, "BooksBlue", (-1.6, 0.44, -2.2), (-1.35, 0.47, -2.02))

        # Shelves along the west wall, with books.
        self.obstacle("Shelves", (-3.95, 0, -2.6), (-3.6, 1.9, -0.6))
        for z in (-2.6, -0.63):
            self.block(b, "DarkWood", (-3.95, 0, z), (-3.6, 1.9, z + 0.03))
        for y in (0.0, 0.45, 0.9, 1.35, 1.87):
            self.block(b, "DarkWood", (-3.95, y, -2.6), (-3.6, y + 0.03, -0.6))
        for row in range(4):
            y = 0.03 + row * 0.45
            z = -2.52
            for i in range(7):
                w = 0.06 + 0.02 * ((i * 7 + row * 3) % 3)
                h = 0.24 + 0.03 * ((i * 5 + row) % 4)
                self.block(b, "Books" if (i + row) % 2 else "BooksBlue", (-3.9, y, z), (-3.66, y + h, z + w))
                z += w + 0.012
        # Floor lamp in the south-west corner, plant in the south-east corner.
        self.cyl(b, "DarkWood", (-3.4, 0, -3.4), 0.16, 0.03)
        self.cyl(b, "DarkWood", (-3.4, 0.03, -3.4), 0.015, 1.45, 8)
        b.add(cone(0.22, 0.3), "LampShade", (-3.4, 1.6, -3.4))
        self.obstacle("FloorLamp", (-3.6, 0, -3.6), (-3.2, 1.75, -3.2))
        self.light("LivingRoomLamp", (-3.35, 1.55, -3.35), (1.0, 0.72, 0.45), 1.5, 6.5)
        # A little tree in a clay pot: a forked trunk and clumps of leaves.
        pot = (1.55, 0, -3.55)
        b.add(lathe([(0, 0, 0), (0.13, 0.13, 0), (0.17, 0.17, 0.3), (0.19, 0.19, 0.3), (0.19, 0.19, 0.36),
                     (0.16, 0.16, 0.36), (0.16, 0.16, 0.33), (0, 0, 0.33)], 18), "ClayPot", pot)
        # Trunk and two branches: (foot height, length, foot and tip radius, lean, turn).
        for foot, length, r0, r1, lean, turn in ((0.33, 0.72, 0.03, 0.014, 2, 0), (0.75, 0.5, 0.018, 0.01, 28, 40),
                                                 (0.75, 0.4, 0.018, 0.01, 24, 200)):
            b.add(lathe([(0, 0, 0), (r0, r0, 0), (r1, r1, length), (0, 0, length)], 8), "Bark",
                  (pot[0], foot, pot[2]), (lean, turn, 0))
        for k, (dx, y, dz, r) in enumerate(((0, 1.12, 0, 0.26), (0.17, 1.3, 0.08, 0.2), (-0.15, 1.24, -0.08, 0.21),
                                            (0.05, 1.45, -0.05, 0.19), (-0.1, 0.98, 0.12, 0.17),
                                            (0.14, 1.02, -0.14, 0.16))):
            b.add(lumpy(r, 60 + k, 12, 8, 0.25, 0.85), "LeafDark" if k % 3 == 2 else "Leaf",
                  (pot[0] + dx, y, pot[2] + dz))
        self.obstacle("Plant", (1.2, 0, -3.9), (1.9, 1.65, -3.2))

        # Armchair turned toward the table: a padded base, a loose seat cushion, rolled arms, a
        # leaning back and short tapered feet.
        self.obstacle("Armchair", (0.4, 0.1, -2.6), (1.2, 0.45, -1.8))
        b.add(cushion((0.78, 0.26, 0.78), 0.2, 16, 8), "SofaFabric", (0.8, 0.27, -2.2))
        b.add(cushion((0.6, 0.1, 0.56), 0.25, 16, 6), "Cushion", (0.72, 0.45, -2.2))
        for z in (-2.52, -1.88):
            b.add(cushion((0.8, 0.34, 0.16), 0.35, 16, 8), "SofaFabric", (0.8, 0.5, z))
        b.add(cushion((0.2, 0.62, 0.62), 0.3, 16, 8), "SofaFabric", (1.08, 0.7, -2.2), (0, 0, 10))
        for x in (0.47, 1.13):
            for z in (-2.53, -1.87):
                b.add(lathe([(0, 0, 0), (0.02, 0.02, 0), (0.03, 0.03, 0.14), (0, 0, 0.14)], 8), "DarkWood",
                      (x, 0, z))

        # Ceiling lamp.
        self.cyl(b, "LampShade", (-1, HEIGHT - 0.06, -1.5), 0.25, 0.06)
        self.light("LivingRoomCeilingLight", (-1, HEIGHT - 0.25, -1.2), (1.0, 0.8, 0.6), 1.4, 7.5)

    def kitchen(self):
        b = self.group("Kitchen")
        self.floor("KitchenFloor", (2, 0, -4), (6, 0, 1), "KitchenTile")

        # Counters along the east and south walls: a carcass on a dark plinth, doors and drawers with
        # steel bar handles, a worktop with a rounded front edge overhanging them. The colliders are
        # the counters' boxes.
        self.obstacle("CounterEast", (5.35, 0, -3.95), (5.95, 0.88, 0.2))
        self.obstacle("CounterSouth", (3.0, 0, -3.95), (5.35, 0.88, -3.35))
        self.block(b, "SageCabinet", (5.38, 0.1, -3.95), (5.95, 0.88, 0.2))
        self.block(b, "SageCabinet", (3.0, 0.1, -3.95), (5.38, 0.88, -3.38))
        self.block(b, "Countertop", (5.43, 0, -3.95), (5.95, 0.1, 0.2))
        self.block(b, "Countertop", (3.0, 0, -3.95), (5.43, 0.1, -3.43))
        b.add(cushion((0.68, 0.04, 4.17), 0.12, 16, 8), "Countertop", (5.63, 0.9, -1.865))
        # The south worktop leaves the sink's hole open.
        b.add(cushion((0.64, 0.04, 0.66), 0.12, 10, 6), "Countertop", (3.3, 0.9, -3.62))
        b.add(cushion((1.17, 0.04, 0.66), 0.12, 12, 6), "Countertop", (4.765, 0.9, -3.62))
        self.block(b, "Countertop", (3.6, 0.88, -3.95), (4.2, 0.92, -3.86))
        self.block(b, "Countertop", (3.6, 0.88, -3.42), (4.2, 0.92, -3.3))

        def front(lo, hi, along_z, drawer):
            """A door (or a drawer front) standing 2 cm proud of the counter, with its handle."""
            lo, hi = np.asarray(lo, dtype=float), np.asarray(hi, dtype=float)
            size, mid = hi - lo, (lo + hi) / 2
            b.add(cushion(tuple(size), 0.1, 8, 4), "SageCabinet", tuple(mid))
            out = -1 if along_z else 1  # the east run faces west (-X), the south run north (+Z)
            face = mid + (np.array([out * size[0] / 2, 0, 0]) if along_z else np.array([0, 0, out * size[2] / 2]))
            if drawer:
                bar, turn = (0.26, (90, 0, 0) if along_z else (0, 0, 90))
                at = face + (np.array([out * 0.025, 0, 0]) if along_z else np.array([0, 0, out * 0.025]))
                b.add(cylinder(0.008, bar, 8), "Steel", tuple(at), turn)
                for k in (-1, 1):
                    post = at + (np.array([-out * 0.012, 0, k * bar * 0.4]) if along_z
                                 else np.array([k * bar * 0.4, 0, -out * 0.012]))
                    b.add(cylinder(0.005, 0.025, 6), "Steel", tuple(post), (0, 0, 90) if along_z else (90, 0, 0))
            else:
                at = face + (np.array([out * 0.025, size[1] * 0.3, 0]) if along_z
                             else np.array([0, size[1] * 0.3, out * 0.025]))
                b.add(cylinder(0.008, 0.16, 8), "Steel", tuple(at))

        def run(along_z, spans, skip=()):
            for i, (a, c) in enumerate(spans):
                if i in skip:
                    continue
                g = 0.004
                if along_z:
                    front((5.33, 0.12, a + g), (5.36, 0.7, c - g), True, False)
                    front((5.33, 0.72, a + g), (5.36, 0.86, c - g), True, True)
                else:
                    front((a + g, 0.12, -3.37), (c - g, 0.7, -3.34), False, False)
                    front((a + g, 0.72, -3.37), (c - g, 0.86, -3.34), False, True)

        run(True, [(-3.35, -2.6), (-2.6, -1.85), (-1.85, -1.15), (-1.15, -0.45), (-0.45, 0.2)], skip=(2,))
        run(False, [(3.0, 3.6), (3.6, 4.2), (4.2, 4.75), (4.75, 5.35)])

        # The oven under the hob: a dark glass door in a steel frame, a long handle, and its knobs.
        self.block(b, "Steel", (5.33, 0.12, -1.845), (5.36, 0.86, -1.155))
        self.block(b, "StoveGlass", (5.325, 0.2, -1.8), (5.34, 0.62, -1.2))
        b.add(cylinder(0.01, 0.56, 10), "Steel", (5.29, 0.67, -1.5), (90, 0, 0))
        for z in (-1.75, -1.63, -1.37, -1.25):
            b.add(cylinder(0.022, 0.03, 14), "Enamel", (5.315, 0.79, z), (0, 0, 90))
            b.add(cylinder(0.006, 0.032, 6), "StoveGlass", (5.3, 0.795, z), (0, 0, 90))

        # The sink: a steel rim set in the worktop, a deep bowl, a drain, and a swan-neck mixer tap.
        for lo, hi in (((3.6, 0.918, -3.87), (4.2, 0.926, -3.84)), ((3.6, 0.918, -3.44), (4.2, 0.926, -3.41)),
                       ((3.6, 0.918, -3.84), (3.63, 0.926, -3.44)), ((4.17, 0.918, -3.84), (4.2, 0.926, -3.44))):
            self.block(b, "Steel", lo, hi)
        b.add(lathe([(0.27, 0.2, 0.17), (0.25, 0.17, 0.0), (0.0, 0.0, 0.0)], 24, 6.0), "Steel", (3.9, 0.75, -3.64))
        self.cyl(b, "Steel", (3.9, 0.753, -3.64), 0.035, 0.004, 14)
        self.cyl(b, "Steel", (3.9, 0.92, -3.88), 0.028, 0.04, 12)
        self.cyl(b, "Steel", (3.9, 0.96, -3.88), 0.016, 0.26, 12)
        for k, (y, z, tilt) in enumerate(((1.23, -3.855, 35), (1.26, -3.80, 75), (1.25, -3.73, 115))):
            b.add(cylinder(0.016, 0.08, 12), "Steel", (3.9, y, z), (tilt, 0, 0))
        self.cyl(b, "Steel", (3.9, 1.17, -3.7), 0.018, 0.06, 12)
        b.add(cylinder(0.008, 0.11, 8), "Steel", (3.96, 1.06, -3.86), (0, 0, 70))

        self.block(b, "Backsplash", (3.0, 0.92, -3.95), (5.95, 1.5, -3.94))
        self.block(b, "Backsplash", (5.94, 0.92, -3.95), (5.95, 1.5, 0.2))

        # Upper cabinets: doors with small steel pulls, a moulding along the top.
        self.obstacle("UpperCabinetSouth", (5.6, 1.55, -3.95), (5.95, 2.25, -2.1))
        self.obstacle("UpperCabinetNorth", (5.6, 1.55, -0.9), (5.95, 2.25, 0.2))
        for z0, z1 in ((-3.95, -2.1), (-0.9, 0.2)):
            self.block(b, "SageCabinet", (5.63, 1.55, z0), (5.95, 2.25, z1))
            self.block(b, "SageCabinet", (5.58, 2.21, z0), (5.95, 2.27, z1))
            doors = max(1, int(round((z1 - z0) / 0.55)))
            w = (z1 - z0) / doors
            for d in range(doors):
                a, c = z0 + d * w + 0.004, z0 + (d + 1) * w - 0.004
                b.add(cushion((0.03, 0.64, c - a), 0.1, 8, 4), "SageCabinet", (5.615, 1.88, (a + c) / 2))
                pull = a + 0.05 if d % 2 else c - 0.05
                b.add(cylinder(0.007, 0.1, 8), "Steel", (5.585, 1.64, pull))

        # The hood over the hob: a steel canopy narrowing to its chimney.
        self.obstacle("Hood", (5.45, 1.7, -1.9), (5.95, 1.85, -1.1))
        b.add(cushion((0.5, 0.05, 0.8), 0.12, 14, 6), "Steel", (5.7, 1.72, -1.5))
        b.add(lathe([(0.0, 0.0, 0.0), (0.25, 0.4, 0.0), (0.1, 0.14, 0.13), (0.0, 0.0, 0.13)], 4, 2.0),
              "Steel", (5.78, 1.745, -1.5), (0, 45, 0))
        self.block(b, "Steel", (5.72, 1.87, -1.62), (5.95, HEIGHT, -1.38))
        self.block(b, "StoveGlass", (5.5, 1.692, -1.8), (5.85, 1.697, -1.2))

        # The hob: a black glass top with a bevelled edge and the back burner's rings (the front
        # burner is the game's own object).
        b.add(cushion((0.5, 0.03, 0.7), 0.15, 14, 6), "StoveGlass", (5.65, 0.935, -1.5))
        for r in (0.1, 0.06):
            b.add(lathe([(r - 0.006, r - 0.006, 0.0), (r, r, 0.0), (r, r, 0.008), (r - 0.006, r - 0.006, 0.008)],
                        24), "Steel", (5.65, 0.95, -1.3))
        self.cyl(b, "Steel", (5.65, 0.95, -1.3), 0.03, 0.012, 12)

        # The fridge in the north-east corner: a rounded enamel cabinet, freezer and fridge doors
        # with long handles, a grille at its foot.
        self.obstacle("Fridge", (5.3, 0, 0.28), (5.95, 1.85, 0.95))
        b.add(cushion((0.62, 1.81, 0.66), 0.08, 16, 8), "Enamel", (5.64, 0.925, 0.615))
        for y0, y1 in ((0.08, 1.18), (1.2, 1.83)):
            b.add(cushion((0.04, y1 - y0, 0.64), 0.1, 12, 6), "Enamel", (5.32, (y0 + y1) / 2, 0.615))
        self.block(b, "StoveGlass", (5.31, 1.183, 0.3), (5.34, 1.197, 0.93))
        self.block(b, "StoveGlass", (5.315, 0.015, 0.32), (5.33, 0.07, 0.91))
        for y, length in ((0.72, 0.5), (1.43, 0.3)):
            b.add(cylinder(0.012, length, 10), "Steel", (5.265, y, 0.36))
            for k in (-1, 1):
                b.add(cylinder(0.007, 0.04, 6), "Steel", (5.285, y + k * length * 0.4, 0.36), (0, 0, 90))

        # On the worktop: a kettle by the hob, a wooden board and a bowl by the sink.
        b.add(lathe([(0.0, 0.0, 0.0), (0.085, 0.085, 0.0), (0.1, 0.1, 0.06), (0.095, 0.095, 0.15),
                     (0.06, 0.06, 0.2), (0.03, 0.03, 0.21), (0.0, 0.0, 0.21)], 20), "Enamel", (5.65, 0.92, -0.75))
        b.add(cylinder(0.012, 0.1, 8), "StoveGlass", (5.65, 1.15, -0.75), (0, 0, 90))
        b.add(cylinder(0.014, 0.11, 8), "Enamel", (5.57, 1.02, -0.75), (0, 0, 55))
        b.add(cushion((0.42, 0.02, 0.28), 0.15, 12, 4), "PineWood", (4.7, 0.93, -3.62))
        b.add(lathe([(0.0, 0.0, 0.0), (0.06, 0.06, 0.0), (0.13, 0.13, 0.07), (0.12, 0.12, 0.07),
                     (0.05, 0.05, 0.01), (0.0, 0.0, 0.01)], 20), "Enamel", (3.35, 0.92, -3.62))

        # Table with two chairs (the candle on it is the game's own object): a rounded pine top on
        # turned legs; chairs with a padded seat and a back of two rails on three spindles.
        self.obstacle("KitchenTable", (3.1, 0, -2.0), (4.3, 0.76, -1.2))
        b.add(cushion((1.2, 0.04, 0.8), 0.12, 16, 6), "PineWood", (3.7, 0.74, -1.6))
        self.block(b, "PineWood", (3.18, 0.62, -1.92), (4.22, 0.72, -1.9))
        self.block(b, "PineWood", (3.18, 0.62, -1.3), (4.22, 0.72, -1.28))
        leg = [(0, 0, 0), (0.02, 0.02, 0), (0.028, 0.028, 0.12), (0.022, 0.022, 0.2), (0.03, 0.03, 0.55),
               (0.03, 0.03, 0.72), (0, 0, 0.72)]
        for x in (3.17, 4.23):
            for z in (-1.93, -1.27):
                b.add(lathe(leg, 10), "PineWood", (x, 0, z))
        for z in (-2.5, -0.7):
            self.obstacle("KitchenChair", (3.5, 0, z - 0.2), (3.9, 0.95, z + 0.2))
            b.add(cushion((0.4, 0.05, 0.4), 0.15, 12, 6), "PineWood", (3.7, 0.455, z))
            b.add(cushion((0.34, 0.03, 0.34), 0.3, 12, 6), "SofaFabric", (3.7, 0.49, z))
            for x in (3.53, 3.87):
                for dz in (-0.17, 0.17):
                    b.add(lathe([(0, 0, 0), (0.014, 0.014, 0), (0.02, 0.02, 0.43), (0, 0, 0.43)], 8), "PineWood",
                          (x, 0, z + dz))
            back = z - 0.18 if z < -1.6 else z + 0.18
            for x in (3.53, 3.87):
                self.cyl(b, "PineWood", (x, 0.43, back), 0.016, 0.52, 8)
            for y in (0.72, 0.9):
                b.add(cushion((0.38, 0.06, 0.03), 0.2, 10, 4), "PineWood", (3.7, y, back))
            for x in (3.62, 3.7, 3.78):
                self.cyl(b, "PineWood", (x, 0.48, back), 0.008, 0.4, 6)

        # The front burner lights when the candle's flame reaches it.
        self.part("StoveBurner", (5.62, 0.96, -1.62)).add(cylinder(0.09, 0.02, 20), "BurnerCold")
        self.part("StoveFireTrigger", (5.62, 1.08, -1.62), collider="box", size=[0.26, 0.22, 0.26], trigger=True)
        self.part("FireLight", (0, 0.07, 0), parent="StoveBurner", castShadows=False, active=False, light="point",
                  color=[0.5, 0.65, 1.0], intensity=0.8, range=2.5).add(cone(0.07, 0.12, 14), "GasFlame")
        # The candle the mosquito can carry to the stove.
        self.part("Candle", (3.7, 0.82, -1.6), carry=True, tag="Hold", collider="box", size=[0.07, 0.12, 0.07]).add(
            cylinder(0.03, 0.12, 12), "Wax")
        self.part("CandleFlame", (0, 0.09, 0), parent="Candle", tag="Fire", castShadows=False, collider="sphere",
                  radius=0.02, trigger=True).add(sphere(0.018, 10, 8), "CandleFlame")

        self.cyl(b, "KitchenLampShade", (4, HEIGHT - 0.05, -1.6), 0.22, 0.05)
        self.light("KitchenLight", (4, HEIGHT - 0.3, -1.6), (1.0, 0.85, 0.65), 1.4, 7)

    def bedroom(self):
        b = self.group("Bedroom")
        self.floor("BedroomFloor", (-4, 0, 1), (2, 0, 6), "BedroomFloor")
        self.rug(b, "BedRug", (-1.15, 0, 3.9), (-0.15, 0.012, 5.6), "BedroomFloor")

        # Bed, headboard to the north wall; she lies with her head on the pillow at the north end.
        self.block(b, "WalnutLight", (-2.8, 0.1, 3.9), (-1.2, 0.3, 5.95))
        for x in (-2.75, -1.25):
            self.block(b, "WalnutLight", (x - 0.04, 0, 3.92), (x + 0.04, 0.1, 4.0))
        # The mattress in its fitted sheet (one stuff: one draw less in the bedroom view), the top
        # sheet over it, her pillow, and one more against the headboard.
        b.add(cushion((1.48, 0.215, 1.93), 0.16, 20, 8), "Sheet", (-2.0, 0.4075, 4.915))
        b.add(drape(1.49, 1.93, 0.14, 0.035, 44, 0.35), "Sheet", (-2.0, 0.52, 4.915))
        b.add(pillow((0.9, 0.13, 0.43), 1, dent=0.25), "Pillow", (-2.0, 0.585, 5.565))
        b.add(pillow((0.84, 0.12, 0.42), 2), "Pillow", (-2.0, 0.72, 5.82), (-70, 0, 0))
        self.block(b, "WalnutLight", (-2.88, 0, 5.9), (-1.12, 1.05, 5.98))
        self.obstacle("Bed", (-2.8, 0, 3.9), (-1.2, 0.52, 5.95))
        self.obstacle("Headboard", (-2.88, 0, 5.9), (-1.12, 1.05, 5.98))

        # Nightstand with a bedside lamp, under the west window.
        self.block(b, "WalnutLight", (-3.5, 0, 5.3), (-2.95, 0.55, 5.85), "Nightstand")
        self.cyl(b, "WalnutLight", (-3.22, 0.55, 5.57), 0.06, 0.2, 10)
        b.add(cone(0.14, 0.2), "BedroomShade", (-3.22, 0.82, 5.57))
        self.light("BedsideLamp", (-3.2, 0.85, 5.5), (1.0, 0.7, 0.42), 0.9, 4)
        self.window(b, (-4, 1.55, 4.3), 1.2, 1.1, False, 1, sky="MoonSky")

        # Wardrobe on the west wall.
        self.block(b, "WalnutLight", (-3.95, 0, 1.3), (-3.35, 2.1, 3.1), "Wardrobe")
        self.block(b, "WardrobeSeam", (-3.36, 0.05, 2.19), (-3.34, 2.05, 2.21))
        for z in (2.1, 2.3):
            self.block(b, "FanMetal", (-3.34, 0.95, z - 0.01), (-3.31, 1.2, z + 0.01))

        # Desk with its lamp on the east wall, and a chair.
        lo, hi = (1.35, 0.72, 3.0), (1.95, 0.76, 4.3)
        self.block(b, "WalnutLight", lo, hi)
        self.legs(b, "WalnutLight", lo, hi, 0.04, 0.05)
        self.obstacle("Desk", (1.35, 0, 3.0), (1.95, 0.76, 4.3))
        self.cyl(b, "FanMetal", (1.75, 0.76, 4.05), 0.08, 0.02)
        self.block(b, "FanMetal", (1.74, 0.78, 4.04), (1.76, 1.15, 4.06))
        b.add(cone(0.11, 0.14), "BedroomShade", (1.7, 1.18, 3.95), (20, 0, 0))
        self.light("DeskLamp", (1.68, 1.1, 3.85), (1.0, 0.68, 0.38), 1.0, 4.5)
        self.block(b, "Laptop", (1.45, 0.76, 3.3), (1.8, 0.78, 3.65))
        lo, hi = (0.8, 0.44, 3.45), (1.2, 0.48, 3.85)
        self.block(b, "WalnutLight", lo, hi)
        self.legs(b, "WalnutLight", lo, hi, 0.03, 0.04)
        self.block(b, "WalnutLight", (0.8, 0.48, 3.45), (0.84, 0.95, 3.85))
        self.obstacle("DeskChair", (0.8, 0, 3.45), (1.2, 0.95, 3.85))

        # Television on a low cabinet at the south wall, facing the bed (screen and switch are the
        # game's own objects).
        self.block(b, "WalnutLight", (-2.7, 0, 1.05), (-1.3, 0.55, 1.5), "TvCabinet")
        self.block(b, "TvBlack", (-2.1, 0.55, 1.15), (-1.9, 0.62, 1.3))
        self.block(b, "TvBlack", (-2.5, 0.62, 1.2), (-1.5, 1.2, 1.27), "Tv")

        self.part("TvScreen", (-2.0, 0.91, 1.275), castShadows=False, active=False, light="point",
                  color=[0.45, 0.6, 0.85], intensity=0.7, range=3.5).add(plane(0.94, 0.52), "TvPicture",
                                                                         euler=(90, 0, 0))
        self.part("TvSwitch", (-1.42, 0.565, 1.42), tag="Switch", collider="box", size=[0.09, 0.05, 0.07]).add(
            box((0.07, 0.03, 0.05)), "TvButton")
        self.part("InteractionTarget#tv", (0, 0.035, 0), parent="TvSwitch", interaction=True)

        # The ceiling light's wall switch beside the door: a plate and its rocker.
        self.part("LightSwitch", (0.25, 1.25, 1.056)).add(box((0.09, 0.13, 0.012)), "Linen")
        self.part("Rocker", (0, 0, 0.01), parent="LightSwitch", euler=(-12, 0, 0)).add(box((0.04, 0.07, 0.015)),
                                                                                      "Rocker")
        self.part("InteractionTarget#light", (0, 0, 0.044), parent="LightSwitch", interaction=True)

        # The standing fan's head turns its blades while it runs.
        self.part("FanHead", (0.9, 1.15, 5.45), euler=(0, -120, 0))
        self.part("Motor", (0, 0, -0.06), parent="FanHead").add(sphere(0.08, 12, 8), "FanMetal")
        self.part("Cage", (0, 0, 0.05), parent="FanHead").add(cylinder(0.2, 0.06, 20), "FanCage", euler=(90, 0, 0))
        blades = self.part("Blades", (0, 0, 0.05), parent="FanHead")
        for i in range(3):
            turn = rotation((0, 0, 120 * i))
            blades.add(box((0.07, 0.17, 0.01)), "FanBlade", turn @ np.array([0, 0.09, 0]), (0, 0, 120 * i))
        self.part("FanSwitch", (0.93, 0.95, 5.45), collider="box", size=[0.06, 0.07, 0.07]).add(
            box((0.04, 0.05, 0.05)), "FanButton")
        self.part("InteractionTarget#fan", (0.02, 0, 0), parent="FanSwitch", interaction=True)

        # Ceiling light (it switches: not baked) and the standing fan's foot and pole.
        self.cyl(b, "BedroomShade", (-1, HEIGHT - 0.06, 3.5), 0.28, 0.06)
        self.light("BedroomCeilingLight", (-1, HEIGHT - 0.3, 3.5), (1.0, 0.82, 0.6), 1.4, 7, baked=False,
                   enabled=False)
        self.cyl(b, "FanMetal", (0.9, 0, 5.45), 0.18, 0.04)
        self.cyl(b, "FanMetal", (0.9, 0.04, 5.45), 0.02, 1.05, 8)
        self.obstacle("Fan", (0.7, 0, 5.25), (1.1, 1.4, 5.65))

    def bathroom(self):
        b = self.group("Bathroom")
        self.floor("BathroomFloor", (2, 0, 1), (6, 0, 6), "BathFloor")
        self.block(b, "BathTiles", (2.05, 0, 5.94), (4.6, 1.3, 5.95))
        self.block(b, "BathTiles", (5.94, 0, 1.05), (5.95, 2.1, 5.95))
        self.block(b, "BathTiles", (2.05, 0, 1.05), (5.95, 1.3, 1.06))
        self.block(b, "BathTiles", (2.05, 0, 2.45), (2.06, 1.3, 5.95))
        self.window(b, (2.7, 1.9, 6), 0.6, 0.5, True, -1)

        # Bathtub along the east wall (its tap and water are the game's own objects): a rounded tub,
        # its rim rolled over, its inside sloping down to the floor where she lies.
        for name, lo, hi in (("TubBottom", (5.2, 0, 1.1), (5.95, 0.12, 2.9)),
                             ("TubRimWest", (5.2, 0.12, 1.1), (5.28, 0.56, 2.9)),
                             ("TubRimEast", (5.87, 0.12, 1.1), (5.95, 0.56, 2.9)),
                             ("TubRimSouth", (5.28, 0.12, 1.1), (5.87, 0.56, 1.18)),
                             ("TubRimNorth", (5.28, 0.12, 2.82), (5.87, 0.56, 2.9))):
            self.obstacle(name, lo, hi)
        b.add(lathe([(0, 0, 0), (0.35, 0.875, 0), (0.372, 0.897, 0.08), (0.375, 0.9, 0.52), (0.365, 0.89, 0.56),
                     (0.335, 0.86, 0.565), (0.305, 0.83, 0.54), (0.298, 0.822, 0.45), (0.27, 0.79, 0.15),
                     (0.2, 0.7, 0.12), (0, 0, 0.12)], 28, 6), "Ceramic", (5.575, 0, 2.0))

        # Toilet and vanity with mirror along the north wall.
        # The toilet: a bowl on its foot, the seat and the lid raised against the tank.
        b.add(lathe([(0, 0, 0), (0.135, 0.175, 0), (0.13, 0.17, 0.16), (0.17, 0.22, 0.34), (0.18, 0.23, 0.38),
                     (0.15, 0.2, 0.385), (0.1, 0.14, 0.3), (0, 0, 0.26)], 20), "Ceramic", (2.45, 0, 5.52))
        b.add(lathe([(0.12, 0.17, 0), (0.185, 0.235, 0), (0.185, 0.235, 0.025), (0.12, 0.17, 0.025),
                     (0.12, 0.17, 0)], 20), "Rocker", (2.45, 0.385, 5.52))
        b.add(cushion((0.36, 0.03, 0.42), 0.3, 14, 4), "Rocker", (2.45, 0.62, 5.74), (-80, 0, 0))
        b.add(cushion((0.42, 0.36, 0.17), 0.25, 16, 8), "Ceramic", (2.45, 0.6, 5.85))
        b.add(cushion((0.44, 0.04, 0.19), 0.3, 16, 4), "Ceramic", (2.45, 0.795, 5.85))
        self.cyl(b, "Chrome", (2.45, 0.81, 5.85), 0.025, 0.012, 12)
        self.obstacle("Toilet", (2.25, 0, 5.3), (2.65, 0.8, 5.95))
        self.block(b, "Vanity", (3.2, 0, 5.5), (4.0, 0.82, 5.95), "Vanity")
        self.block(b, "Ceramic", (3.25, 0.82, 5.52), (3.95, 0.88, 5.93))
        # A round basin on the top, its spout reaching over from the back.
        b.add(lathe([(0, 0, 0), (0.08, 0.065, 0), (0.15, 0.12, 0.06), (0.16, 0.13, 0.12), (0.145, 0.118, 0.125),
                     (0.13, 0.105, 0.08), (0.05, 0.04, 0.035), (0, 0, 0.035)], 22), "Ceramic", (3.58, 0.88, 5.69))
        self.cyl(b, "Chrome", (3.58, 0.88, 5.86), 0.018, 0.19, 12)
        self.block(b, "Chrome", (3.566, 1.05, 5.74), (3.594, 1.07, 5.875))
        self.block(b, "Chrome", (3.54, 1.02, 5.85), (3.62, 1.04, 5.87))
        # The mirror in a chrome frame over the basin.
        b.add(card(0.62, 0.66), "Mirror", (3.6, 1.5, 5.935), (0, 180, 0))
        for lo, hi in (((3.27, 1.15, 5.925), (3.93, 1.17, 5.95)), ((3.27, 1.83, 5.925), (3.93, 1.85, 5.95)),
                       ((3.27, 1.17, 5.925), (3.29, 1.83, 5.95)), ((3.91, 1.17, 5.925), (3.93, 1.83, 5.95))):
            self.block(b, "Chrome", lo, hi)

        # Shower room: glass walls and the shower head (its door is the game's own object).
        self.block(b, "ShowerGlass", (4.58, 0, 4.3), (4.62, 2.1, 5.95), "ShowerGlassWest")
        self.block(b, "ShowerGlass", (4.6, 0, 4.28), (4.85, 2.1, 4.32), "ShowerGlassFront")
        self.block(b, "ShowerGlass", (5.65, 0, 4.28), (5.95, 2.1, 4.32), "ShowerGlassFrontEast")
        self.block(b, "Chrome", (4.57, 2.1, 4.27), (5.95, 2.14, 4.33))
        self.block(b, "Chrome", (4.57, 2.1, 4.3), (4.63, 2.14, 5.95))
        self.block(b, "ShowerTray", (4.63, 0, 4.33), (5.94, 0.008, 5.94))
        self.block(b, "Chrome", (5.88, 1.0, 5.13), (5.94, 2.15, 5.17))
        b.add(cylinder(0.1, 0.03, 16), "Chrome", (5.8, 2.12, 5.15))

        # The tub's water (it drains), its tap, the shampoo bottle and the soap.
        self.part("BathWater", (5.575, 0.42, 2.0), castShadows=False).add(box((0.59, 0.01, 1.64)), "Water")
        # A mixer on the tub's south end: its round body, and the spout reaching north over the water.
        tap = self.part("BathtubTap", (5.575, 0.68, 1.2), tag="Switch", collider="box", size=[0.14, 0.12, 0.16])
        tap.add(lathe([(0, 0, -0.1), (0.03, 0.03, -0.1), (0.032, 0.032, 0.02), (0.024, 0.024, 0.035), (0, 0, 0.035)],
                      14), "Chrome", (0, 0.0, -0.03))
        tap.add(lathe([(0, 0, 0), (0.014, 0.014, 0), (0.011, 0.011, 0.1), (0.008, 0.008, 0.11), (0, 0, 0.11)], 10),
                "Chrome", (0, 0.0, -0.02), (90, 0, 0))
        self.part("Handle#tap", (0, 0.045, -0.03), parent="BathtubTap").add(cylinder(0.035, 0.03, 12), "TapHandle")
        shampoo_bottle(self.part("ShampooBottle", (3.35, 0.98, 5.7), carry=True, tag="Hold", collider="box",
                                 size=[0.08, 0.2, 0.08]))
        self.part("Soap", (3.8, 0.9, 5.7), carry=True, tag="Hold", collider="box", size=[0.09, 0.03, 0.06]).add(
            box((0.09, 0.03, 0.06)), "Soap")

        # Her shirt and shorts, folded on the floor: the level that wants them shows them.
        shirt = self.part("HerShirt", (3.0, 0.018, 2.2), euler=(0, 12, 0), carry=True, tag="Hold",
                          collider="box", size=[0.22, 0.034, 0.16], active=False)
        shirt.add(cushion((0.22, 0.026, 0.16)), "ShirtCotton")
        # The sleeves folded in over the back, then the collar and the buttons of the front.
        shirt.add(cushion((0.2, 0.01, 0.11), 0.3), "ShirtCotton", (0, 0.014, -0.012))
        shirt.add(cushion((0.07, 0.012, 0.03), 0.4), "ShirtCotton", (-0.03, 0.02, 0.058), (0, 25, 0))
        shirt.add(cushion((0.07, 0.012, 0.03), 0.4), "ShirtCotton", (0.03, 0.02, 0.058), (0, -25, 0))
        for k in range(3):
            shirt.add(cylinder(0.006, 0.004, 8), "ShirtButton", (0, 0.0205, 0.03 - 0.04 * k))
        shorts = self.part("HerShorts", (3.4, 0.018, 4.6), euler=(0, -20, 0), carry=True, tag="Hold",
                           collider="box", size=[0.2, 0.034, 0.17], active=False)
        shorts.add(cushion((0.2, 0.026, 0.09)), "ShortsDenim", (0, 0, -0.035))
        # The two legs part a little below the seat.
        shorts.add(cushion((0.098, 0.024, 0.1)), "ShortsDenim", (-0.051, 0, 0.035), (0, -5, 0))
        shorts.add(cushion((0.098, 0.024, 0.1)), "ShortsDenim", (0.051, 0, 0.035), (0, 5, 0))
        shorts.add(cushion((0.205, 0.03, 0.03), 0.3), "Waistband", (0, 0.003, -0.07))

        # The shower room's glass door on its hinge, the switch beside it, and the falling water.
        self.part("ShowerDoor", (4.85, 0, 4.3))
        self.part("DoorLeaf", (0.4, 1.02, 0), parent="ShowerDoor", collider="box", size=[0.8, 2.0, 0.05],
                  nav="door").add(box((0.8, 2.0, 0.03)), "ShowerGlass")
        self.part("Handle#door", (0.32, 0, -0.03), parent="DoorLeaf").add(box((0.02, 0.3, 0.05)), "Chrome")
        self.part("ShowerDoorSwitch", (5.17, 1.02, 4.26))
        self.part("InteractionTarget#door", (0, 0, -0.02), parent="ShowerDoorSwitch", interaction=True)
        self.part("ShowerEffect", (5.8, 2.1, 5.15), active=False)
        for i in range(5):
            a = math.radians(72 * i)
            self.part(f"Stream#{i}", (0.06 * math.cos(a) - 0.08, -1.03, 0.06 * math.sin(a)), parent="ShowerEffect",
                      castShadows=False).add(cylinder(0.006, 2.05, 6), "ShowerWater")

        # Presence volumes for the later levels; those that watch something for a main task rest until
        # its level switches them on.
        self.areas.append(("BathRoomArea", (2.05, 0, 1.05), (5.95, 2.6, 5.95), True))
        self.areas.append(("ShowerArea", (4.65, 0, 4.35), (5.9, 2.0, 5.9), True))
        self.areas.append(("BathtubWaterArea", (5.28, 0.12, 1.18), (5.87, 0.5, 2.82), False))
        self.areas.append(("BesideTheTubArea", (4.45, 0, 1.6), (5.25, 1.8, 2.4), True))
        for garment in ("Shirt", "Shorts"):
            self.areas.append((f"{garment}InWaterArea", (5.28, 0.12, 1.18), (5.87, 0.5, 2.82), True))

        # The moon's glow on her in the tub (the ceiling light is off while she bathes in level 4).
        self.light("TubGlow", (5.2, 1.3, 2.0), (0.80, 0.85, 1.0), 2.0, 1.7, glow=True)
        self.cyl(b, "BathLampShade", (3.6, HEIGHT - 0.05, 3.2), 0.2, 0.05)
        # Levels switch it off and on: not baked.
        self.light("BathRoomLight", (3.6, HEIGHT - 0.3, 3.2), (1.0, 0.9, 0.78), 1.5, 7, baked=False)

    def route_markers(self):
        m = self.markers
        m.append(("sleepPath", (-0.85, 0, 4.75), 0))  # beside her bed; she lies down from here
        m.append(("toOpenShowerDoorPath", (5.2, 0, 3.7), 0))
        m.append(("toOpenFanPath", (1.5, 0, 5.4), 0))
        m.append(("toOpenLightPath", (0.25, 0, 1.5), 0))  # at the light's wall switch
        m.append(("toCloseTVPath", (-1.45, 0, 1.95), 0))  # in front of the television's switch
        m.append(("toBathPath", (4.85, 0, 2.0), 0))  # beside the bathtub; she climbs in from here
        m.append(("toShowerPath", (5.3, 0, 5.15), 0))  # under the shower head
        # Mosquito starts: a metre from the bed facing her, and in the bathroom.
        m.append(("bedroomSpawn", (0.25, 0.7, 4.4), 288))
        m.append(("bathRoomSpawn", (3.4, 1.5, 3.0), 0))
        m.append(("livingRoomSpawn", (-0.8, 0, -0.4), 0))  # a free spot (her start in tests and views)


# ---- Blender scene, bake, export ------------------------------------------------------------------
def build_scene(home):
    bu.reset_scene()
    # The dim night everywhere: the renderer's ambient for what the lightmap does not cover.
    root = bu.empty("Home", extras={"ambient": [0.22, 0.21, 0.26]})
    drawn = []
    holders = {}
    for g in home.groups:
        if g.parent and g.parent not in holders:
            holders[g.parent] = bu.empty(g.parent, parent=root)
        obj = g.build(holders[g.parent] if g.parent else root)
        if obj is not None:
            drawn.append(obj)
    objects = {"Home": root}
    for part in home.parts:
        parent = objects[part.parent]
        obj = part.group.build(parent) if part.group.faces else bu.empty(part.name, parent=parent)
        for key, value in part.extras.items():
            obj[key] = value
        objects[part.name] = obj
    floors = bu.empty("Floors", parent=root)
    for name, lo, hi, stuff_name in home.floors:
        size = np.asarray(hi) - np.asarray(lo)
        centre = (np.asarray(lo) + np.asarray(hi)) / 2
        g = Group(name, cast_shadows=False)
        # The planks run along the floor's longer side in every piece, as over the whole floor.
        metres = STUFF[stuff_name]["metres"]
        along_z = size[2] > size[0] * 1.2
        for (x0, z0), (x1, z1) in floor_pieces((lo[0], lo[2]), (hi[0], hi[2]), home.floor_holes.get(name, [])):
            verts, faces, smooth = plane(x1 - x0, z1 - z0)
            at = np.array([(x0 + x1) / 2 - centre[0], 0, (z0 + z1) / 2 - centre[2]])
            corners = [verts[i] + at for i in faces[0]]
            uvs = [[((q[2], q[0]) if along_z else (q[0], q[2])) for q in corners]]
            g.add((verts, faces, smooth, [[(u / metres, v / metres) for u, v in face] for face in uvs]), stuff_name, at)
        obj = g.build(floors)
        obj.location = tuple(bu.to_blender((centre[0], 0, centre[2])))
        obj["collider"] = "box"
        obj["center"] = [0.0, -0.05, 0.0]
        obj["size"] = [float(size[0]), 0.1, float(size[2])]
        obj["nav"] = "walkable"
        drawn.append(obj)
    return root, drawn, [objects[p.name] for p in home.parts]


def floor_pieces(lo, hi, holes):
    """The rectangle lo..hi (x, z) less the holes in it, as rectangles: each hole cuts what it lies in
    into the strips before and after it along x and the pieces beside it along z."""
    pieces = [(lo, hi)]
    for (hx0, hz0), (hx1, hz1) in holes:
        cut = []
        for (x0, z0), (x1, z1) in pieces:
            if hx1 <= x0 or hx0 >= x1 or hz1 <= z0 or hz0 >= z1:
                cut.append(((x0, z0), (x1, z1)))
                continue
            ax0, ax1, az0, az1 = max(x0, hx0), min(x1, hx1), max(z0, hz0), min(z1, hz1)
            for piece in (((x0, z0), (ax0, z1)), ((ax1, z0), (x1, z1)), ((ax0, z0), (ax1, az0)), ((ax0, az1), (ax1, z1))):
                (px0, pz0), (px1, pz1) = piece
                if px1 - px0 > 1e-6 and pz1 - pz0 > 1e-6:
                    cut.append(piece)
        pieces = cut
    return pieces


def add_bake_lights(home):
    """The lamps that stay on, a cool glow at each window and the night sky as the world."""
    world = bpy.data.worlds.new("Night")
    bpy.context.scene.world = world
    world.use_nodes = True
    world.node_tree.nodes["Background"].inputs["Color"].default_value = (0.17, 0.23, 0.36, 1)
    world.node_tree.nodes["Background"].inputs["Strength"].default_value = 1.6
    for name, at, extras, _ in home.lights:
        if extras.get("light") != "point" or not extras.get("baked") or name in home.glows:
            continue
        data = bpy.data.lights.new(name, "POINT")
        data.color = extras["color"]
        data.energy = 75.0 * extras["intensity"]
        data.shadow_soft_size = 0.12
        lamp = bpy.data.objects.new(name, data)
        bpy.context.scene.collection.objects.link(lamp)
        lamp.location = tuple(bu.to_blender(at))
    for i, (centre, width, height, inward, across) in enumerate(home.moon_windows):
        data = bpy.data.lights.new(f"MoonWindow{i}", "AREA")
        data.shape = "RECTANGLE"
        data.size = width
        data.size_y = height
        data.color = (0.48, 0.56, 0.77)
        data.energy = 900.0 * width * height
        lamp = bpy.data.objects.new(f"MoonWindow{i}", data)
        bpy.context.scene.collection.objects.link(lamp)
        lamp.location = tuple(bu.to_blender(centre))
        # An area light shines along its local -Z: point it into the room and a little down.
        direction = bu.to_blender(np.asarray(inward, dtype=float) + (0, -0.9, 0))
        lamp.rotation_mode = "QUATERNION"
        lamp.rotation_quaternion = _look_along(direction, bu.to_blender(across))
    return world


def _look_along(direction, across):
    from mathutils import Vector
    d = Vector(tuple(direction)).normalized()
    # -Z along d, X along `across`.
    z = -d
    x = Vector(tuple(across)).normalized()
    y = z.cross(x).normalized()
    x = y.cross(z).normalized()
    from mathutils import Matrix
    return Matrix((x, y, z)).transposed().to_quaternion()


def bake_lightmap(drawn, path):
    scene = bpy.context.scene
    image = bpy.data.images.new("Lightmap", LIGHTMAP_SIZE, LIGHTMAP_SIZE, alpha=True, float_buffer=True)
    # The night sky comes in from above as if there were no ceiling: a soft fill everywhere, darker in
    # corners and under furniture. The ceiling itself still takes its light.
    for obj in drawn:
        if obj.name.endswith("Ceiling"):
            obj.visible_diffuse = False
            obj.visible_glossy = False
            obj.visible_transmission = False
            obj.visible_shadow = False
    # Second UV set, islands from every drawn object packed together in one atlas.
    for obj in drawn:
        uv = obj.data.uv_layers.new(name="Lightmap")
        obj.data.uv_layers.active = uv
    bpy.ops.object.select_all(action="DESELECT")
    for obj in drawn:
        obj.select_set(True)
    bpy.context.view_layer.objects.active = drawn[0]
    bpy.ops.object.mode_set(mode="EDIT")
    bpy.ops.mesh.select_all(action="SELECT")
    bpy.ops.uv.smart_project(angle_limit=math.radians(72), island_margin=3.0 / LIGHTMAP_SIZE,
                             area_weight=0.0, correct_aspect=True, scale_to_bounds=False)
    # One texel size everywhere, then packed tight.
    bpy.ops.uv.average_islands_scale()
    bpy.ops.uv.pack_islands(rotate=True, margin=3.0 / LIGHTMAP_SIZE)
    bpy.ops.object.mode_set(mode="OBJECT")

    # Every material bakes into the one image (its image node active, linked to nothing).
    for m in {slot.material for obj in drawn for slot in obj.material_slots}:
        node = m.node_tree.nodes.new("ShaderNodeTexImage")
        node.image = image
        node.name = "LightmapTarget"
        m.node_tree.nodes.active = node
    # Lamp shades glow but let their lamp's light through (the bulbs sit inside them).
    see_through = []
    for m in {slot.material for obj in drawn for slot in obj.material_slots}:
        if STUFF.get(m.name, {}).get("emission") is None or m.name in SELF_LIT:
            continue
        nodes, links = m.node_tree.nodes, m.node_tree.links
        output = nodes["Material Output"]
        surface = output.inputs["Surface"].links[0].from_socket
        mix = nodes.new("ShaderNodeMixShader")
        ray = nodes.new("ShaderNodeLightPath")
        clear = nodes.new("ShaderNodeBsdfTransparent")
        links.new(ray.outputs["Is Shadow Ray"], mix.inputs[0])
        links.new(surface, mix.inputs[1])
        links.new(clear.outputs[0], mix.inputs[2])
        links.new(mix.outputs[0], output.inputs["Surface"])
        see_through.append((m, surface, (mix, ray, clear)))
    # The pictures that light themselves (sky, mirror) shed nothing into the bake.
    self_lit = [m for m in {slot.material for obj in drawn for slot in obj.material_slots} if m.name in SELF_LIT]
    for m in self_lit:
        m.node_tree.nodes["Principled BSDF"].inputs["Emission Strength"].default_value = 0.0
    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = BAKE_SAMPLES
    scene.cycles.seed = 7
    scene.cycles.max_bounces = 3
    scene.cycles.diffuse_bounces = 2
    scene.cycles.use_denoising = False
    # Bounced light clamped: no bright specks from the few paths that find a lamp.
    scene.cycles.sample_clamp_indirect = 0.4
    scene.cycles.sample_clamp_direct = 4.0
    scene.render.bake.margin = 3
    scene.render.bake.use_pass_color = False
    scene.render.bake.use_pass_direct = True
    scene.render.bake.use_pass_indirect = True
    bpy.ops.object.bake(type="DIFFUSE", pass_filter={"DIRECT", "INDIRECT"}, margin=3, use_clear=True)

    for m in self_lit:
        m.node_tree.nodes["Principled BSDF"].inputs["Emission Strength"].default_value = 1.0
    for m, surface, added in see_through:
        for node in added:
            m.node_tree.nodes.remove(node)
        m.node_tree.links.new(surface, m.node_tree.nodes["Material Output"].inputs["Surface"])
    pixels = np.array(image.pixels[:], dtype=np.float64).reshape(LIGHTMAP_SIZE, LIGHTMAP_SIZE, 4)
    light = soften(pixels[..., :3], pixels[..., 3] > 0.5)
    for m in {slot.material for obj in drawn for slot in obj.material_slots}:
        m.node_tree.nodes.remove(m.node_tree.nodes["LightmapTarget"])
    # Stored as the square root of light / scale: more of the 8 bits go to the dark night.
    encoded = np.sqrt(np.clip(light / LIGHTMAP_SCALE, 0, 1))
    write_png(path, np.round(encoded[::-1] * 255).astype(np.uint8))
    for obj in drawn:
        obj.data.uv_layers.active = obj.data.uv_layers["UVMap"]
        obj.data.uv_layers["UVMap"].active_render = True


def soften(rgb, covered):
    """A small blur over the baked texels only (the sampling noise goes, the islands keep their edges)."""
    weights = {0: 4.0, 1: 2.0, 2: 1.0}
    total = np.zeros_like(rgb)
    count = np.zeros(covered.shape)
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            w = weights[abs(dx) + abs(dy)]
            mask = np.roll(np.roll(covered, dy, 0), dx, 1) * w
            total += np.roll(np.roll(rgb, dy, 0), dx, 1) * mask[..., None]
            count += mask
    return np.where(covered[..., None], total / np.maximum(count, 1e-9)[..., None], rgb)


def write_png(path, rgb):
    """A plain 8-bit RGB PNG, rows top first (zlib at a fixed level: the same bytes every run)."""
    import struct
    import zlib
    h, w, _ = rgb.shape
    raw = b"".join(b"\0" + rgb[y].tobytes() for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def add_layout_nodes(g, home, lightmap_png):
    """The colliders, markers, areas and lamps as named nodes with extras; the lightmap as a texture."""
    # The parts' places (in their parents' space, the game's axes) and their names without the
    # "#..." that keeps Blender's names apart.
    for part in home.parts:
        node = g.json["nodes"][g.node_index(part.name)]
        if any(abs(v) > 1e-9 for v in part.at):
            node["translation"] = [round(float(v), 6) for v in glb.mirror(part.at)]
        if part.euler:
            node["rotation"] = [round(float(v), 7) for v in glb.mirror_quat(glb.quat_euler(part.euler))]
        node["name"] = part.name.split("#")[0]
    # Blender keeps true and false as 1 and 0.
    for node in g.json["nodes"]:
        extras = node.get("extras", {})
        for key in ("castShadows", "trigger", "marker", "baked", "enabled", "interaction", "active", "carry"):
            if key in extras:
                extras[key] = bool(extras[key])
    colliders = g.add_node("Colliders", "Home")
    for name, lo, hi, nav in home.colliders:
        lo, hi = np.asarray(lo), np.asarray(hi)
        size = [round(float(v), 6) for v in hi - lo]
        extras = {"collider": "box", "size": size}
        if nav:
            extras["nav"] = nav
        g.add_node(name, colliders, translation=tuple((lo + hi) / 2), extras=extras)
    for name, lo, hi, watches in home.areas:
        lo, hi = np.asarray(lo), np.asarray(hi)
        size = [round(float(v), 6) for v in hi - lo]
        extras = {"collider": "box", "size": size, "trigger": True}
        if watches:
            extras.update({"watch": True, "active": False})
        g.add_node(name, "Home", translation=tuple((lo + hi) / 2), extras=extras)
    # The rooms as the renderer sees them, and the openings it sees from one into another through.
    rooms = g.add_node("Rooms", "Home")
    for key, boxes in (("room", home.rooms), ("doorway", home.doorways)):
        for name, lo, hi in boxes:
            lo, hi = np.asarray(lo, dtype=float), np.asarray(hi, dtype=float)
            g.add_node(name, rooms, translation=tuple((lo + hi) / 2),
                       extras={key: True, "size": [round(float(v), 6) for v in hi - lo]})
    markers = g.add_node("Markers", "Home")
    for name, at, turn in home.markers:
        g.add_node(name, markers, translation=at, rotation=glb.quat_euler((0, turn, 0)) if turn else None,
                   extras={"marker": True})
    for name, at, extras, euler in home.lights:
        g.add_node(name, "Home", translation=at, rotation=glb.quat_euler(euler) if euler else None,
                   extras=extras)

    if lightmap_png:
        with open(lightmap_png, "rb") as f:
            png = f.read()
        while len(g.bin) % 4:
            g.bin.append(0)
        offset = len(g.bin)
        g.bin += png
        views = g.json.setdefault("bufferViews", [])
        views.append({"buffer": 0, "byteOffset": offset, "byteLength": len(png)})
        images = g.json.setdefault("images", [])
        images.append({"name": "Lightmap", "mimeType": "image/png", "bufferView": len(views) - 1})
        samplers = g.json.setdefault("samplers", [])
        samplers.append({"magFilter": 9729, "minFilter": 9729, "wrapS": 33071, "wrapT": 33071})
        textures = g.json.setdefault("textures", [])
        textures.append({"source": len(images) - 1, "sampler": len(samplers) - 1})
        lightmap = len(textures) - 1
        for node in g.json["nodes"]:
            if "mesh" in node and all("TEXCOORD_1" in p["attributes"] for p in g.json["meshes"][node["mesh"]]["primitives"]):
                node.setdefault("extras", {})["lightmap"] = lightmap
        g.json.setdefault("extras", {})["lightmapScale"] = LIGHTMAP_SCALE


def main():
    out = os.environ.get("NB_MODELS", os.path.join(os.path.dirname(__file__), "..", "content", "models"))
    path = os.path.abspath(os.path.join(out, "home.glb"))
    home = Home()
    home.build()
    _, drawn, moving = build_scene(home)
    lightmap_png = None
    if os.environ.get("NB_NO_BAKE") != "1":
        add_bake_lights(home)
        lightmap_png = os.path.join(tempfile.mkdtemp(prefix="home-bake-"), "lightmap.png")
        # The parts that move or come and go cast no baked shadow.
        for obj in moving:
            obj.hide_render = True
        bake_lightmap(drawn, lightmap_png)
        for obj in moving:
            obj.hide_render = False
    bu.export_glb(path)
    g = glb.Glb(path)
    add_layout_nodes(g, home, lightmap_png)
    g.save(path)
    print("wrote", path)


if __name__ == "__main__":
    main()
