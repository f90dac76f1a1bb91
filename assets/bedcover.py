"""Her blanket: content/models/bedcover.glb.

One spread for each way she lies in bed (on her back, on her side, face down), draped over her
body in that pose so it neither floats above her nor sinks into her, and one turned back to the
foot of the bed for while she is up. Coordinates are those of her root standing at the marker
beside the bed ("sleepPath"), where the bed poses of her clips are laid out. Each spread names the
states of hers it goes with in its extras ("coverStates"); the turned-back one says so
("turnedBack").
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bpy  # noqa: E402
import numpy as np  # noqa: E402

import blender_util as bu  # noqa: E402
import glb  # noqa: E402
import woman  # noqa: E402
import woman_clips as clips  # noqa: E402

# The mattress, from her marker: centre line, half width, top, foot and head ends.
BED_X, BED_HALF, BED_TOP = -1.15, 0.75, 0.52
BED_FOOT, BED_HEAD = -0.80, 1.13
HANG_TO = 0.34       # the sides hang down to just above the bed frame
CELL = 0.01          # the height field's grid
STEP = 0.03          # the cloth's grid
CORNER = 0.04        # the roll of the cloth over the mattress edge
# A cornflower blue: cool against her warm skin and well darker, so she reads on it by value too.
QUILT = (0.42, 0.48, 0.74)
CREAM = (0.97, 0.93, 0.87)

SPREADS = [  # node, pose, states, (top edge, bottom edge) as (joint, offset along the bed), forearms on top
    ("SpreadOnBack", clips.lie_up, ["SleepUp", "SleepUpWave", "SleepUpAttack"],
     ("Spine", 0.1), ("Foot", -0.2), True),
    ("SpreadOnSide", clips.lie_side, ["SleepRight", "SleepRightWave", "SleepRightAttack"],
     ("Spine", 0.1), ("Foot", 0.06), False),
    ("SpreadFaceDown", clips.lie_down, ["SleepClimb"], ("Knee", 0.24), ("Foot", 0.1), False),
]
FOREARMS = [woman.NAMES.index(side + bone) for side in ("Left", "Right") for bone in ("LowerArm", "Hand")]


# ---- her body in a pose ------------------------------------------------------------------------
def pose_matrices(pose):
    out = {}
    for name, parent, offset in woman.BONES:
        local = np.eye(4)
        local[:3, :3] = woman.quat_matrix(glb.quat_euler(pose.get(name)))
        local[:3, 3] = pose.pelvis if name == "Pelvis" else offset
        out[name] = (out[parent] if parent else np.eye(4)) @ local
    root = np.eye(4)
    root[:3, :3] = woman.quat_matrix(pose.root_rot)
    root[:3, 3] = np.asarray(pose.root_pos) + (0, clips.WALK_LIFT, 0)  # her root on the walk surface
    return {name: root @ m for name, m in out.items()}


def posed(verts, weights, mats):
    h = np.concatenate([verts, np.ones((len(verts), 1))], axis=1)
    out = np.zeros_like(verts)
    for i, name in enumerate(woman.NAMES):
        w = weights[:, i]
        if np.any(w > 0):
            out += w[:, None] * (h @ (mats[name] @ np.linalg.inv(woman.REST[name])).T)[:, :3]
    return out


# Not under the blanket: her head, and the two garments that are stiff tubes around her (the towel
# is worn only in the bathroom; the skirt's flare would lift the blanket off every other outfit).
NOT_COVERED = ("Face", "Hair", "BathTowel", "PleatedSkirt")


def body_points(pose, forearms_on_top):
    """Her skin and her garments in the pose: whatever she wears of them, the blanket clears it. With
    her forearms on top, lying on her back, the blanket runs under them and they come out of it."""
    mats = pose_matrices(pose)
    parts = []
    for name, (v, w) in sorted(woman.SKINNED.items()):
        if name in NOT_COVERED:
            continue
        if forearms_on_top:
            keep = w[:, FOREARMS].sum(axis=1) < 0.5
            v, w = v[keep], w[keep]
        parts.append(posed(v, w, mats))
    return np.concatenate(parts), mats


def joint_z(mats, joint):
    if joint in ("Foot", "Knee"):
        bone = "LowerLeg" if joint == "Knee" else "Foot"
        return 0.5 * (mats["Left" + bone][2, 3] + mats["Right" + bone][2, 3])
    return mats[joint][2, 3]


# ---- the draped surface ------------------------------------------------------------------------
class Field:
    """Heights over the bed on a fine grid: x across the bed, z along it."""

    def __init__(self):
        self.x0, self.z0 = BED_X - BED_HALF - 0.1, BED_FOOT - 0.1
        self.nx = int(round((2 * BED_HALF + 0.2) / CELL)) + 1
        self.nz = int(round((BED_HEAD - BED_FOOT + 0.2) / CELL)) + 1

    def splat(self, points):
        h = np.full((self.nz, self.nx), -1.0)
        i = np.clip(np.round((points[:, 2] - self.z0) / CELL).astype(int), 0, self.nz - 1)
        j = np.clip(np.round((points[:, 0] - self.x0) / CELL).astype(int), 0, self.nx - 1)
        np.maximum.at(h, (i, j), points[:, 1])
        return h

    def sample(self, h, x, z):
        fx = np.clip((np.asarray(x) - self.x0) / CELL, 0, self.nx - 1.001)
        fz = np.clip((np.asarray(z) - self.z0) / CELL, 0, self.nz - 1.001)
        j, i = fx.astype(int), fz.astype(int)
        tx, tz = fx - j, fz - i
        a = h[i, j] * (1 - tx) + h[i, j + 1] * tx
        b = h[i + 1, j] * (1 - tx) + h[i + 1, j + 1] * tx
        return a * (1 - tz) + b * tz


def shifted(h, di, dj, fill):
    out = np.full_like(h, fill)
    n, m = h.shape
    out[max(0, di):n + min(0, di), max(0, dj):m + min(0, dj)] = h[max(0, -di):n - max(0, di),
                                                                   max(0, -dj):m - max(0, dj)]
    return out


def dilate(h, radius_cells, slope):
    """Cloth over a peak falls away from it at `slope`: the max of every peak's cone."""
    out = h.copy()
    r = radius_cells
    for di in range(-r, r + 1):
        for dj in range(-r, r + 1):
            d = math.hypot(di, dj)
            if 0 < d <= r:
                out = np.maximum(out, shifted(h, di, dj, -1.0) - slope * d * CELL)
    return out


def blur(h, sigma_cells):
    r = int(3 * sigma_cells)
    k = np.exp(-0.5 * (np.arange(-r, r + 1) / sigma_cells) ** 2)
    k /= k.sum()
    pad = np.pad(h, r, mode="edge")
    rows = np.stack([np.convolve(row, k, mode="valid") for row in pad])
    return np.stack([np.convolve(col, k, mode="valid") for col in rows.T]).T


def smoothstep(t):
    t = np.clip(t, 0, 1)
    return t * t * (3 - 2 * t)


def draped_heights(field, points, z_top, z_bottom):
    """The blanket's height over the bed: a soft tent over her, tucked close along its free edges."""
    floor = BED_TOP + 0.012
    under = points[(points[:, 2] < z_top + 0.02) & (points[:, 2] > z_bottom - 0.02)]
    h = field.splat(under)
    h = dilate(h, 1, 0.0)  # close the gaps between splatted points
    tent = np.maximum(blur(np.maximum(dilate(h, 22, 0.85) + 0.03, floor), 2.5), floor)
    tight = np.maximum(dilate(h, 2, 0.3) + 0.011, floor)
    zz = field.z0 + np.arange(field.nz)[:, None] * CELL
    xx = field.x0 + np.arange(field.nx)[None, :] * CELL
    edge = np.minimum(z_top - zz, zz - z_bottom)
    give = smoothstep(edge / 0.12)
    # Soft folds running across her, only ever lifting the cloth.
    folds = 0.005 * np.sin(zz * 23 + 3 * np.sin(xx * 7)) ** 2 * smoothstep((tent - floor) / 0.04)
    return tight + (np.maximum(tent + folds, tight) - tight) * give


def across(s, top_at_edge, sign):
    """Where the cloth is at distance s past the mattress edge: round the corner, then down."""
    arc = CORNER * math.pi / 2
    if s <= arc:
        a = s / CORNER
        return sign * CORNER * math.sin(a), top_at_edge - CORNER * (1 - math.cos(a))
    return sign * CORNER, top_at_edge - CORNER - (s - arc)


def over_edge(t, top_at_edge, sign):
    """A point a fraction t of the way from the mattress edge down to the hem of a hanging side."""
    arc = CORNER * math.pi / 2
    return across(t * (arc + max(0.0, top_at_edge - CORNER - HANG_TO)), top_at_edge, sign)


def cloth(field, heights, z_top, z_bottom, foot_flap=False, hang_steps=6):
    """The blanket as a grid of quads, its sides hanging over the mattress; UVs in metres / 0.3."""
    edge = BED_HALF + 0.012
    top_cols = np.linspace(-edge, edge, int(round(2 * edge / STEP)) + 1)
    hang = [k / hang_steps for k in range(hang_steps, 0, -1)]
    cols = [(-1, t) for t in hang] + [(0, s) for s in top_cols] + [(1, t) for t in reversed(hang)]
    rows = [(0, z) for z in np.linspace(z_bottom, z_top, max(2, int(round((z_top - z_bottom) / STEP)) + 1))]
    if foot_flap:
        rows = [(1, t) for t in hang] + rows
    verts, uvs = [], []
    for flap, rz in rows:
        z = z_bottom if flap else rz
        for side, c in cols:
            if side == 0:
                x, y, u = BED_X + c, float(field.sample(heights, BED_X + c, z)), c
            else:
                top = float(field.sample(heights, BED_X + side * edge, z))
                dx, y = over_edge(c, top, side)
                x, u = BED_X + side * edge + dx, side * (edge + c * 0.25)
            zz, v = z, z
            if flap:  # the end hanging over the foot of the bed
                dz, y = over_edge(rz, y, -1)
                zz, v = z_bottom + dz, z_bottom - rz * 0.25
            verts.append((x, y, zz))
            uvs.append((u / 0.3, v / 0.3))
    n = len(cols)
    faces = []
    for r in range(len(rows) - 1):
        for c in range(n - 1):
            a = r * n + c
            faces.append((a, a + n, a + n + 1, a + 1))
    top_row = np.asarray(verts[-n:])
    return np.asarray(verts), faces, [[uvs[i] for i in f] for f in faces], top_row


def hem(edge_points, radius=0.011):
    """A rolled hem along an edge, lying on the cloth."""
    points = np.asarray(edge_points) + (0, radius * 0.5, 0)
    v, f, _ = bu.tube(points, [radius] * len(points), 8)
    return v, f


def quilt_texture():
    """Cornflower cotton with a soft diamond stitching and a fine weave."""
    size = 256
    y, x = np.mgrid[0:size, 0:size] / size
    d1 = np.abs(((x + y) * 2) % 1 - 0.5)
    d2 = np.abs(((x - y) * 2) % 1 - 0.5)
    stitch = np.exp(-(np.minimum(d1, d2) / 0.018) ** 2)
    puff = 0.5 + 0.5 * np.minimum(d1, d2) / 0.5
    weave = 0.5 * (np.sin(x * size * math.pi) * np.sin(y * size * math.pi)) + 0.5
    grain = woman.noise(size, 32, 11)
    value = 0.9 + 0.1 * puff - 0.12 * stitch + 0.03 * (weave - 0.5) + 0.04 * (grain - 0.5)
    rgba = np.ones((size, size, 4))
    for c in range(3):
        rgba[..., c] = np.clip(np.asarray(QUILT)[c] * value, 0, 1)
    return rgba


def cover_object(name, parent, verts, faces, uvs, hems, materials, band_from=None):
    """The cloth, with its rolls; faces beyond `band_from` along the bed show the turned-down lining."""
    parts = [(verts, faces)] + hems
    v, f, _ = bu.merge(parts)
    mats = [1 if band_from is not None and verts[list(face)][:, 2].min() >= band_from - 1e-6 else 0
            for face in faces] + [0] * (len(f) - len(faces))
    hem_uvs = [[(0.5, 0.5)] * len(face) for face in f[len(faces):]]
    obj = bu.mesh_object(name, v, f, materials, mats, parent=parent, uvs=uvs + hem_uvs)
    return obj


def turned_back(field):
    """The blanket folded back over the foot of the bed: a soft pile ending in a rolled fold."""
    fold_at = -0.22
    zz = field.z0 + np.arange(field.nz)[:, None] * CELL
    xx = field.x0 + np.arange(field.nx)[None, :] * CELL
    rise = smoothstep((zz - BED_FOOT) / 0.25)
    lumps = 0.006 * np.sin(xx * 11 + 2 * np.sin(zz * 9)) ** 2
    side = smoothstep((BED_HALF - np.abs(xx - BED_X)) / 0.12)
    h = BED_TOP + 0.014 + (0.035 + 0.02 * rise) * side + lumps * side
    v, f, uv, top_row = cloth(field, h, fold_at, BED_FOOT, foot_flap=True)
    # The fold: a roll along the pile's head end, as thick as the pile.
    fold = top_row + (0, -0.012, 0.018)
    rv, rf = hem(fold, 0.03)
    return v, f, uv, [(rv, rf)]


def build():
    woman.SKINNED.clear()
    woman.LODS = False  # only the shapes count here
    woman.build()  # her skin and garments, for their shapes in the bed poses
    bu.reset_scene()
    quilt = bu.material("Quilt", (1, 1, 1), roughness=0.9, image=bu.image_from_array("QuiltWeave",
                                                                                    quilt_texture()))
    lining = bu.material("QuiltHem", CREAM, roughness=0.85)
    for m in (quilt, lining):
        m.use_backface_culling = False
    root = bu.empty("BedCover")
    field = Field()
    names = []
    for name, pose_fn, states, (top_joint, top_off), (bottom_joint, bottom_off), forearms_on_top in SPREADS:
        points, mats = body_points(pose_fn(), forearms_on_top)
        z_top = joint_z(mats, top_joint) + top_off
        z_bottom = max(BED_FOOT + 0.04, joint_z(mats, bottom_joint) + bottom_off)
        heights = draped_heights(field, points, z_top, z_bottom)
        # Down to the foot of the bed, it hangs over the end there.
        v, f, uv, _ = cloth(field, heights, z_top, z_bottom, foot_flap=z_bottom <= BED_FOOT + 0.04 + 1e-6)
        cover_object(name, root, v, f, uv, [], [quilt, lining], band_from=z_top - 0.065)
        names.append((name, states))
    v, f, uv, hems = turned_back(field)
    cover_object("TurnedBack", root, v, f, uv, hems, [quilt, lining])
    return names


def main():
    out = os.environ.get("NB_MODELS", os.path.join(os.path.dirname(__file__), "..", "content", "models"))
    names = build()
    path = os.path.abspath(os.path.join(out, "bedcover.glb"))
    bu.export_glb(path)
    g = glb.Glb(path)
    for name, states in names:
        g.json["nodes"][g.node_index(name)]["extras"] = {"coverStates": states}
    g.json["nodes"][g.node_index("TurnedBack")]["extras"] = {"turnedBack": True}
    glb.recompute_normals(g)
    g.save(path)
    print("wrote", path)


if __name__ == "__main__":
    main()
