"""The mosquito skins of content/data/skins.json, one .glb each: content/models/mosquito<id>.glb.

Nodes (names the game finds): Mosquito (the whole, sized per skin) / Lean / Body / {Thorax, Head,
EyeL, EyeR, Proboscis, AntennaL, AntennaR, Abdomen / {Belly, Blood}, WingL / BladeL, WingR / BladeR,
WingBlurL, WingBlurR, Leg0..Leg5, Outline}, with AbdomenOutline under Abdomen. Blood is the red inside of
the abdomen: at scale 1 it hides in the belly, and grows through it as the abdomen fills while drawing. The
blur arcs stand for the beating wings in flight; the clips "Move", "Smoking", "BeAttack", "Dead" and "Attack"
key the nodes above. The two outlines are inside-out shells a little larger than what they wrap (see shell()).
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

PROBOSCIS_POS = (0, -0.0005, 0.0175)

def load_looks():
    """Each skin's look from the game's skin list, content/data/skins.json, in model-number order."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "data", "skins.json")
    with open(path, encoding="utf-8") as f:
        skins = sorted(json.load(f)["skins"], key=lambda skin: skin["id"])
    return [{k: tuple(v) if isinstance(v, list) else v for k, v in skin["look"].items()} for skin in skins]


LOOKS = load_looks()


def wing_texture(color):
    """The wing blade: clear membrane with darker veins and rim, alpha in the texture."""
    h, w = 64, 128
    y, x = np.mgrid[0:h, 0:w]
    u = (x + 0.5) / w * 2 - 1
    v = (y + 0.5) / h * 2 - 1
    r = np.sqrt(u * u + v * v)
    inside = r < 1
    veins = np.zeros_like(u)
    for k in (-0.5, -0.15, 0.2, 0.5):
        veins = np.maximum(veins, np.exp(-((v - k * (1 - 0.3 * u)) * 22) ** 2))
    rim = np.clip((r - 0.86) / 0.14, 0, 1)
    alpha = np.where(inside, 0.22 + 0.45 * veins + 0.5 * rim, 0.0)
    rgba = np.zeros((h, w, 4))
    shade = 1 - 0.45 * np.maximum(veins, rim)
    for c in range(3):
        rgba[..., c] = color[c] * shade
    rgba[..., 3] = np.clip(alpha, 0, 0.85)
    return rgba


def blur_texture(color):
    """The beating wing as a motion blur over its stroke: a soft arc, densest where the wing turns at
    either end of the stroke and fading out toward both edges, the root and the tip, with the veins
    drawn out into faint rings."""
    h, w = 64, 128
    y, x = np.mgrid[0:h, 0:w]
    s = (x + 0.5) / w  # along the stroke, 0 down .. 1 up
    a = 1 - (y + 0.5) / h  # out along the wing, 0 at the root .. 1 at the tip

    def smooth(e0, e1, v):
        k = np.clip((v - e0) / (e1 - e0), 0, 1)
        return k * k * (3 - 2 * k)

    across = smooth(0.0, 0.22, s) * smooth(0.0, 0.22, 1 - s)
    turns = np.exp(-((s - 0.16) * 6) ** 2) + np.exp(-((s - 0.84) * 6) ** 2)
    along = smooth(0.02, 0.2, a) * (1 - smooth(0.72, 1.0, a)) * (1 - 0.3 * a)
    rings = sum(np.exp(-((a - k) * 40) ** 2) for k in (0.34, 0.52, 0.68))
    alpha = (0.55 + 0.25 * turns + 0.1 * rings) * across * along
    rgba = np.zeros((h, w, 4))
    for c in range(3):
        rgba[..., c] = color[c] * (1 - 0.15 * np.clip(rings, 0, 1)) * (0.92 + 0.08 * a)
    rgba[..., 3] = np.clip(alpha, 0, 0.72)
    return rgba


# A pale line round the body and legs: the dark body reads on light skin by itself, and the line outlines
# it on dark skin and in dark rooms. Widths in metres out from the surface.
OUTLINE_COLOR = (0.86, 0.92, 1.0)
OUTLINE_BODY = 0.0008
OUTLINE_LEGS = 0.0004


def outline_material(index):
    """Unlit: black, with the outline's colour as its glow, so it shows the same in any light."""
    m = bu.material(f"MosquitoOutline{index}", (0, 0, 0), roughness=1.0, emission=OUTLINE_COLOR)
    m.node_tree.nodes["Principled BSDF"].inputs["Specular"].default_value = 0.0
    m.use_backface_culling = True
    return m


def shell(v, f, grow):
    """The inverted hull of a closed mesh: each vertex moved out along its smooth normal by `grow`, the
    faces turned inward. Drawn with back faces culled, only its far side shows, as a line round
    the part's silhouette, in one draw and without a pass of its own."""
    v = np.asarray(v, dtype=np.float64)
    keys = np.round(v * 1e6).astype(np.int64)
    _, group = np.unique(keys, axis=0, return_inverse=True)
    group = group.ravel()
    normals = np.zeros((group.max() + 1, 3))
    for face in f:
        p = v[list(face)]
        n = np.zeros(3)
        for i in range(1, len(face) - 1):
            n += np.cross(p[i] - p[0], p[i + 1] - p[0])
        for i in face:
            normals[group[i]] += n
    n = normals[group]
    n /= np.maximum(np.linalg.norm(n, axis=1, keepdims=True), 1e-12)
    # The parts' faces do not all turn the same way (their materials are two-sided): the sign of the
    # volume they enclose tells which way is out, and the shell's faces are made to turn in.
    volume = sum(np.dot(v[face[0]], np.cross(v[face[i]], v[face[i + 1]])) for face in f
                 for i in range(1, len(face) - 1))
    if volume > 0:
        return v + n * grow, [tuple(reversed(face)) for face in f]
    return v - n * grow, [tuple(face) for face in f]


def outline_parts(parts, grow):
    """The shells of several (verts, faces) parts as one mesh, for one draw."""
    v, f, _ = bu.merge([shell(v, f, grow) for v, f in parts])
    return v, f


def abdomen_profile(n, length, girth):
    """Points and radii of the abdomen from the waist (z=0) back, with a slight droop."""
    s = np.linspace(0, 1, n)
    z = -length * s
    y = -0.0025 * s ** 2
    r = girth * (np.sin(np.pi * np.clip(s * 0.92 + 0.06, 0, 1)) ** 0.7) * (1 - 0.25 * s)
    # Each segment swells a little between the joints.
    r *= 1 + 0.06 * np.cos(s * 7 * 2 * np.pi)
    r = np.maximum(r, girth * 0.12)
    return np.stack([np.zeros(n), y, z], axis=1), r


def build(index):
    look = LOOKS[index]
    bu.reset_scene()
    dark = bu.material(f"MosquitoBody{index}", look["body"], roughness=0.35)
    band = bu.material(f"MosquitoBand{index}", look["band"], roughness=0.5)
    legs = bu.material(f"MosquitoLegs{index}", look["legs"], roughness=0.45)
    eye = bu.material(f"MosquitoEye{index}", look["eye"], roughness=0.15, emission=look.get("glow"))
    # The blood a little aglow, so the filling abdomen shows red on dark skin as on light.
    blood = bu.material(f"MosquitoBlood{index}", (0.85, 0.05, 0.07), roughness=0.2, emission=(0.3, 0.01, 0.02))
    blade = bu.material(f"MosquitoWing{index}", look["wing"], roughness=0.2,
                        image=bu.image_from_array(f"MosquitoWing{index}", wing_texture(look["wing"])))
    # The blur glows a little of its own, so it stays a pale haze in a dark room, not a grey smudge.
    blur = bu.material(f"MosquitoWingBlur{index}", look["wing"], roughness=0.5, emission=(0.3, 0.3, 0.3),
                       image=bu.image_from_array(f"MosquitoWingBlur{index}", blur_texture(look["wing"])))

    outline_look = outline_material(index)
    rigid = []  # the parts fixed to the body, for its outline (the proboscis thrusts, so it has none)

    root = bu.empty("Mosquito")
    root.scale = (look["scale"],) * 3
    lean = bu.empty("Lean", root)
    body = bu.empty("Body", lean)

    # Thorax: humped, a pale line down the back for the patterned skins.
    def hump(v):
        v = v.copy()
        v[:, 1] += 0.0012 * np.clip(v[:, 1] / 0.004, 0, 1) * np.cos(np.clip(v[:, 2] / 0.0055, -1, 1) * 1.2)
        return v
    v, f = bu.ellipsoid((0, 0, 0), (0.0040, 0.0036, 0.0056), 14, 10, bulge=hump)
    rigid.append(bu.ellipsoid((0, 0, 0), (0.0040, 0.0036, 0.0056), 10, 7, bulge=hump))
    mats = []
    for face in f:
        c = v[list(face)].mean(axis=0)
        mats.append(1 if look["dorsal"] and abs(c[0]) < 0.0009 and c[1] > 0.002 else 0)
    bu.mesh_object("Thorax", v, f, [dark, band], mats, parent=body)

    v, f = bu.ellipsoid((0, 0.0006, 0.0068), (0.0026, 0.0026, 0.0026), 10, 7)
    bu.mesh_object("Head", v, f, [dark], parent=body)
    # The eyes stand out of the head by less than the line is wide: the head's line goes round them too.
    rigid.append(bu.ellipsoid((0, 0.0008, 0.0071), (0.0031, 0.0029, 0.0031), 8, 5))
    for side, name in ((-1, "EyeL"), (1, "EyeR")):
        v, f = bu.ellipsoid((side * 0.0016, 0.001, 0.0078), (0.0017, 0.0019, 0.0017), 10, 7)
        bu.mesh_object(name, v, f, [eye], parent=body)

    # Proboscis: from under the head to a fine tip, drooping a little; palps beside it.
    n = 10
    s = np.linspace(0, 1, n)
    pts = np.stack([np.zeros(n), -0.0004 - 0.0012 * s ** 1.5, 0.0085 + 0.0145 * s], axis=1)
    pts -= np.asarray(PROBOSCIS_POS)
    tv, tf, _ = bu.tube(pts, 0.00055 * (1 - 0.75 * s), 6)
    parts = [(tv, tf)]
    for side in (-1, 1):
        m = 5
        q = np.linspace(0, 1, m)
        ppts = np.stack([side * (0.0006 + 0.0003 * q), -0.0006 - 0.0005 * q, 0.0086 + 0.0045 * q], axis=1)
        parts.append(bu.tube(ppts - np.asarray(PROBOSCIS_POS), 0.00035 * (1 - 0.4 * q), 5)[:2])
    v, f, _ = bu.merge(parts)
    bu.mesh_object("Proboscis", v, f, [legs], parent=body, location=PROBOSCIS_POS)

    for side, name in ((-1, "AntennaL"), (1, "AntennaR")):
        m = 6
        q = np.linspace(0, 1, m)
        apts = np.stack([side * (0.0009 + 0.0022 * q), 0.0022 + 0.0045 * q, 0.0092 + 0.0035 * q - 0.001 * q ** 2],
                        axis=1)
        v, f, _ = bu.tube(apts, 0.0003 * (1 - 0.5 * q), 5)
        bu.mesh_object(name, v, f, [legs], parent=body)

    # Abdomen: a segmented spindle; the patterned skins carry a pale band at the back of each segment.
    abdomen = bu.empty("Abdomen", body, location=(0, 0.0003, -0.0045))
    girth = 0.0034 * look["belly"]
    pts, radii = abdomen_profile(31, 0.019, girth)
    v, f, rings = bu.tube(pts, radii, 10)
    if look["belly_bands"]:
        mats = [1 if (r % 4) == 3 and 2 <= r < 28 else 0 for r in rings]
    else:
        mats = [0] * len(f)
    bu.mesh_object("Belly", v, f, [dark, band], mats, parent=abdomen)
    # Its outline is the abdomen's own, so it swells with it as it fills.
    # Eight sides (seen end on from behind, fewer show as corners): the radius to their corners such that
    # their flats lie where the belly's round is.
    v, f = outline_parts([bu.tube(pts[::2], radii[::2] / math.cos(math.pi / 8), 8)[:2]], OUTLINE_BODY)
    bu.mesh_object("AbdomenOutline", v, f, [outline_look], parent=abdomen)
    pts, radii = abdomen_profile(12, 0.019, girth)
    v, f, _ = bu.tube(pts * [1, 1, 0.96], radii * 0.9, 8)
    bu.mesh_object("Blood", v, f, [blood], parent=abdomen)

    # Wings: a blade on each pivot, and the blur fan swept by the beat between 25 deg down and 55 up.
    for side, name in ((-1, "L"), (1, "R")):
        pivot = bu.empty("Wing" + name, body, location=(side * 0.0015, 0.0034, -0.001))
        length, width = 0.017, 0.0046
        yaw = math.radians(18)
        outline = []
        k = 16
        for i in range(k + 1):  # trailing edge out to the tip, then the leading edge back
            a = i / k
            outline.append((a, -width * 0.62 * math.sin(math.pi * a) ** 0.8))
        for i in range(k - 1, 0, -1):
            a = i / k
            outline.append((a, width * 0.38 * math.sin(math.pi * a) ** 0.8))
        verts, uv = [], []
        for a, z in outline:
            x = length * a
            verts.append((side * (x * math.cos(yaw) + z * math.sin(yaw)), 0, z * math.cos(yaw) - x * math.sin(yaw)))
            uv.append((a, 0.5 + z / (1.24 * width)))
        faces = [tuple(range(len(verts))) if side > 0 else tuple(reversed(range(len(verts))))]
        uv = [uv if side > 0 else list(reversed(uv))]
        bu.mesh_object("Blade" + name, verts, faces, [blade], parent=pivot, uvs=uv, smooth=False)

        fan_v, fan_f, fan_uv = [], [], []
        steps = 14
        for i in range(steps + 1):
            s = i / steps
            a = math.radians(-25 + 80 * s)  # up is positive
            for rr, t in ((0.0012, 1.0), (length * 0.98, 0.0)):
                fan_v.append((side * rr * math.cos(a) * math.cos(yaw), rr * math.sin(a),
                              -rr * math.cos(a) * math.sin(yaw) - 0.002 * (1 - t)))
        for i in range(steps):
            a, b = 2 * i, 2 * i + 2
            fan_f.append((a, b, b + 1, a + 1) if side > 0 else (a, a + 1, b + 1, b))
            su, sv = i / steps, (i + 1) / steps
            corners = [(su, 0.0), (sv, 0.0), (sv, 1.0), (su, 1.0)]
            fan_uv.append(corners if side > 0 else [corners[0], corners[3], corners[2], corners[1]])
        bu.mesh_object("WingBlur" + name, fan_v, fan_f, [blur], parent=body, uvs=fan_uv, smooth=False,
                       location=(side * 0.0015, 0.0034, -0.001))

    # Six long legs: front pair reaching forward, hind pair back and raised, pale bands on the shins.
    legs_outline = []
    for i in range(6):
        side = -1 if i < 3 else 1
        row = i % 3
        reach = (0.9, 0.0, -1.2)[row]
        hip = np.array([side * 0.0022, -0.0028, 0.0026 - 0.0026 * row])
        knee = hip + [side * 0.008, 0.0045, 0.004 * reach + 0.001]
        ankle = knee + [side * 0.0055, -0.011, 0.005 * reach]
        tip = ankle + [side * 0.004, -0.006 - 0.002 * (row == 2), 0.009 * reach + 0.002 * (row == 1)]
        if row == 2:
            tip = ankle + [side * 0.003, 0.001, -0.012]
        pts, radii, frac = [], [], []
        segments = ((hip, knee, 0.00062, 0.0005, 5), (knee, ankle, 0.0005, 0.00036, 7),
                    (ankle, tip, 0.00036, 0.00022, 8))
        for k, (a, b, ra, rb, n) in enumerate(segments):
            for j in range(n):
                s = j / n
                pts.append(a + (b - a) * s)
                radii.append(ra + (rb - ra) * s + (0.00008 if j == 0 and k > 0 else 0))
                frac.append(k + s)
        pts.append(tip)
        radii.append(0.0002)
        frac.append(3.0)
        v, f, rings = bu.tube(np.asarray(pts) - hip, radii, 5)
        bands = look["leg_bands"]
        mats = []
        for r in rings:
            x = frac[r]
            pale = x >= 1.3 and ((x - 1.3) * bands / 1.7) % 1 > 0.62
            mats.append(1 if pale else 0)
        bu.mesh_object(f"Leg{i}", v, f, [legs, band], mats, parent=body, location=hip)
        legs_outline.append((np.asarray(pts)[::2], np.asarray(radii)[::2]))

    v, f = outline_parts(rigid, OUTLINE_BODY)
    lv, lf = outline_parts([bu.tube(p, r, 3)[:2] for p, r in legs_outline], OUTLINE_LEGS)
    v, f, _ = bu.merge([(v, f), (lv, lf)])
    bu.mesh_object("Outline", v, f, [outline_look], parent=body)
    return root


# ---- clips -----------------------------------------------------------------------------------
def flap(period, length, up=55, down=25):
    left, right = [], []
    t = 0.0
    while t <= length + 1e-4:
        left.append((t, glb.quat_euler((0, 0, -up))))
        right.append((t, glb.quat_euler((0, 0, up))))
        if t + period / 2 <= length + 1e-6:
            left.append((t + period / 2, glb.quat_euler((0, 0, down))))
            right.append((t + period / 2, glb.quat_euler((0, 0, -down))))
        t += period
    return [("WingL", "rotation", left, "LINEAR"), ("WingR", "rotation", right, "LINEAR")]


# While it draws, the abdomen fills over the first seconds and the red blood shows through, then stays
# full with a slow pumping until the draw is left (the state loops, but only after HOLD_SECONDS).
FILL_SECONDS = 1.6
HOLD_SECONDS = 20.0


def filling():
    full = np.array((1.6, 1.7, 1.25))
    keys = [(0.0, (1.0, 1.0, 1.0))]
    for k in range(1, 5):
        keys.append((FILL_SECONDS * k / 4, tuple(1 + (full - 1) * k / 4)))
    t, pump = FILL_SECONDS, 0
    while t + 0.6 <= HOLD_SECONDS:
        t += 0.6
        pump ^= 1
        keys.append((round(t, 3), tuple(full * (1.04 if pump else 1.0))))
    return keys


def still(node, path, value):
    return (node, path, [(0.0, value)], "STEP")


def add_clips(g):
    one = (1.0, 1.0, 1.0)
    zero = (0.0, 0.0, 0.0)
    ident = (0.0, 0.0, 0.0, 1.0)
    shown = [still("WingBlurL", "scale", one), still("WingBlurR", "scale", one),
             still("BladeL", "scale", (0.001,) * 3), still("BladeR", "scale", (0.001,) * 3)]
    folded = [still("WingBlurL", "scale", (0.001,) * 3), still("WingBlurR", "scale", (0.001,) * 3),
              still("BladeL", "scale", one), still("BladeR", "scale", one)]

    # The blur arcs sway with the beat, toward where the wing is: up as it tops the stroke, down as it
    # ends it, so the blur reads as a wing in motion rather than two still sails.
    sway = [(f"WingBlur{name}", "rotation",
             [(0, glb.quat_euler((0, 0, 8 * up))), (0.04, glb.quat_euler((0, 0, -8 * up))),
              (0.08, glb.quat_euler((0, 0, 8 * up)))], "LINEAR") for name, up in (("L", -1), ("R", 1))]
    g.add_animation("Move", flap(0.08, 0.08) + shown + sway + [
        ("Body", "translation", [(0, zero), (0.04, (0, 0.0004, 0)), (0.08, zero)], "LINEAR"),
        still("Body", "rotation", ident), still("Abdomen", "scale", one), still("Blood", "scale", one),
        still("Proboscis", "translation", PROBOSCIS_POS)])

    g.add_animation("Smoking", folded + [
        still("Body", "rotation", glb.quat_euler((12, 0, 0))), still("Body", "translation", zero),
        still("WingL", "rotation", glb.quat_euler((0, -25, 8))),
        still("WingR", "rotation", glb.quat_euler((0, 25, -8))),
        ("Abdomen", "scale", filling(), "LINEAR"),
        ("Blood", "scale", [(0, one), (FILL_SECONDS, (1.32,) * 3), (HOLD_SECONDS, (1.32,) * 3)], "LINEAR"),
        still("Proboscis", "translation", PROBOSCIS_POS)])

    g.add_animation("BeAttack", flap(0.1, 0.4, 70, 40) + shown + [
        ("Body", "translation", [(0, zero), (0.05, (0.004, 0.005, -0.006)), (0.16, (-0.003, -0.002, 0.002)),
                                 (0.4, zero)], "LINEAR"),
        ("Body", "rotation", glb.keep_hemisphere([(0, ident), (0.05, glb.quat_euler((-25, 10, 40))),
                                                  (0.16, glb.quat_euler((10, -5, -25))), (0.4, ident)]), "LINEAR"),
        still("Abdomen", "scale", one)])

    g.add_animation("Dead", folded + [
        ("Body", "rotation", glb.keep_hemisphere([(0, ident), (0.5, glb.quat_euler((30, 40, 100))),
                                                  (1.2, glb.quat_euler((0, 80, 180)))]), "LINEAR"),
        ("Body", "translation", [(0, zero), (0.3, (0, 0.003, 0)), (1.2, (0, -0.012, 0))], "LINEAR"),
        ("WingL", "rotation", [(0, glb.quat_euler((0, 0, -50))), (0.2, glb.quat_euler((0, 0, 20))),
                               (0.4, glb.quat_euler((0, 0, -30))), (1.2, glb.quat_euler((0, -20, 5)))], "LINEAR"),
        ("WingR", "rotation", [(0, glb.quat_euler((0, 0, 50))), (0.2, glb.quat_euler((0, 0, -20))),
                               (0.4, glb.quat_euler((0, 0, 30))), (1.2, glb.quat_euler((0, 20, -5)))], "LINEAR"),
        ("Abdomen", "scale", [(0, one), (1.2, (0.85, 0.8, 1))], "LINEAR")])

    tip = PROBOSCIS_POS
    g.add_animation("Attack", flap(0.075, 0.3) + shown + [
        ("Proboscis", "translation", [(0, tip), (0.08, (tip[0], tip[1], tip[2] + 0.009)), (0.3, tip)], "LINEAR"),
        ("Body", "translation", [(0, zero), (0.08, (0, 0, 0.005)), (0.3, zero)], "LINEAR"),
        ("Body", "rotation", [(0, ident), (0.08, glb.quat_euler((8, 0, 0))), (0.3, ident)], "LINEAR")])


def main():
    out = os.environ.get("NB_MODELS", os.path.join(os.path.dirname(__file__), "..", "content", "models"))
    for index in range(len(LOOKS)):
        build(index)
        path = os.path.abspath(os.path.join(out, f"mosquito{index}.glb"))
        bu.export_glb(path)
        g = glb.Glb(path)
        add_clips(g)
        glb.recompute_normals(g)
        g.save(path)
        print("wrote", path)


if __name__ == "__main__":
    main()
