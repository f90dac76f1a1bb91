"""Her clips: whole-body poses keyed per bone, in the game's axes (Euler degrees per bone: x tilt,
y turn, z roll, applied as turn * tilt * roll). Written into the .glb by woman.py.

A clip keys the bones of its mask, the "Pelvis" position when it moves her hips, the model node
("Model": her place and turn under her root) for whole-body clips, and the "HitWeight" curve the
behaviour reads (animation extras, see the README).
"""
import math

import glb

ALL_BONES = ["Pelvis", "Spine", "Chest", "Neck", "Head", "LeftUpperArm", "LeftLowerArm", "LeftHand",
             "RightUpperArm", "RightLowerArm", "RightHand", "LeftUpperLeg", "LeftLowerLeg", "LeftFoot",
             "RightUpperLeg", "RightLowerLeg", "RightFoot"]
PELVIS_REST = (0.0, 0.92, 0.0)
SAMPLES_PER_SECOND = 30


class Pose:
    def __init__(self):
        self.e = {}
        self.root_pos = (0.0, 0.0, 0.0)
        self.root_rot = (0.0, 0.0, 0.0, 1.0)
        self.pelvis = PELVIS_REST
        self.hit_weight = 0.0

    def copy(self):
        p = Pose()
        p.e = dict(self.e)
        p.root_pos, p.root_rot, p.pelvis, p.hit_weight = self.root_pos, self.root_rot, self.pelvis, self.hit_weight
        return p

    def set(self, bone, euler):
        self.e[bone] = tuple(float(c) for c in euler)
        return self

    def add(self, bone, euler):
        old = self.e.get(bone, (0.0, 0.0, 0.0))
        self.e[bone] = tuple(a + b for a, b in zip(old, euler))
        return self

    def get(self, bone):
        return self.e.get(bone, (0.0, 0.0, 0.0))


def v_add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def v_sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def normalize(v):
    n = math.sqrt(sum(c * c for c in v))
    return tuple(c / n for c in v)


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def orient(forward, up):
    """The turn that takes +Z to `forward` and +Y to `up`."""
    f = normalize(forward)
    d = sum(a * b for a, b in zip(up, f))
    u = normalize(tuple(a - f_ * d for a, f_ in zip(up, f)))
    return glb.quat_from_basis(cross(u, f), u, f)


def place_pelvis(p, rot, pelvis_at):
    p.root_rot = rot
    p.root_pos = v_sub(pelvis_at, glb.quat_rotate(rot, p.pelvis))


class Mask:
    def __init__(self, bones, root=False, pelvis=False, hit_weight=False):
        self.bones, self.root, self.pelvis, self.hit_weight = bones, root, pelvis, hit_weight


def everything():
    return Mask(list(ALL_BONES), True, True, True)


def smooth_keys(keys, length, lerp):
    """Samples smoothstep-eased keys (flat tangents at each key) into linear keys."""
    out = []
    n = max(1, int(round(length * SAMPLES_PER_SECOND)))
    for i in range(n + 1):
        t = length * i / n
        j = 0
        while j + 1 < len(keys) and keys[j + 1][0] <= t:
            j += 1
        if j + 1 >= len(keys):
            out.append((t, keys[-1][1]))
            continue
        t0, a = keys[j]
        t1, b = keys[j + 1]
        u = (t - t0) / (t1 - t0) if t1 > t0 else 1.0
        u = u * u * (3 - 2 * u)
        out.append((t, lerp(a, b, u)))
    # Keys that fall between samples are kept exactly, so holds and peaks stay where they were put.
    times = {round(t, 6) for t, _ in out}
    for t, v in keys:
        if round(t, 6) not in times and t <= length:
            out.append((t, v))
    out.sort(key=lambda k: k[0])
    return out


def lerp_vec(a, b, u):
    return tuple(x + (y - x) * u for x, y in zip(a, b))


def slerp(a, b, u):
    d = sum(x * y for x, y in zip(a, b))
    if d < 0:
        b, d = tuple(-c for c in b), -d
    if d > 0.9995:
        return normalize(lerp_vec(a, b, u))
    th = math.acos(min(1.0, d))
    s = math.sin(th)
    wa, wb = math.sin((1 - u) * th) / s, math.sin(u * th) / s
    return tuple(wa * x + wb * y for x, y in zip(a, b))


class Clip:
    def __init__(self, name, length, loop, keys, mask=None):
        self.name, self.length, self.loop, self.keys = name, length, loop, keys
        self.mask = mask or everything()

    def channels(self):
        out = []
        for bone in self.mask.bones:
            k = [(t, glb.quat_euler(p.get(bone))) for t, p in self.keys]
            out.append((bone, "rotation", glb.keep_hemisphere(smooth_keys(k, self.length, slerp)), "LINEAR"))
        if self.mask.pelvis:
            k = [(t, p.pelvis) for t, p in self.keys]
            out.append(("Pelvis", "translation", smooth_keys(k, self.length, lerp_vec), "LINEAR"))
        if self.mask.root:
            out.append(("Model", "translation",
                        smooth_keys([(t, p.root_pos) for t, p in self.keys], self.length, lerp_vec), "LINEAR"))
            out.append(("Model", "rotation", glb.keep_hemisphere(
                smooth_keys([(t, p.root_rot) for t, p in self.keys], self.length, slerp)), "LINEAR"))
        return out

    def extras(self):
        extras = {"loop": self.loop, "length": self.length}
        if self.mask.hit_weight:
            extras["parameters"] = {"HitWeight": [[round(t, 6), round(p.hit_weight, 6)] for t, p in self.keys]}
        return extras


# ---- poses -----------------------------------------------------------------------------------
def stand():
    p = Pose()
    p.set("LeftUpperArm", (2, 0, -7)).set("RightUpperArm", (2, 0, 7))
    p.set("LeftLowerArm", (-12, 0, 0)).set("RightLowerArm", (-12, 0, 0))
    p.set("LeftHand", (0, 0, 4)).set("RightHand", (0, 0, -4))
    p.set("LeftUpperLeg", (0, 0, -1.5)).set("RightUpperLeg", (0, 0, 1.5))
    return p


# Her root stands on the walk surface, a hair above the floors (the navigation mesh's own rounding):
# the heights of the poses that rest on something below are given from the floor, less this.
WALK_LIFT = 0.002
# Her hips' joint over the mattress (its top 0.52 above the floor): her back, her hip or her belly
# rests on it, sinking a little where a body is heaviest.
BED_UP = (-1.15, 0.615 - WALK_LIFT, -0.73 + 0.92)
BED_SIDE = (-1.2, 0.685 - WALK_LIFT, -0.81 + 0.92)
BED_DOWN = (-1.15, 0.635 - WALK_LIFT, -0.81 + 0.92)


def lie_up():
    """On her back, her head raised on the pillow, her hands folded on the blanket over her belly and her
    legs stretched out with the heels on the mattress."""
    p = Pose()
    p.set("Chest", (4, 0, 0)).set("Neck", (24, 0, 0)).set("Head", (10, 0, 0))
    p.set("LeftUpperArm", (-2, 0, -13)).set("RightUpperArm", (-2, 0, 13))
    p.set("LeftLowerArm", (-100, 62, 0)).set("RightLowerArm", (-96, -58, 0))
    p.set("LeftHand", (0, 0, 10)).set("RightHand", (0, 0, -10))
    p.set("LeftUpperLeg", (1, 0, -3)).set("RightUpperLeg", (0, 0, 4))
    p.set("LeftLowerLeg", (3, 0, 0)).set("RightLowerLeg", (6, 0, 0))
    p.set("LeftFoot", (25, 0, 0)).set("RightFoot", (22, 0, 0))
    place_pelvis(p, orient((0, 1, 0), (0, 0, 1)), BED_UP)
    return p


def lie_side():  # on her left side, facing the room (+X), curled a little
    p = Pose()
    p.set("Spine", (8, 0, 0)).set("Neck", (10, 0, -12)).set("Head", (5, 0, -10))
    p.set("LeftUpperArm", (-80, 0, -5)).set("LeftLowerArm", (-70, 0, 0))
    p.set("RightUpperArm", (-35, 0, 8)).set("RightLowerArm", (-50, 0, 0))
    p.set("LeftUpperLeg", (-40, 0, 0)).set("LeftLowerLeg", (60, 0, 0))
    p.set("RightUpperLeg", (-55, 0, 0)).set("RightLowerLeg", (70, 0, 0))
    p.set("LeftFoot", (15, 0, 0)).set("RightFoot", (15, 0, 0))
    place_pelvis(p, orient((1, 0, 0), (0, 0, 1)), BED_SIDE)
    return p


def lie_down():  # face down, head turned toward the room
    p = Pose()
    p.set("Neck", (-5, 35, 0)).set("Head", (-5, 40, 0))
    p.set("LeftUpperArm", (0, 0, -55)).set("LeftLowerArm", (-95, 0, 0))
    p.set("RightUpperArm", (0, 0, 55)).set("RightLowerArm", (-95, 0, 0))
    p.set("LeftUpperLeg", (0, 0, -6)).set("RightUpperLeg", (-25, 0, 18)).set("RightLowerLeg", (45, 0, 0))
    p.set("LeftFoot", (-40, 0, 0)).set("RightFoot", (-30, 0, 0))
    place_pelvis(p, orient((0, -1, 0), (0, 0, 1)), BED_DOWN)
    return p


def sit_on_bed():
    p = stand()
    p.pelvis = (0, 0.56, -0.08)
    p.set("Spine", (10, 0, 0)).set("Chest", (4, 0, 0))
    p.set("LeftUpperLeg", (-85, 0, -4)).set("RightUpperLeg", (-85, 0, 4))
    p.set("LeftLowerLeg", (85, 0, 0)).set("RightLowerLeg", (85, 0, 0))
    p.set("LeftUpperArm", (-20, 0, -12)).set("RightUpperArm", (-20, 0, 12))
    p.set("LeftLowerArm", (-40, 0, 0)).set("RightLowerArm", (-40, 0, 0))
    p.root_rot = orient((1, 0, 0), (0, 1, 0))
    p.root_pos = (-0.32, 0, 0)
    return p


def stand_turned(at):
    p = stand()
    p.root_rot = orient((1, 0, 0), (0, 1, 0))
    p.root_pos = at
    return p


def in_tub():
    p = Pose()
    up = normalize((0, 0.55, 0.84))
    fwd = normalize((0, 0.84, -0.55))
    p.set("Neck", (18, 0, 0)).set("Head", (8, 0, 0))
    p.set("LeftUpperArm", (-20, 0, -14)).set("RightUpperArm", (-20, 0, 14))
    p.set("LeftLowerArm", (-35, 0, 0)).set("RightLowerArm", (-35, 0, 0))
    p.set("LeftUpperLeg", (-45, 0, -4)).set("RightUpperLeg", (-55, 0, 5))
    p.set("LeftLowerLeg", (30, 0, 0)).set("RightLowerLeg", (45, 0, 0))
    place_pelvis(p, orient(fwd, up), (0.725, 0.29 - WALK_LIFT, -0.1))
    return p


def stand_in_tub():
    return stand_turned((0.72, 0.12, 0))


def with_wipe(p, phase):
    p = p.copy()
    p.set("LeftUpperArm", (-62, 12 * phase, -12)).set("RightUpperArm", (-62, -12 * phase, 12))
    p.set("LeftLowerArm", (-118 - 12 * phase, 0, 0)).set("RightLowerArm", (-118 + 12 * phase, 0, 0))
    p.set("LeftHand", (-20, 0, 20)).set("RightHand", (-20, 0, -20))
    p.add("Head", (12, 0, 0))
    return p


# ---- clips -----------------------------------------------------------------------------------
def idle(name="Idle"):
    a, b = stand(), stand()
    b.add("Chest", (-1.5, 0, 0)).add("Head", (2, 3, 0))
    b.add("LeftUpperArm", (-2, 0, -1)).add("RightUpperArm", (-2, 0, 1))
    return Clip(name, 3, True, [(0, a), (1.5, b), (3, a)])


def menu_idle():
    """"Idel" in the menu: she shifts her weight from foot to foot and looks about."""
    a, b, c = stand(), stand(), stand()
    b.set("Pelvis", (0, 4, -3)).add("Spine", (0, -2, 2)).add("Chest", (-1.5, 0, 1)).add("Head", (2, 6, -3))
    b.add("LeftUpperLeg", (0, 0, -2)).add("RightUpperLeg", (-6, 0, 3)).set("RightLowerLeg", (10, 0, 0))
    c.set("Pelvis", (0, -3, 2)).add("Spine", (0, 2, -1)).add("Head", (1, -5, 4))
    c.add("LeftUpperLeg", (-5, 0, -3)).set("LeftLowerLeg", (8, 0, 0))
    return Clip("Idel", 4, True, [(0, a), (1.3, b), (2.7, c), (4, a)])


def hello():
    """"Hello": a wave with the right hand above the shoulder, a small tilt of the head."""
    rest = stand()

    def wave(swing):
        p = stand()
        p.set("RightUpperArm", (-20, -10, 130)).set("RightLowerArm", (-35 + 15 * swing, 0, 0))
        p.set("RightHand", (0, 0, 20 * swing)).add("Head", (3, 4, -8)).add("Chest", (0, 0, -2))
        p.set("LeftUpperArm", (2, 0, -9))
        return p
    return Clip("Hello", 1.6, False,
                [(0, rest), (0.3, wave(1)), (0.55, wave(-1)), (0.8, wave(1)), (1.05, wave(-1)), (1.6, rest)])


def go_bed():
    lean = sit_on_bed()
    lean.add("Spine", (-25, 0, 0))
    return Clip("GoBed", 2.4, False, [(0, stand()), (0.6, stand_turned((-0.22, 0, 0))), (1.2, sit_on_bed()),
                                      (1.6, lean), (2.4, lie_up())])


def out_bed():
    lean = sit_on_bed()
    lean.add("Spine", (15, 0, 0))
    return Clip("OutBed", 2.0, False, [(0, lie_up()), (0.7, sit_on_bed()), (1.0, lean),
                                       (1.5, stand_turned((-0.22, 0, 0))), (2.0, stand())])


def breathing(name, p):
    """One breath in four seconds: the chest rises and the head sways a touch; hands stay put."""
    b = p.copy()
    b.add("Spine", (-0.6, 0, 0)).add("Chest", (-1.6, 0, 0)).add("Neck", (1.2, 0, 0)).add("Head", (0, 2, 0))
    b.add("LeftUpperArm", (1.2, 0, 0)).add("RightUpperArm", (1.2, 0, 0))
    return Clip(name, 4, True, [(0, p), (1.6, b), (4, p)])


def wave_from_bed(name, lying, side):
    up, hit, after = lying.copy(), lying.copy(), lying.copy()
    if not side:
        up.set("RightUpperArm", (-140, 0, 20)).set("RightLowerArm", (-40, 0, 0)).add("Neck", (20, 0, 0))
        hit.set("RightUpperArm", (-60, 0, -35)).set("RightLowerArm", (-10, 0, 0)).add("Neck", (25, 0, 0))
        after.set("RightUpperArm", (-40, 0, -30)).set("RightLowerArm", (-20, 0, 0)).add("Neck", (15, 0, 0))
    else:
        up.set("RightUpperArm", (-30, 0, 120)).set("RightLowerArm", (-30, 0, 0)).add("Neck", (0, 0, 15))
        hit.set("RightUpperArm", (-50, 0, 10)).set("RightLowerArm", (-5, 0, 0))
        after.set("RightUpperArm", (-45, 0, 15)).set("RightLowerArm", (-30, 0, 0))
    return Clip(name, 1.2, False, [(0, lying), (0.35, up), (0.6, hit), (0.85, after), (1.2, lying)])


def spray_from_bed(name, lying, side):
    raise_, left, right = lying.copy(), lying.copy(), lying.copy()
    for p in (raise_, left, right):
        p.add("Spine", (0 if side else 15, 0, 0)).add("Neck", (15, 0, 0))
        p.set("LeftLowerArm", (-15, 0, 0)).set("LeftHand", (-10, 0, 0))
    raise_.set("LeftUpperArm", (-100, 0, -10))
    left.set("LeftUpperArm", (-110, -25, -25))
    right.set("LeftUpperArm", (-95, 25, 5))
    return Clip(name, 2.4, False, [(0, lying), (0.4, raise_), (0.9, left), (1.4, right), (1.9, raise_),
                                   (2.4, lying)])


def be_attack():
    flinch = stand()
    flinch.set("Spine", (-10, 0, 0)).set("Neck", (-10, 0, 0)).set("Head", (-8, 0, 6))
    flinch.set("LeftUpperArm", (-50, 0, -20)).set("LeftLowerArm", (-100, 0, 0))
    flinch.set("RightUpperArm", (-55, 0, 20)).set("RightLowerArm", (-105, 0, 0))
    return Clip("BeAttack", 0.6, False, [(0, stand()), (0.15, flinch), (0.6, stand())])


def dead():
    sag = stand()
    sag.pelvis = (0, 0.72, 0)
    sag.set("Spine", (18, 0, 0)).set("Neck", (20, 0, 0)).set("Head", (20, 0, 10))
    sag.set("LeftUpperLeg", (-40, 0, -4)).set("RightUpperLeg", (-45, 0, 4))
    sag.set("LeftLowerLeg", (70, 0, 0)).set("RightLowerLeg", (75, 0, 0))
    sag.set("LeftUpperArm", (0, 0, -20)).set("RightUpperArm", (0, 0, 20))
    fall = sag.copy()
    place_pelvis(fall, glb.quat_euler((-50, 0, 0)), (0, 0.50 - WALK_LIFT, -0.25))
    down = Pose()
    down.set("Neck", (-5, 0, 0)).set("Head", (0, 35, 0))
    down.set("LeftUpperArm", (0, 0, -60)).set("RightUpperArm", (-10, 0, 45))
    down.set("LeftLowerArm", (-30, 0, 0)).set("RightLowerArm", (-50, 0, 0))
    down.set("LeftUpperLeg", (-10, 0, -8)).set("RightUpperLeg", (-35, 0, 6)).set("RightLowerLeg", (50, 0, 0))
    place_pelvis(down, glb.quat_euler((-90, 0, 0)), (0, 0.17 - WALK_LIFT, -0.6))
    return Clip("Dead", 2.2, False, [(0, stand()), (0.6, sag), (1.3, fall), (2.2, down)])


def cheer():
    """"Cheer": the mosquito got: she crouches a touch, pumps her right fist twice over her head, then
    stands with her hands on her hips, chest out and head tilted, weight on one leg."""
    def hands_on_hips(p):
        p.set("LeftUpperArm", (10, 0, -45)).set("LeftLowerArm", (-95, 85, 0)).set("LeftHand", (0, 0, 10))
        p.set("RightUpperArm", (10, 0, 45)).set("RightLowerArm", (-95, -85, 0)).set("RightHand", (0, 0, -10))
        return p

    ready = stand()
    ready.pelvis = v_sub(PELVIS_REST, (0, 0.03, 0))
    ready.set("Spine", (8, 0, 0)).set("Head", (6, 0, 0))
    ready.set("LeftUpperLeg", (-10, 0, -2)).set("RightUpperLeg", (-10, 0, 2))
    ready.set("LeftLowerLeg", (18, 0, 0)).set("RightLowerLeg", (18, 0, 0))
    ready.set("LeftFoot", (-8, 0, 0)).set("RightFoot", (-8, 0, 0))
    ready.set("RightUpperArm", (-45, 0, 25)).set("RightLowerArm", (-115, 0, 0)).set("RightHand", (-10, 0, 0))
    ready.set("LeftUpperArm", (-20, 0, -15)).set("LeftLowerArm", (-60, 0, 0))

    def pump(up):
        p = stand()
        p.set("Chest", (-6, 0, 2)).set("Neck", (-4, 0, 0)).set("Head", (-8, -6, -6))
        p.set("LeftUpperArm", (-30, 0, -18)).set("LeftLowerArm", (-95, 0, 0)).set("LeftHand", (-10, 0, 0))
        if up:
            p.set("RightUpperArm", (-25, -15, 150)).set("RightLowerArm", (-20, 0, 0)).set("RightHand", (0, 0, 10))
        else:
            p.set("RightUpperArm", (-35, -10, 95)).set("RightLowerArm", (-105, 0, 0)).set("RightHand", (0, 0, 0))
        return p

    proud = hands_on_hips(stand())
    proud.set("Pelvis", (0, 0, 3)).set("Spine", (-4, 0, -2)).set("Chest", (-5, 0, -1))
    proud.set("Neck", (0, 0, 4)).set("Head", (-6, 8, 10))
    proud.set("LeftUpperLeg", (0, 0, -4)).set("RightUpperLeg", (-8, 6, 5)).set("RightLowerLeg", (10, 0, 0))
    proud.set("RightFoot", (-4, 0, 0))
    return Clip("Cheer", 2.6, False, [(0, stand()), (0.3, ready), (0.6, pump(True)), (0.85, pump(False)),
                                      (1.1, pump(True)), (1.4, pump(False)), (1.9, proud), (2.6, proud)])


def bath_cheer():
    """"BathCheer": the mosquito got while she bathes: her right fist pumps twice over the water, then
    she lies back."""
    def pump(up):
        p = in_tub()
        p.add("Head", (-6, -8, -6)).add("Chest", (-4, 0, 0))
        if up:
            p.set("RightUpperArm", (-30, -15, 150)).set("RightLowerArm", (-25, 0, 0)).set("RightHand", (0, 0, 10))
        else:
            p.set("RightUpperArm", (-40, -10, 100)).set("RightLowerArm", (-105, 0, 0))
        return p
    return Clip("BathCheer", 2.4, False, [(0, in_tub()), (0.7, pump(True)), (0.95, pump(False)), (1.2, pump(True)),
                                          (1.45, pump(False)), (2.4, in_tub())])


def wipe_face(name, base):
    return Clip(name, 1.2, True, [(0, with_wipe(base, 1)), (0.3, with_wipe(base, -1)), (0.6, with_wipe(base, 1)),
                                  (0.9, with_wipe(base, -1)), (1.2, with_wipe(base, 1))])


def to_bathtub():
    step = stand_turned((0.3, 0.04, 0))
    step.set("RightUpperLeg", (-70, 0, 0)).set("RightLowerLeg", (80, 0, 0))
    inside = stand_in_tub()
    squat = inside.copy()
    squat.pelvis = (0, 0.55, -0.1)
    squat.set("LeftUpperLeg", (-90, 0, -5)).set("RightUpperLeg", (-90, 0, 5))
    squat.set("LeftLowerLeg", (110, 0, 0)).set("RightLowerLeg", (110, 0, 0)).set("Spine", (20, 0, 0))
    return Clip("ToBathtub", 2.4, False, [(0, stand()), (0.5, stand_turned((0.1, 0, 0))), (1.0, step),
                                          (1.4, inside), (1.9, squat), (2.4, in_tub())])


def out_bathtub():
    step = stand_turned((0.3, 0.04, 0))
    step.set("LeftUpperLeg", (-70, 0, 0)).set("LeftLowerLeg", (80, 0, 0))
    return Clip("OutBathtub", 1.8, False, [(0, in_tub()), (0.6, stand_in_tub()), (1.1, step),
                                           (1.5, stand_turned((0.1, 0, 0))), (1.8, stand())])


def scrub():
    def at(phase):
        p = stand()
        p.set("LeftUpperArm", (-150, 10 * phase, -35)).set("RightUpperArm", (-150, -10 * phase, 35))
        p.set("LeftLowerArm", (-105 + 10 * phase, 0, 0)).set("RightLowerArm", (-105 - 10 * phase, 0, 0))
        p.set("Head", (8, 6 * phase, 0))
        return p
    return Clip("Scrub", 1.6, True, [(0, at(1)), (0.4, at(-1)), (0.8, at(1)), (1.2, at(-1)), (1.6, at(1))])


def dig_out():
    def at(phase):
        p = stand_turned((0.05, 0, 0))
        p.pelvis = (0, 0.86, -0.06)
        p.set("Spine", (40, 0, 0)).set("Chest", (25, 0, 0)).set("Neck", (-10, 0, 0))
        p.set("LeftUpperLeg", (-25, 0, -4)).set("RightUpperLeg", (-25, 0, 4))
        p.set("LeftLowerLeg", (25, 0, 0)).set("RightLowerLeg", (25, 0, 0))
        p.set("LeftUpperArm", (-60 - 20 * phase, 0, -8)).set("RightUpperArm", (-60 + 20 * phase, 0, 8))
        p.set("LeftLowerArm", (-25, 0, 0)).set("RightLowerArm", (-25, 0, 0))
        return p
    return Clip("DigOut", 1.6, True, [(0, at(1)), (0.8, at(-1)), (1.6, at(1))])


RIGHT_ARM = ["RightUpperArm", "RightLowerArm", "RightHand"]
LEFT_ARM = ["LeftUpperArm", "LeftLowerArm", "LeftHand"]


def hand_attack():
    raised, swat, through = Pose(), Pose(), Pose()
    raised.set("RightUpperArm", (-120, 0, 30)).set("RightLowerArm", (-90, 0, 0)).set("RightHand", (20, 0, 0))
    swat.set("RightUpperArm", (-80, 0, 0)).set("RightLowerArm", (-10, 0, 0)).set("RightHand", (-10, 0, 0))
    swat.hit_weight = 1
    through.set("RightUpperArm", (-45, 0, -15)).set("RightLowerArm", (-20, 0, 0))
    return Clip("HandAttack", 0.7, True, [(0, raised), (0.22, swat), (0.45, through), (0.7, raised)],
                Mask(RIGHT_ARM, hit_weight=True))


def hand_guard():
    rest, guard = stand(), Pose()
    guard.set("LeftUpperArm", (-45, 0, -12)).set("LeftLowerArm", (-120, 0, 0)).set("LeftHand", (0, 0, 10))
    return Clip("HandGuard", 0.4, False, [(0, rest), (0.4, guard)], Mask(LEFT_ARM))


def spray_idle():
    a = Pose()
    a.set("RightUpperArm", (-78, 0, 6)).set("RightLowerArm", (-18, 0, 0)).set("RightHand", (-8, 0, 0))
    b = a.copy()
    b.add("RightUpperArm", (-3, 3, 0))
    return Clip("SprayIdle", 2, True, [(0, a), (1, b), (2, a)], Mask(RIGHT_ARM))


def stand_attack():
    a, b = Pose(), Pose()
    a.set("RightUpperArm", (-78, 0, 6)).set("RightLowerArm", (-18, 0, 0)).set("RightHand", (-8, 0, 0))
    b.set("RightUpperArm", (-92, 0, 0)).set("RightLowerArm", (-2, 0, 0)).set("RightHand", (-14, 0, 0))
    c = b.copy()
    c.add("RightUpperArm", (4, 6, 0))
    return Clip("StandAttack", 1.0, False, [(0, a), (0.2, b), (0.45, c), (0.7, b), (1.0, a)], Mask(RIGHT_ARM))


def walk():
    def at(s):  # s = -1 left foot forward, +1 right foot forward
        p = Pose()
        p.set("LeftUpperLeg", (25 * s, 0, -1.5)).set("RightUpperLeg", (-25 * s, 0, 1.5))
        p.set("LeftLowerLeg", (8 if s > 0 else 12, 0, 0)).set("RightLowerLeg", (8 if s < 0 else 12, 0, 0))
        p.set("LeftFoot", (-5 * s, 0, 0)).set("RightFoot", (5 * s, 0, 0))
        p.set("Pelvis", (0, 5 * s, 0)).set("Spine", (3, -3 * s, 0))
        p.pelvis = v_sub(PELVIS_REST, (0, 0.02, 0))
        return p

    def passing(left_swings):
        p = Pose()
        p.set("LeftUpperLeg" if left_swings else "RightUpperLeg", (-8, 0, 0))
        p.set("LeftLowerLeg" if left_swings else "RightLowerLeg", (45, 0, 0))
        p.set("RightUpperLeg" if left_swings else "LeftUpperLeg", (4, 0, 0))
        p.set("RightLowerLeg" if left_swings else "LeftLowerLeg", (5, 0, 0))
        p.set("Spine", (3, 0, 0))
        p.pelvis = v_add(PELVIS_REST, (0, 0.01, 0))
        return p
    mask = Mask(["Pelvis", "Spine", "LeftUpperLeg", "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg",
                 "RightFoot"], pelvis=True)
    return Clip("Walk", 1.0, True, [(0, at(-1)), (0.25, passing(False)), (0.5, at(1)), (0.75, passing(True)),
                                    (1.0, at(-1))], mask)


def walk_arms():
    def at(s):
        p = Pose()
        p.set("LeftUpperArm", (-18 * s, 0, -7)).set("RightUpperArm", (18 * s, 0, 7))
        p.set("LeftLowerArm", (-15 - 8 * max(0, s), 0, 0)).set("RightLowerArm", (-15 - 8 * max(0, -s), 0, 0))
        return p
    return Clip("WalkArms", 1.0, True, [(0, at(-1)), (0.5, at(1)), (1.0, at(-1))], Mask(LEFT_ARM + RIGHT_ARM))


def all_clips():
    return [
        idle("Move"), idle(), go_bed(),
        breathing("SleepUp", lie_up()), breathing("SleepRight", lie_side()), breathing("SleepClimb", lie_down()),
        wave_from_bed("SleepUpWave", lie_up(), False), wave_from_bed("SleepRightWave", lie_side(), True),
        spray_from_bed("SleepUpAttack", lie_up(), False), spray_from_bed("SleepRightAttack", lie_side(), True),
        out_bed(), be_attack(), dead(), wipe_face("WipeFace", stand()), to_bathtub(),
        breathing("InBathtub", in_tub()), wipe_face("BathWipeFace", in_tub()), out_bathtub(), scrub(), dig_out(),
        hand_attack(), hand_guard(), spray_idle(), stand_attack(), walk(), walk_arms(),
        hello(), menu_idle(), cheer(), bath_cheer(),
    ]
