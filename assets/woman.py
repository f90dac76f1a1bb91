"""Her model: content/models/woman.glb.

The skeleton is the game's: bones with no rest turn, offsets as below, named as the game finds
them. The body is modelled with the arms and legs spread a little (so weights do not leak from
the arms into the hips), made one smooth surface by a voxel remesh, weighted to the bones by
distance, and brought back to the rest pose by those weights. Garments are cut from the same
surface and lifted off it, or lofted around it (skirt, towel), and take the weights of the skin
under them. The face is a patch in front of the head on which the game draws her face frames.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bpy  # noqa: E402
import numpy as np  # noqa: E402

import blender_util as bu  # noqa: E402
import glb  # noqa: E402
import woman_clips  # noqa: E402

BONES = [
    ("Pelvis", None, (0, 0.92, 0)),
    ("Spine", "Pelvis", (0, 0.09, 0)),
    ("Chest", "Spine", (0, 0.17, 0)),
    ("Neck", "Chest", (0, 0.22, 0)),
    ("Head", "Neck", (0, 0.07, 0)),
    ("LeftUpperArm", "Chest", (-0.175, 0.18, 0)),
    ("LeftLowerArm", "LeftUpperArm", (0, -0.27, 0)),
    ("LeftHand", "LeftLowerArm", (0, -0.24, 0)),
    ("RightUpperArm", "Chest", (0.175, 0.18, 0)),
    ("RightLowerArm", "RightUpperArm", (0, -0.27, 0)),
    ("RightHand", "RightLowerArm", (0, -0.24, 0)),
    ("LeftUpperLeg", "Pelvis", (-0.09, -0.06, 0)),
    ("LeftLowerLeg", "LeftUpperLeg", (0, -0.41, 0)),
    ("LeftFoot", "LeftLowerLeg", (0, -0.38, 0)),
    ("RightUpperLeg", "Pelvis", (0.09, -0.06, 0)),
    ("RightLowerLeg", "RightUpperLeg", (0, -0.41, 0)),
    ("RightFoot", "RightLowerLeg", (0, -0.38, 0)),
]
NAMES = [b[0] for b in BONES]
PARENT = {b[0]: b[1] for b in BONES}
CHILDREN = {n: [b[0] for b in BONES if b[1] == n] for n in NAMES}

# The modelling pose: arms out, legs a little apart.
SPREAD = {"LeftUpperArm": (0, 0, -28), "RightUpperArm": (0, 0, 28), "LeftUpperLeg": (0, 0, -5),
          "RightUpperLeg": (0, 0, 5)}

HEAD_CENTER = np.array([0, 0.1, 0.008])
HEAD_RADII = np.array([0.108, 0.124, 0.114])


def head_shape(d):
    """Unit directions to points on her head: an egg narrowing to a soft, small chin."""
    d = np.asarray(d, dtype=np.float64)
    low = np.clip(-d[..., 1] - 0.15, 0, 1)
    taper = 1 - 0.22 * low * np.abs(d[..., 0]) - 0.06 * low
    out = d * HEAD_RADII
    out[..., 0] *= taper
    out[..., 2] *= 1 - 0.05 * low
    return out

SKIN = (0.949, 0.788, 0.690)  # #F2C9B0
HAIR = (0.2, 0.12, 0.1)  # a dark chestnut: black would read as a hole at night


# ---- skeleton maths --------------------------------------------------------------------------
def quat_matrix(q):
    x, y, z, w = q
    return np.array([[1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)],
                     [2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)],
                     [2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)]])


def bone_matrices(euler):
    """World 4x4 matrices of every bone for local Euler turns (degrees) per bone."""
    out = {}
    for name, parent, offset in BONES:
        local = np.eye(4)
        local[:3, :3] = quat_matrix(glb.quat_euler(euler.get(name, (0, 0, 0))))
        local[:3, 3] = offset
        out[name] = (out[parent] if parent else np.eye(4)) @ local
    return out


REST = bone_matrices({})
POSED = bone_matrices(SPREAD)


def to_world(name, points, mats=POSED):
    p = np.asarray(points, dtype=np.float64).reshape(-1, 3)
    m = mats[name]
    return p @ m[:3, :3].T + m[:3, 3]


def skin_to_rest(verts, weights):
    """Linear blend from the modelling pose to the rest pose. weights: (n, bones)."""
    out = np.zeros_like(verts)
    h = np.concatenate([verts, np.ones((len(verts), 1))], axis=1)
    for i, name in enumerate(NAMES):
        w = weights[:, i]
        if not np.any(w > 0):
            continue
        m = REST[name] @ np.linalg.inv(POSED[name])
        out += w[:, None] * (h @ m.T)[:, :3]
    return out


# ---- weights ---------------------------------------------------------------------------------
def segments():
    """Line pieces standing for each bone in the modelling pose."""
    segs = {}
    for name in NAMES:
        start = to_world(name, [(0, 0, 0)])[0]
        if name == "Head":
            ends = [to_world(name, [(0, 0.2, 0)])[0]]
        elif name.endswith("Hand"):
            ends = [to_world(name, [(0, -0.13, 0.01)])[0]]
        elif name.endswith("Foot"):
            ends = [to_world(name, [(0, -0.06, 0.15)])[0]]
        elif name == "Chest":
            ends = [to_world("Neck", [(0, 0, 0)])[0]]
        else:
            ends = [to_world(CHILDREN[name][0], [(0, 0, 0)])[0]]
        pieces = [(start, e) for e in ends]
        if name == "Pelvis":
            pieces = [(to_world(name, [(0, -0.09, 0)])[0], ends[0]),
                      (to_world(name, [(-0.1, -0.02, 0)])[0], to_world(name, [(0.1, -0.02, 0)])[0])]
        if name == "Chest":
            pieces.append((to_world(name, [(-0.12, 0.17, 0)])[0], to_world(name, [(0.12, 0.17, 0)])[0]))
        if name.endswith("UpperLeg"):
            pieces = [(to_world(name, [(0, -0.04, 0)])[0], ends[0])]
        segs[name] = pieces
    return segs


def distance_to_segment(p, a, b):
    ab = b - a
    t = np.clip(((p - a) @ ab) / max(ab @ ab, 1e-12), 0, 1)
    return np.linalg.norm(p - (a + t[:, None] * ab), axis=1)


def bone_weights(verts, only=None):
    """Four weights per vertex from the distance to the bones, kept to the nearest bone's neighbours."""
    segs = segments()
    d = np.stack([np.min([distance_to_segment(verts, a, b) for a, b in segs[n]], axis=0) for n in NAMES], axis=1)
    if only is not None:
        mask = np.array([n in only for n in NAMES])
        d[:, ~mask] = 1e9
    nearest = np.argmin(d, axis=1)
    allowed = np.zeros_like(d, dtype=bool)
    for i, name in enumerate(NAMES):
        near = [name] + CHILDREN[name] + ([PARENT[name]] if PARENT[name] else [])
        cols = [NAMES.index(n) for n in near]
        rows = nearest == i
        for c in cols:
            allowed[rows, c] = True
    soft = np.array([0.045 if n in ("Pelvis", "Spine", "Chest") else 0.025 for n in NAMES])
    dmin = d[np.arange(len(d)), nearest][:, None]
    w = np.where(allowed, np.exp(-(d - dmin) / soft[None, :]), 0)
    # Four at most, the rest dropped, then normalised.
    order = np.argsort(-w, axis=1)
    keep = np.zeros_like(w, dtype=bool)
    np.put_along_axis(keep, order[:, :4], True, axis=1)
    w = np.where(keep & (w > 0.01), w, 0)
    return w / w.sum(axis=1, keepdims=True)


# ---- body shape ------------------------------------------------------------------------------
def capsule_chain(bone, points, radii, sides=20):
    """A tapered tube with rounded ends along bone-local points."""
    world = to_world(bone, points)
    parts = [bu.tube(world, radii, sides)[:2]]
    for p, r in ((world[0], radii[0]), (world[-1], radii[-1])):
        parts.append(bu.ellipsoid(p, (r, r, r), sides, sides // 2))
    return parts


def blob(bone, center, radii, turn=(0, 0, 0), segments=24, rings=16):
    v, f = bu.ellipsoid((0, 0, 0), radii, segments, rings)
    v = v @ quat_matrix(glb.quat_euler(turn)).T + np.asarray(center)
    return to_world(bone, v), f


TORSO = [  # height, half width, half depth, forward shift
    (0.745, 0.04, 0.035, 0.0), (0.765, 0.085, 0.065, 0.0), (0.79, 0.118, 0.082, 0.0), (0.84, 0.145, 0.097, -0.004), (0.89, 0.150, 0.098, -0.004),
    (0.94, 0.139, 0.092, 0.0), (0.99, 0.121, 0.083, 0.002), (1.04, 0.106, 0.077, 0.002),
    (1.09, 0.108, 0.079, 0.0), (1.15, 0.118, 0.085, -0.002), (1.21, 0.126, 0.089, -0.004),
    (1.27, 0.13, 0.088, -0.006), (1.32, 0.136, 0.08, -0.008), (1.36, 0.125, 0.066, -0.01),
    (1.39, 0.09, 0.055, -0.008), (1.41, 0.05, 0.046, -0.004),
]


def torso_loft(sides=32):
    """Rounded (superellipse) sections stacked up the torso."""
    verts, faces = [], []
    for y, w, d, z in TORSO:
        for i in range(sides):
            a = 2 * math.pi * i / sides
            c, s_ = math.cos(a), math.sin(a)
            k = 2.4
            sx = math.copysign(abs(s_) ** (2 / k), s_)
            cz = math.copysign(abs(c) ** (2 / k), c)
            verts.append((w * sx, y, z + d * cz))
    n = len(TORSO)
    for j in range(n - 1):
        for i in range(sides):
            i2 = (i + 1) % sides
            faces.append((j * sides + i, j * sides + i2, (j + 1) * sides + i2, (j + 1) * sides + i))
    faces.append(tuple(reversed(range(sides))))
    faces.append(tuple((n - 1) * sides + i for i in range(sides)))
    return np.asarray(verts), faces


def body_parts():
    parts = []
    # The torso as one loft of soft rounded sections, then the bottom, the bust and the shoulders on it.
    parts.append(torso_loft())
    parts += [blob("Pelvis", (-0.058, -0.075, -0.042), (0.07, 0.075, 0.062)),
              blob("Pelvis", (0.058, -0.075, -0.042), (0.07, 0.075, 0.062)),
              blob("Chest", (-0.056, 0.09, 0.05), (0.054, 0.05, 0.045), (-10, -12, 0)),
              blob("Chest", (0.056, 0.09, 0.05), (0.054, 0.05, 0.045), (-10, 12, 0)),
              blob("Chest", (-0.135, 0.168, -0.004), (0.055, 0.04, 0.046)),
              blob("Chest", (0.135, 0.168, -0.004), (0.055, 0.04, 0.046))]
    parts += capsule_chain("Neck", [(0, -0.05, -0.004), (0, 0.04, 0.0), (0, 0.11, 0.004)], [0.046, 0.04, 0.04])
    hv, hf = bu.ellipsoid((0, 0, 0), (1, 1, 1), 32, 20)
    parts.append((to_world("Head", head_shape(hv) + HEAD_CENTER), hf))
    for side in ("Left", "Right"):
        s = -1 if side == "Left" else 1
        parts += capsule_chain(side + "UpperArm", [(0, 0, 0), (0, -0.06, 0), (0, -0.27, 0)], [0.045, 0.043, 0.034])
        parts.append(blob(side + "UpperArm", (0, -0.035, 0), (0.05, 0.065, 0.05)))
        parts += capsule_chain(side + "LowerArm", [(0, 0, 0), (0, -0.08, 0.002), (0, -0.235, 0)],
                               [0.033, 0.032, 0.022])
        # Hand: palm toward the thigh, the thumb forward and apart; the fingers are added after the
        # remesh (finger_parts), which would melt them into one paddle.
        parts.append(blob(side + "Hand", (0, -0.045, 0.004), (0.014, 0.042, 0.032), segments=16, rings=12))
        parts += capsule_chain(side + "Hand", [(-s * 0.006, -0.03, 0.028), (-s * 0.009, -0.05, 0.042),
                                               (-s * 0.011, -0.066, 0.048)], [0.0085, 0.0072, 0.006], sides=10)
        parts += capsule_chain(side + "UpperLeg", [(0, 0.02, 0), (0, -0.1, -0.004), (0, -0.41, 0.004)],
                               [0.082, 0.075, 0.047])
        parts.append(blob(side + "UpperLeg", (-s * 0.012, -0.12, 0.0), (0.065, 0.11, 0.07)))
        parts += capsule_chain(side + "LowerLeg", [(0, 0, 0.004), (0, -0.12, -0.006), (0, -0.36, 0)],
                               [0.046, 0.046, 0.033])
        parts.append(blob(side + "LowerLeg", (0, -0.115, -0.014), (0.046, 0.1, 0.046)))
        parts.append(blob(side + "LowerLeg", (0, 0.0, 0.006), (0.047, 0.05, 0.047)))
        # Foot: heel, arch and a row of toes, the big toe a little forward.
        parts.append(blob(side + "Foot", (0, -0.04, -0.012), (0.033, 0.034, 0.04), segments=16, rings=12))
        parts.append(blob(side + "Foot", (0, -0.048, 0.055), (0.036, 0.022, 0.07), (-8, 0, 0), segments=16,
                          rings=12))
        parts.append(blob(side + "Foot", (s * 0.004, -0.058, 0.118), (0.038, 0.014, 0.028), segments=16,
                          rings=10))
        parts.append(blob(side + "Foot", (-s * 0.014, -0.056, 0.14), (0.012, 0.012, 0.016), segments=12,
                          rings=8))
    return parts


def finger_parts():
    """Four fingers on each hand, side by side from the palm's end, curling a little toward the palm
    (the middle one longest); their roots sink into the palm."""
    parts = []
    for side in ("Left", "Right"):
        s = -1 if side == "Left" else 1
        for z, reach in ((0.021, 0.034), (0.008, 0.043), (-0.005, 0.041), (-0.017, 0.033)):
            parts += capsule_chain(side + "Hand", [(0, -0.056, z), (-s * 0.002, -0.08 - reach * 0.5, z),
                                                   (-s * 0.007, -0.078 - reach, z * 0.9)],
                                   [0.0066, 0.006, 0.005], sides=8)
    return parts


def bake(obj):
    deps = bpy.context.evaluated_depsgraph_get()
    mesh = bpy.data.meshes.new_from_object(obj.evaluated_get(deps))
    verts = np.zeros(len(mesh.vertices) * 3)
    mesh.vertices.foreach_get("co", verts)
    faces = [tuple(reversed(p.vertices)) for p in mesh.polygons]
    bpy.data.meshes.remove(mesh)
    return bu.from_blender(verts.reshape(-1, 3)), faces


def solidified(verts, faces, uvs, thickness):
    """A sheet given a thickness inward (Blender's solidify), with its UVs."""
    obj = bu.mesh_object("Work", verts, faces, uvs=uvs)
    solid = obj.modifiers.new("Volume", "SOLIDIFY")
    solid.thickness = thickness
    solid.offset = -1
    deps = bpy.context.evaluated_depsgraph_get()
    mesh = bpy.data.meshes.new_from_object(obj.evaluated_get(deps))
    co = np.zeros(len(mesh.vertices) * 3)
    mesh.vertices.foreach_get("co", co)
    loop_uv = np.zeros(len(mesh.loops) * 2)
    mesh.uv_layers[0].data.foreach_get("uv", loop_uv)
    loop_uv = loop_uv.reshape(-1, 2)
    out_faces, out_uvs = [], []
    for p in mesh.polygons:
        loops = list(range(p.loop_start, p.loop_start + p.loop_total))
        out_faces.append(tuple(reversed([mesh.loops[i].vertex_index for i in loops])))
        out_uvs.append([tuple(loop_uv[i]) for i in reversed(loops)])
    bpy.data.meshes.remove(mesh)
    bpy.data.meshes.remove(obj.data)
    return bu.from_blender(co.reshape(-1, 3)), out_faces, out_uvs


def smooth_surface(parts, voxel, smooth_iterations, triangles):
    v, f, _ = bu.merge(parts)
    obj = bu.mesh_object("Work", v, f)
    remesh = obj.modifiers.new("Remesh", "REMESH")
    remesh.mode = "VOXEL"
    remesh.voxel_size = voxel
    smooth = obj.modifiers.new("Smooth", "SMOOTH")
    smooth.factor = 0.8
    smooth.iterations = smooth_iterations
    v, f = bake(obj)
    count = sum(len(face) - 2 for face in f)
    obj.modifiers.clear()
    bpy.data.meshes.remove(obj.data)
    obj = bu.mesh_object("Work", v, f)
    dec = obj.modifiers.new("Decimate", "DECIMATE")
    dec.ratio = min(1.0, triangles / count)
    tri = obj.modifiers.new("Triangulate", "TRIANGULATE")
    tri.keep_custom_normals = False
    v, f = bake(obj)
    bpy.data.objects.remove(obj)
    return v, f


def vertex_normals(verts, faces):
    n = np.zeros_like(verts)
    for face in faces:
        a, b, c = verts[face[0]], verts[face[1]], verts[face[2]]
        fn = np.cross(b - a, c - a)
        for i in face:
            n[i] += fn
    return n / np.maximum(np.linalg.norm(n, axis=1, keepdims=True), 1e-12)


def box_uvs(verts, faces, scale=3.0):
    """Per-corner UVs projected on the face's main axis; enough for a fine, even skin grain."""
    uvs = []
    for face in faces:
        p = verts[list(face)]
        n = np.cross(p[1] - p[0], p[2] - p[0])
        axis = int(np.argmax(np.abs(n)))
        a, b = [(1, 2), (0, 2), (0, 1)][axis]
        uvs.append([(q[a] * scale, q[b] * scale) for q in p])
    return uvs


# ---- textures --------------------------------------------------------------------------------
def noise(size, cells, seed):
    rng = np.random.default_rng(seed)
    g = rng.random((cells + 1, cells + 1))
    g[-1, :] = g[0, :]
    g[:, -1] = g[:, 0]
    x = np.linspace(0, cells, size, endpoint=False)
    i = x.astype(int)
    t = x - i
    t = t * t * (3 - 2 * t)
    a = g[i][:, i] * (1 - t)[None, :] + g[i][:, i + 1] * t[None, :]
    b = g[i + 1][:, i] * (1 - t)[None, :] + g[i + 1][:, i + 1] * t[None, :]
    return a * (1 - t)[:, None] + b * t[:, None]


def skin_texture():
    size = 256
    n = 0.5 * noise(size, 8, 1) + 0.3 * noise(size, 24, 2) + 0.2 * noise(size, 64, 3)
    rgba = np.ones((size, size, 4))
    base = np.asarray(SKIN)
    warm = np.asarray((0.93, 0.72, 0.64))
    k = (n - n.mean()) * 1.6
    for c in range(3):
        rgba[..., c] = np.clip(base[c] + (warm[c] - base[c]) * np.clip(k, 0, 1) * 0.6 + 0.02 * (0.5 - n), 0, 1)
    return rgba


def hair_texture():
    size = 256
    rng = np.random.default_rng(7)
    strands = rng.random(64)
    x = np.arange(size)
    cols = strands[(x * 64 // size)]
    cols = np.convolve(np.concatenate([cols[-2:], cols, cols[:2]]), np.ones(5) / 5, mode="valid")
    v = np.linspace(0, 1, size)[:, None]
    shine = np.exp(-((v - 0.3) * 9) ** 2)
    value = 0.8 + 0.35 * (cols[None, :] - 0.5) + 0.9 * shine * (0.6 + 0.4 * cols[None, :])
    rgba = np.ones((size, size, 4))
    for c in range(3):
        rgba[..., c] = np.clip(HAIR[c] * value + 0.05 * shine * (c == 2), 0, 1)
    return rgba


# ---- hair ------------------------------------------------------------------------------------
def hair_mesh():
    """A bob with a fringe: a cap over the crown falling straight to the jaw, ends curling in."""
    segs, rows = 36, 15
    c = HEAD_CENTER + np.array([0, 0.012, -0.01])
    rx, ry, rz = HEAD_RADII * np.array([1.13, 1.1, 1.13])
    verts, uv_grid = [], []
    for j in range(rows + 1):
        t = j / rows
        for i in range(segs + 1):
            phi = 2 * math.pi * i / segs  # 0 at the front
            front = math.cos(phi)
            if t <= 0.5:
                th = t / 0.5 * math.pi / 2
                radial, y = math.sin(th), math.cos(th) * ry
            else:
                s = (t - 0.5) / 0.5
                drop = 0.118 + 0.018 * max(0.0, -front) * 0 + 0.012 * max(0.0, front)
                radial = 1 + 0.1 * s ** 1.5 - 0.16 * max(0.0, s - 0.85) / 0.15
                y = -drop * s
                if j == rows:  # the ends, in soft points
                    y -= 0.012 * abs(math.sin(phi * 7)) ** 2
            verts.append((c[0] + radial * rx * math.sin(phi), c[1] + y, c[2] + radial * rz * math.cos(phi)))
            uv_grid.append((i / segs, t))
    verts = np.asarray(verts)
    faces, uvs = [], []
    fringe = HEAD_CENTER[1] + 0.046
    for j in range(rows):
        for i in range(segs):
            # The last column wraps onto the first, so the shell is closed all round.
            a, b = j * (segs + 1) + i, j * (segs + 1) + (i + 1) % segs
            quad = (a, b, b + segs + 1, a + segs + 1)
            mid = verts[list(quad)].mean(axis=0)
            d = (mid - c) / np.array([rx, ry, rz])
            cut = 0.42 + 0.06 * abs(math.sin(math.atan2(d[0], d[2]) * 9))
            if d[2] > cut and mid[1] < fringe + 0.01 * abs(math.sin(mid[0] * 90)):
                continue  # the face opening
            faces.append(quad)
            uvs.append([(i / segs, j / rows), ((i + 1) / segs, j / rows), ((i + 1) / segs, (j + 1) / rows),
                        (i / segs, (j + 1) / rows)])
    return verts, faces, uvs


def strands():
    """A few locks off the outline: one on the crown, and pointed ends flicking out at the hem."""
    parts = []
    c = HEAD_CENTER + np.array([0, 0.012, -0.01])
    top = [c + (0.0, 0.12, -0.02), c + (0.01, 0.152, -0.005), c + (0.028, 0.16, 0.02)]
    parts.append(bu.tube(np.asarray(top), [0.012, 0.008, 0.002], 6)[:2])
    rx, rz = HEAD_RADII[0] * 1.13 * 1.08, HEAD_RADII[2] * 1.13 * 1.08
    for k, phi in enumerate((1.25, 1.9, 2.6, -1.25, -1.9, -2.6)):
        side = 1 if phi > 0 else -1
        base = c + (rx * math.sin(phi), -0.1, rz * math.cos(phi))
        out = np.array([math.sin(phi), 0, math.cos(phi)])
        lock = [base, base + out * 0.012 + (0, -0.025, 0), base + out * 0.03 + (side * 0.004, -0.038 - 0.004 * (k % 2), 0)]
        parts.append(bu.tube(np.asarray(lock), [0.011, 0.007, 0.0015], 6)[:2])
    return parts


# ---- face ------------------------------------------------------------------------------------
def face_patch():
    """The front of the head, a hair in front of the skin, UVs projected from the front; the quads
    share their corners."""
    c = HEAD_CENTER
    segs, rings = 48, 32
    verts, faces, uvs, index = [], [], [], {}

    def corner(ii, jj):
        key = (ii % segs, jj)
        if key not in index:
            th = math.pi * jj / rings
            ph = 2 * math.pi * ii / segs
            d = np.array([math.sin(th) * math.sin(ph), math.cos(th), math.sin(th) * math.cos(ph)])
            index[key] = len(verts)
            verts.append(c + head_shape(d) * 1.008)
            uvs.append((0.5 + d[0] * 0.62, 0.5 + (d[1] - 0.05) * 0.62))
        return index[key]

    for j in range(rings):
        for i in range(segs):
            ds = []
            for ii, jj in ((i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1)):
                th = math.pi * jj / rings
                ph = 2 * math.pi * ii / segs
                ds.append(np.array([math.sin(th) * math.sin(ph), math.cos(th), math.sin(th) * math.cos(ph)]))
            mid = sum(ds)
            mid /= np.linalg.norm(mid)
            if not (mid[2] > 0.3 and -0.75 < mid[1] < 0.5):
                continue
            quad = [corner(i, j), corner(i, j + 1), corner(i + 1, j + 1), corner(i + 1, j)]
            faces.append(tuple(quad))
    return np.asarray(verts), faces, [[uvs[k] for k in face] for face in faces]


# ---- garments --------------------------------------------------------------------------------
class Body:
    """The modelling-pose skin: vertices, faces, normals, weights and which bone each vertex follows."""

    def __init__(self, verts, faces):
        self.verts, self.faces = verts, faces
        self.normals = vertex_normals(verts, faces)
        self.weights = bone_weights(verts)
        self.bone = np.argmax(self.weights, axis=1)

    def on(self, *bones):
        return np.isin(self.bone, [NAMES.index(b) for b in bones])

    def along(self, bone):
        """Distance of each vertex down a limb bone from its joint."""
        m = POSED[bone]
        return -((self.verts - m[:3, 3]) @ m[:3, 1])


SECTORS = 48
BIN = 0.01


def envelope(body, keep, y, angle, falls_from):
    """Radius from the body's axis of the widest skin between height y and `falls_from`, by angle."""
    v = body.verts[keep]
    a = np.arctan2(v[:, 0], v[:, 2])
    r = np.hypot(v[:, 0], v[:, 2])
    sector = ((a + math.pi) / (2 * math.pi) * SECTORS).astype(int) % SECTORS
    rows = np.clip((v[:, 1] / BIN).astype(int), 0, 250)
    grid = np.zeros((252, SECTORS))
    np.maximum.at(grid, (rows, sector), r)
    grid = np.maximum(grid, np.maximum(np.roll(grid, 1, axis=1), np.roll(grid, -1, axis=1)))
    want = ((angle + math.pi) / (2 * math.pi) * SECTORS).astype(int) % SECTORS
    lo = np.clip(((y - 0.01) / BIN).astype(int), 0, 250)
    hi = int(np.clip(falls_from / BIN, 0, 250)) if np.isscalar(falls_from) else None
    out = np.zeros(len(y))
    for i in range(len(y)):
        top = hi if hi is not None else int(np.clip(falls_from[i] / BIN, 0, 250))
        out[i] = grid[lo[i]:max(lo[i], top) + 1, want[i]].max()
    return out


def clip(verts, faces, weights, field):
    """The part of a triangle mesh where `field` < 0, cut cleanly along field = 0."""
    # A vertex lying just on the edge would pull the cut line up its long neighbouring edges into
    # a notch: such vertices count as inside.
    field = np.where(np.abs(field) < 0.004, -0.004, field)
    verts, weights = list(verts), list(weights)
    inside = field < 0
    values = list(field)
    crossing = {}

    def edge_point(i, j):
        key = (min(i, j), max(i, j))
        if key not in crossing:
            a, b = key
            t = values[a] / (values[a] - values[b])
            verts.append(verts[a] + (verts[b] - verts[a]) * t)
            weights.append(weights[a] + (weights[b] - weights[a]) * t)
            values.append(0.0)
            crossing[key] = len(verts) - 1
        return crossing[key]

    out = []
    for f in faces:
        flags = [inside[i] for i in f]
        if all(flags):
            out.append(tuple(f))
            continue
        if not any(flags):
            continue
        poly = []
        for k in range(3):
            i, j = f[k], f[(k + 1) % 3]
            if inside[i]:
                poly.append(i)
            if inside[i] != inside[j]:
                poly.append(edge_point(i, j))
        for k in range(1, len(poly) - 1):
            out.append((poly[0], poly[k], poly[k + 1]))
    used = sorted({i for f in out for i in f})
    remap = {old: new for new, old in enumerate(used)}
    v = np.asarray([verts[i] for i in used])
    w = np.asarray([weights[i] for i in used])
    return v, [tuple(remap[i] for i in f) for f in out], w


def cut(body, field, thickness, loose=0.0, falls_from=1.25, bridge=0.0):
    """The skin where `field` < 0, lifted off it by `thickness`; loose cloth falls from `falls_from`."""
    lifted = body.verts + body.normals * thickness
    v, faces, w = clip(lifted, body.faces, body.weights, field)
    if loose > 0:
        torso_verts = body.on("Pelvis", "Spine", "Chest")
        torso = w[:, [NAMES.index(n) for n in ("Pelvis", "Spine", "Chest")]].sum(axis=1)
        rows = (torso > 0.5) & (v[:, 1] < falls_from)
        if np.any(rows):
            vv = v[rows]
            ang = np.arctan2(vv[:, 0], vv[:, 2])
            r = np.hypot(vv[:, 0], vv[:, 2])
            target = envelope(body, torso_verts, vv[:, 1], ang, falls_from) + thickness
            fall = np.clip((falls_from - vv[:, 1]) / 0.06, 0, 1) * np.clip((torso[rows] - 0.5) / 0.4, 0, 1)
            new_r = np.maximum(r, r + (target - r) * loose * fall)
            scale = new_r / np.maximum(r, 1e-6)
            vv[:, 0] *= scale
            vv[:, 2] *= scale
            v[rows] = vv
    if bridge > 0:
        # Cloth spans the hollow between the breasts instead of clinging to each.
        torso_verts = body.on("Chest")
        chest = w[:, NAMES.index("Chest")]
        rows = (chest > 0.5) & (v[:, 1] > 1.16) & (v[:, 1] < 1.34) & (v[:, 2] > 0)
        if np.any(rows):
            vv = v[rows]
            ang = np.arctan2(vv[:, 0], vv[:, 2])
            r = np.hypot(vv[:, 0], vv[:, 2])
            target = envelope(body, torso_verts, vv[:, 1], ang, vv[:, 1] + 0.015) + thickness
            band = np.clip(np.minimum(vv[:, 1] - 1.16, 1.34 - vv[:, 1]) / 0.04, 0, 1)
            new_r = np.maximum(r, r + (target - r) * bridge * band)
            scale = new_r / np.maximum(r, 1e-6)
            vv[:, 0] *= scale
            vv[:, 2] *= scale
            v[rows] = vv
    if len(faces) > GARMENT_TRIANGLES:
        v, faces = decimate(v, faces, GARMENT_TRIANGLES)
        w = nearest_weights(body, v)
    return v, faces, w


GARMENT_TRIANGLES = 1900


def decimate(verts, faces, triangles):
    obj = bu.mesh_object("Work", verts, faces)
    dec = obj.modifiers.new("Decimate", "DECIMATE")
    dec.ratio = triangles / len(faces) * 0.98
    dec.use_symmetry = False
    v, f = bake(obj)
    bpy.data.objects.remove(obj)
    return v, f


def nearest_weights(body, verts):
    """The weights of the skin vertex nearest to each point."""
    out = np.zeros((len(verts), len(NAMES)))
    for start in range(0, len(verts), 512):
        chunk = verts[start:start + 512]
        d = ((chunk[:, None, :] - body.verts[None, :, :]) ** 2).sum(axis=2)
        out[start:start + 512] = body.weights[np.argmin(d, axis=1)]
    return out


def loft(body, top, bottom, margin, flare, rings=14, sides=40, pleats=0.0, weights_from=("Pelvis",)):
    """A tube around the body from height `top` down to `bottom`, clearing the skin by `margin`."""
    torso = ~body.on("LeftUpperArm", "RightUpperArm", "LeftLowerArm", "RightLowerArm", "LeftHand", "RightHand")
    verts = []
    ys = np.linspace(top, bottom, rings + 1)
    ang = np.array([2 * math.pi * i / sides - math.pi for i in range(sides)])
    prev = None
    for k, y in enumerate(ys):
        r = envelope(body, torso, np.full(sides, y), ang, float(y) + 0.02)
        if prev is not None:
            r = np.maximum(r, prev * (1 if k < 2 else 0.985))  # cloth hangs, it does not tuck in
        prev = r
        s = k / rings
        rr = r + margin + flare * s ** 1.4
        if pleats:
            rr = rr + pleats * s * np.abs(np.sin(ang * 8))
        for a, radius in zip(ang, rr):
            verts.append((radius * math.sin(a), y, radius * math.cos(a)))
    verts = np.asarray(verts)
    faces = []
    for k in range(rings):
        for i in range(sides):
            i2 = (i + 1) % sides
            faces.append((k * sides + i, k * sides + i2, (k + 1) * sides + i2, (k + 1) * sides + i))
    # Weights: the skin nearest above the hem, pulled toward the hips lower down so legs swing under it.
    w = bone_weights(verts, only=set(weights_from) | {"LeftUpperLeg", "RightUpperLeg", "Spine", "Chest"})
    pelvis = np.zeros(len(NAMES))
    pelvis[NAMES.index("Pelvis")] = 1
    low = np.clip((0.86 - verts[:, 1]) / 0.2, 0, 1)[:, None] * 0.55
    w = w * (1 - low) + pelvis[None, :] * low
    return verts, faces, w / w.sum(axis=1, keepdims=True)


def load_wardrobe():
    """Her garments from the game's own catalogue, content/data/wardrobe.json, in its order."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "data", "wardrobe.json")
    with open(path, encoding="utf-8") as f:
        wardrobe = json.load(f)
    return wardrobe["tops"], wardrobe["bottoms"]


WARDROBE_TOPS, WARDROBE_BOTTOMS = load_wardrobe()
TOWELS = [g["name"] for g in WARDROBE_TOPS if g["cut"].get("towel")]
TOPS = [  # name, colour, sleeve (0 none, 1 short, 2 long), crop, extra length, looseness, neckline depth
    (g["name"], tuple(g["cut"]["color"]), g["cut"]["sleeve"], g["cut"]["crop"], g["cut"]["drop"], g["cut"]["loose"],
     g["cut"]["neck"])
    for g in WARDROBE_TOPS if not g["cut"].get("towel")
]
BOTTOMS = [  # name, colour, kind, leg length below the hip joint, looseness
    (g["name"], tuple(g["cut"]["color"]), g["cut"]["kind"], g["cut"]["length"], g["cut"]["loose"])
    for g in WARDROBE_BOTTOMS
]


# Garment outlines as fields over the skin: negative inside the garment, zero along its edges.
def arm_fields(body, side):
    """(distance down the arm from the shoulder, distance from the arm's axis) in the modelling pose."""
    m = POSED[side + "UpperArm"]
    rel = body.verts - m[:3, 3]
    along = -(rel @ m[:3, 1])
    radial = np.linalg.norm(rel + np.outer(along, m[:3, 1]), axis=1)
    return along, radial


def arm_weight(body, side):
    return body.weights[:, [NAMES.index(side + b) for b in ("UpperArm", "LowerArm", "Hand")]].sum(axis=1)


def not_arm(body, side):
    """Negative off the arm: beyond the shoulder's reach and not moved mostly by the arm."""
    along, radial = arm_fields(body, side)
    return np.maximum(np.minimum(along + 0.005, 0.07 - radial), arm_weight(body, side) - 0.5)


def sleeve(body, side, length):
    along, radial = arm_fields(body, side)
    on_arm = np.minimum(np.maximum(-along - 0.005, radial - 0.07), 0.5 - arm_weight(body, side))
    return np.maximum(on_arm, along - length)


def leg_along(body):
    """Distance down the thigh of the vertex's own side from its hip joint."""
    out = np.zeros(len(body.verts))
    for side, sign in (("Left", -1), ("Right", 1)):
        m = POSED[side + "UpperLeg"]
        along = -((body.verts - m[:3, 3]) @ m[:3, 1])
        mine = (body.verts[:, 0] * sign) >= 0
        out[mine] = along[mine]
    return out


def front_point(v, y):
    """The garment's front surface on her middle line at height y."""
    near = v[(np.abs(v[:, 0]) < 0.02) & (np.abs(v[:, 1] - y) < 0.02)]
    if len(near) == 0:
        return None
    return near[np.argmax(near[:, 2])]


def buttons(v, heights):
    parts = []
    for y in heights:
        p = front_point(v, y)
        if p is not None:
            parts.append(bu.ellipsoid(p + (0, 0, 0.006), (0.008, 0.008, 0.005), 8, 6))
    return parts


def hood(v):
    """A hood lying back on the shoulders behind her neck."""
    c = to_world("Chest", [(0, 0.2, -0.085)])[0]
    shell, faces = bu.ellipsoid((0, 0, 0), (0.105, 0.075, 0.055), 16, 10)
    shell[:, 1] *= np.where(shell[:, 1] > 0, 1.0, 0.6)
    return [(shell + c, faces)]


def nearest_weights_of(verts, weights, points):
    d = ((points[:, None, :] - verts[None, :, :]) ** 2).sum(axis=2)
    return weights[np.argmin(d, axis=1)]


# Small details some tops carry: buttons down the front, a hood; in a second colour.
TRIMS = {
    "LavenderPajama": lambda v: buttons(v, (1.02, 1.1, 1.18, 1.26)),
    "WhiteBlouse": lambda v: buttons(v, (1.04, 1.12, 1.2, 1.28)),
    "BlueHoodie": hood,
}
TRIM_COLOURS = {"LavenderPajama": (0.97, 0.95, 0.98), "WhiteBlouse": (0.75, 0.72, 0.78),
                "BlueHoodie": (0.33, 0.48, 0.76)}


def top_field(body, sleeves, crop, drop, neck):
    v = body.verts
    y = v[:, 1]
    hem = 1.12 if crop else 0.91 - drop  # over the waistband of every bottom, leaving no skin between
    # A round neckline over the shoulders, dipping in front (deeper by `neck`) and a little at the back.
    centre = np.exp(-(v[:, 0] / 0.075) ** 2)
    front = np.clip((v[:, 2] + 0.01) / 0.05, 0, 1)
    neckline = 1.425 - centre * ((0.045 + neck) * front + 0.012 * (1 - front))
    torso = np.maximum.reduce([hem - y, y - neckline, not_arm(body, "Left"), not_arm(body, "Right")])
    if not sleeves:
        m = POSED["Chest"]
        local_x = np.abs((v - m[:3, 3]) @ m[:3, 0])
        torso = np.maximum(torso, np.minimum(local_x - 0.118, y - 1.25))  # straps over the shoulders
        return torso
    length = 0.12 if sleeves == 1 else 0.47
    return np.minimum.reduce([torso, sleeve(body, "Left", length), sleeve(body, "Right", length)])


def bottom_field(body, length):
    y = body.verts[:, 1]
    legs = leg_along(body) - length
    return np.maximum.reduce([y - 0.935, legs, not_arm(body, "Left"), not_arm(body, "Right")])


def briefs_field(body):
    inner = np.clip((0.11 - np.abs(body.verts[:, 0])) / 0.06, 0, 1)
    return np.maximum.reduce([body.verts[:, 1] - 0.93, leg_along(body) - (0.045 + 0.035 * inner),
                              not_arm(body, "Left"), not_arm(body, "Right")])


# ---- assembling ------------------------------------------------------------------------------
def make_armature():
    data = bpy.data.armatures.new("Skeleton")
    arm = bpy.data.objects.new("Model", data)
    bpy.context.scene.collection.objects.link(arm)
    bpy.context.view_layer.objects.active = arm
    arm.select_set(True)
    bpy.ops.object.mode_set(mode="EDIT")
    edit = {}
    for name, parent, _ in BONES:
        b = data.edit_bones.new(name)
        head = bu.to_blender(REST[name][:3, 3])
        b.head = tuple(head)
        b.tail = tuple(head + np.array([0, 0, 0.06]))
        b.roll = 0
        if parent:
            b.parent = edit[parent]
            b.use_connect = False
        edit[name] = b
    bpy.ops.object.mode_set(mode="OBJECT")
    return arm


# Every skinned mesh built, by name: its rest-pose vertices and weights (the bed cover poses them).
SKINNED = {}
LOW_NAMES = []  # the meshes that have a lighter copy


# Her meshes seen from afar, and their shadows, are drawn from a copy with this share of the
# triangles: where she is under this many pixels per metre tall, finer detail is not seen.
LOW_DETAIL = 0.25
LOW_BELOW_PIXELS_PER_METRE = 300
LODS = True


def skinned(name, arm, verts, faces, weights, materials, face_materials=None, uvs=None, parent=None, low=True):
    """A mesh on her skeleton; with `low`, its lighter copy "<name>Low" too (linked to it in the file)."""
    SKINNED[name] = (np.asarray(verts), np.asarray(weights))
    if low and LODS:
        skinned_object(name + "Low", arm, verts, faces, weights, materials, face_materials, uvs, parent,
                       LOW_DETAIL)
        LOW_NAMES.append(name)
    return skinned_object(name, arm, verts, faces, weights, materials, face_materials, uvs, parent)


def skinned_object(name, arm, verts, faces, weights, materials, face_materials, uvs, parent, ratio=1.0):
    obj = bu.mesh_object(name, verts, faces, materials, face_materials, parent=parent or arm, uvs=uvs)
    for i, bone in enumerate(NAMES):
        rows = np.nonzero(weights[:, i] > 0)[0]
        if len(rows) == 0:
            continue
        group = obj.vertex_groups.new(name=bone)
        for r in rows:
            group.add([int(r)], float(weights[r, i]), "REPLACE")
    if ratio < 1:
        # Collapsing edges blends the weights along them, so every vertex keeps the bones of the
        # surface it lies on (a copy weighted afresh from the nearest vertex tied hands to thighs).
        dec = obj.modifiers.new("Decimate", "DECIMATE")
        dec.ratio = ratio
        dec.use_symmetry = False
    mod = obj.modifiers.new("Skin", "ARMATURE")
    mod.object = arm
    return obj


def head_only(n):
    w = np.zeros((n, len(NAMES)))
    w[:, NAMES.index("Head")] = 1
    return w


def her_material(name, color, roughness=0.85, image=None):
    return bu.material(name, color, roughness=roughness, image=image)


def cloth_material(name, color, roughness=0.85):
    return her_material(name, color, roughness)


def build():
    bu.reset_scene()
    LOW_NAMES.clear()
    arm = make_armature()
    wardrobe = bu.empty("Wardrobe", arm)

    skin_img = bu.image_from_array("SkinGrain", skin_texture())
    skin = her_material("Skin", (1, 1, 1), roughness=0.55, image=skin_img)
    underwear = her_material("Underwear", (0.95, 0.93, 0.95), roughness=0.8)
    hair = her_material("Hair", (1, 1, 1), roughness=0.4, image=bu.image_from_array("HairStrands", hair_texture()))
    face_mat = her_material("Face", SKIN, roughness=0.6)
    # Her skin is closed where it can be seen (the briefs cover the cut under them) and the face
    # patch lies on her head: their back faces are never seen, so they are not drawn.
    for m in (skin, face_mat):
        m.use_backface_culling = True

    v, f = smooth_surface(body_parts(), 0.0055, 10, 5600)
    fv, ff, _ = bu.merge(finger_parts())
    v, f = np.concatenate([v, fv]), f + [tuple(i + len(v) for i in face) for face in ff]
    body = Body(v, f)
    # The skin under her briefs is never seen (the briefs, a bottom or the skirt's own pair always
    # covers it): left out, it costs nothing to draw.
    hidden = briefs_field(body) < -0.012
    shown = [face for face in body.faces if not all(hidden[i] for i in face)]
    used = sorted({i for face in shown for i in face})
    remap = {old: new for new, old in enumerate(used)}
    shown = [tuple(remap[i] for i in face) for face in shown]
    rest = skin_to_rest(body.verts[used], body.weights[used])
    skinned("Body", arm, rest, shown, body.weights[used], [skin], uvs=box_uvs(rest, shown))

    hv, hf, huv = hair_mesh()
    hv = to_world("Head", hv)
    sv, sf, _ = bu.merge(strands())
    sv = to_world("Head", sv)
    # The bob's shell given its thickness, and the locks, as one mesh: one draw for all her hair.
    hv, hf, huv = solidified(hv, hf, huv, 0.014)
    f = hf + [tuple(i + len(hv) for i in face) for face in sf]
    uv = huv + [[(0.5, 0.3)] * len(face) for face in sf]
    v = np.concatenate([hv, sv])
    skinned("Hair", arm, skin_to_rest(v, head_only(len(v))), f, head_only(len(v)), [hair], uvs=uv)

    fv, ff, fuv = face_patch()
    fv = to_world("Head", fv)
    skinned("Face", arm, skin_to_rest(fv, head_only(len(fv))), ff, head_only(len(fv)), [face_mat], uvs=fuv,
            low=False)

    # Garments are cut from a lighter copy of the same skin, so they lie parallel to it and stay
    # within their budget without thinning (which would fray their edges).
    cloth_body = Body(*decimate(body.verts, body.faces, 5000))
    long_sleeved = Body(*decimate(body.verts, body.faces, 3900))

    for name, color, sleeve, crop, drop, loose, neck in TOPS:
        source = long_sleeved if sleeve == 2 else cloth_body
        field = top_field(source, sleeve, crop, drop, neck)
        # Layers: skin, briefs, bottoms, tops; a top that reaches over the hips clears every bottom.
        thickness = 0.026 if drop > 0 else (0.012 if crop else 0.022)
        # A loose cut stands off her all over (body and sleeves) and spans her bust instead of following it.
        thickness += 0.0 if crop else 0.014 * loose
        v, f, w = cut(source, field, thickness, loose, falls_from=1.23, bridge=0.2 + 0.6 * loose)
        mats = [0] * len(f)
        materials = [cloth_material(name, color)]
        extra = TRIMS.get(name)
        if extra:
            pieces = extra(v)
            if pieces:
                pv, pf, _ = bu.merge(pieces)
                pw = nearest_weights_of(v, w, pv)
                f = f + [tuple(i + len(v) for i in face) for face in pf]
                v = np.concatenate([v, pv])
                w = np.concatenate([w, pw])
                materials.append(cloth_material(name + "Trim", TRIM_COLOURS[name], 0.5))
                mats += [1] * len(pf)
        skinned(name, arm, skin_to_rest(v, w), f, w, materials, mats, parent=wardrobe, uvs=box_uvs(v, f))
    # The towel, wrapped under the arms with a folded band at the top.
    for name in TOWELS:
        v, f, w = loft(cloth_body, 1.30, 0.7, 0.012, 0.03, rings=12, sides=36)
        mats = [1 if k < 36 else 0 for k in range(len(f))]
        skinned(name, arm, skin_to_rest(v, w), f, w,
                [cloth_material(name, (0.93, 0.95, 0.97), 0.95), cloth_material("TowelStripe", (0.55, 0.75, 0.9))],
                mats, parent=wardrobe, uvs=box_uvs(v, f))

    briefs = cut(cloth_body, briefs_field(cloth_body), 0.007)
    for name, color, kind, length, loose in BOTTOMS:
        materials, mats = [cloth_material(name, color)], None
        if kind == "skirt":
            v, f, w = loft(cloth_body, 0.93, 0.6, 0.012, 0.09, rings=10, sides=48, pleats=0.012)
            # The briefs come with the skirt, as the one bottom that leaves them to be seen.
            bv, bf, bw = briefs
            mats = [0] * len(f) + [1] * len(bf)
            f = f + [tuple(i + len(v) for i in face) for face in bf]
            v, w = np.concatenate([v, bv]), np.concatenate([w, bw])
            materials.append(underwear)
        else:
            v, f, w = cut(cloth_body, bottom_field(cloth_body, length), 0.01 + loose)
        skinned(name, arm, skin_to_rest(v, w), f, w, materials, mats, parent=wardrobe, uvs=box_uvs(v, f))

    # The cover, shown while she wears no top: a plain vest, shoulder straps to the waistband, so from
    # any side and in any pose it reads as a top.
    v, f, w = cut(cloth_body, top_field(cloth_body, 0, False, 0.0, 0.02), 0.02, 0.5, falls_from=1.23, bridge=0.35)
    skinned("MosaicChest", arm, skin_to_rest(v, w), f, w, [cloth_material("Mosaic", (0.97, 0.9, 0.92), 0.9)],
            uvs=box_uvs(v, f))
    # Shown, like her bare feet, only while she wears no bottom: under one it would only poke through.
    feet = bu.empty("BareFeet", arm)
    v, f, w = briefs
    skinned("Underwear", arm, skin_to_rest(v, w), f, w, [underwear], uvs=box_uvs(v, f), parent=feet)
    return arm


# ---- named points ----------------------------------------------------------------------------
def add_points(g):
    """Her eye, hold points, hit zones and the weapon hand, as nodes under the bones."""
    g.add_node("Eye", "Head", translation=(0, 0.1, 0.11))
    for side in ("Left", "Right"):
        g.add_node(side + "HandHold", side + "Hand", translation=(0, -0.07, 0.03))

    def zone(name, bone, center, extras):
        extras = dict(extras, tag="Human")
        g.add_node(name, bone, translation=center, extras=extras)

    box = lambda size, blood: {"collider": "box", "size": list(size), "bloodType": blood}  # noqa: E731
    cap = lambda r, h, blood: {"collider": "capsule", "radius": r, "height": h, "axis": "Y",  # noqa: E731
                               "bloodType": blood}
    zone("HitChest", "Chest", (0, 0.09, 0.05), box((0.3, 0.26, 0.1), "Chest"))
    zone("HitBack", "Chest", (0, 0.1, -0.05), box((0.3, 0.28, 0.1), "Back"))
    zone("HitBelly", "Spine", (0, 0.06, 0.045), box((0.24, 0.2, 0.09), "Belly"))
    zone("HitLowerBack", "Spine", (0, 0.06, -0.045), box((0.24, 0.2, 0.09), "Back"))
    zone("HitButt", "Pelvis", (0, -0.03, -0.055), box((0.3, 0.2, 0.11), "Butt"))
    zone("HitLowerBelly", "Pelvis", (0, -0.01, 0.05), box((0.28, 0.16, 0.1), "Belly"))
    zone("HitFace", "Head", tuple(HEAD_CENTER), {"collider": "sphere", "radius": 0.125, "bloodType": "Face"})
    for side in ("Left", "Right"):
        zone(side + "HitUpperArm", side + "UpperArm", (0, -0.135, 0), cap(0.05, 0.3, "Arm"))
        zone(side + "HitLowerArm", side + "LowerArm", (0, -0.12, 0), cap(0.042, 0.27, "Arm"))
        zone(side + "HitThigh", side + "UpperLeg", (0, -0.2, 0), cap(0.08, 0.48, "Leg"))
        zone(side + "HitShin", side + "LowerLeg", (0, -0.19, 0), cap(0.052, 0.44, "Leg"))
        zone(side + "HitFoot", side + "Foot", (0, -0.035, 0.055), box((0.085, 0.07, 0.22), "Leg"))
    zone("HitHand", "LeftHand", (0, -0.055, 0.005), box((0.05, 0.12, 0.09), "Arm"))
    g.add_node("HandWeapon", "RightHand", translation=(0, -0.055, 0.01),
               extras={"collider": "sphere", "radius": 0.065, "trigger": True})
    # Round her head: the levels that bring something to her face watch for it here.
    g.add_node("HeadArea", "Head", translation=(0, 0.09, 0.05),
               extras={"collider": "sphere", "radius": 0.28, "trigger": True, "watch": True})


def tag_wardrobe(g):
    """Garments carry their wardrobe index, in the wardrobe's order; the covers and the face say what they are."""
    tops = [g["name"] for g in WARDROBE_TOPS]
    bottoms = [g["name"] for g in WARDROBE_BOTTOMS]
    wardrobe = g.json["nodes"][g.node_index("Wardrobe")]
    wardrobe["children"] = [g.node_index(name) for name in tops + bottoms]
    for i, name in enumerate(tops):
        g.json["nodes"][g.node_index(name)]["extras"] = {"garment": "top", "index": i}
    for i, name in enumerate(bottoms):
        g.json["nodes"][g.node_index(name)]["extras"] = {"garment": "bottom", "index": i}
    g.json["nodes"][g.node_index("MosaicChest")]["extras"] = {"cover": True}
    g.json["nodes"][g.node_index("BareFeet")]["extras"] = {"foot": True}
    face_under_head(g)


def link_lods(g):
    """Each mesh names its lighter copy in its extras, and the copy leaves the node tree: the game
    draws it in the mesh's place, never as a thing of its own."""
    for name in LOW_NAMES:
        low = g.node_index(name + "Low")
        for n in g.json["nodes"]:
            if low in n.get("children", []):
                n["children"].remove(low)
        for scene in g.json.get("scenes", []):
            if low in scene.get("nodes", []):
                scene["nodes"].remove(low)
        node = g.json["nodes"][g.node_index(name)]
        node.setdefault("extras", {})["lod"] = {"node": name + "Low",
                                                "belowPixelsPerMetre": LOW_BELOW_PIXELS_PER_METRE}


def face_under_head(g):
    """The face patch moves rigidly with the head: a plain mesh under the Head bone, not skinned."""
    import struct
    face = g.node_index("Face")
    node = g.json["nodes"][face]
    node.pop("skin", None)
    for n in g.json["nodes"]:
        if face in n.get("children", []):
            n["children"].remove(face)
    g.json["nodes"][g.node_index("Head")].setdefault("children", []).append(face)
    head_y = float(REST["Head"][1, 3])
    for prim in g.json["meshes"][node["mesh"]]["primitives"]:
        prim["attributes"].pop("JOINTS_0", None)
        prim["attributes"].pop("WEIGHTS_0", None)
        acc = g.json["accessors"][prim["attributes"]["POSITION"]]
        view = g.json["bufferViews"][acc["bufferView"]]
        start = view.get("byteOffset", 0) + acc.get("byteOffset", 0)
        stride = view.get("byteStride", 12)
        for i in range(acc["count"]):
            at = start + i * stride + 4
            (y,) = struct.unpack_from("<f", g.bin, at)
            struct.pack_into("<f", g.bin, at, y - head_y)
        acc["min"][1] -= head_y
        acc["max"][1] -= head_y

def main():
    out = os.environ.get("NB_MODELS", os.path.join(os.path.dirname(__file__), "..", "content", "models"))
    build()
    path = os.path.abspath(os.path.join(out, "woman.glb"))
    bu.export_glb(path)
    g = glb.Glb(path)
    add_points(g)
    tag_wardrobe(g)
    link_lods(g)
    for clip in woman_clips.all_clips():
        g.add_animation(clip.name, clip.channels(), clip.extras())
    glb.recompute_normals(g)
    g.save(path)
    print("wrote", path)


if __name__ == "__main__":
    main()
