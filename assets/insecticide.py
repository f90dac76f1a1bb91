"""The insecticide can she takes from her bag: content/models/insecticide.glb.

One node, "InsecticideCan", in the can's own space: its origin is her grip, the tin standing up from
it to the spray head, whose nozzle points along +Z at the height of the game's spout (0.17 m).
Materials and shapes are the home's (assets/home.py)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import blender_util as bu  # noqa: E402
import glb  # noqa: E402
import home  # noqa: E402
from home import Group, box, lathe, stuff  # noqa: E402

home.STUFF.update({
    "CanTin": stuff((0.18, 0.56, 0.30), 0.5, texture=("metal", 61), metres=0.2),
    "CanLabel": stuff((1, 1, 1), 0.45, texture=("label", 62, "can")),
    "CanCap": stuff((0.96, 0.96, 0.97), 0.4),
})

R = 0.033


def build():
    can = Group("InsecticideCan")
    # The rolled bottom rim, the tin below and above its label, the domed shoulder.
    can.add(lathe([(0, 0, -0.06), (R - 0.006, R - 0.006, -0.065), (R - 0.002, R - 0.002, -0.064),
                   (R, R, -0.058)], 20), "Chrome", (0, 0, 0))
    can.add(lathe([(R, R, -0.058), (R, R, -0.03)], 20), "CanTin", (0, 0, 0))
    can.add(lathe([(R + 0.0003, R + 0.0003, -0.03), (R + 0.0003, R + 0.0003, 0.09)], 20), "CanLabel", (0, 0, 0))
    can.add(lathe([(R, R, 0.09), (R, R, 0.118), (R - 0.002, R - 0.002, 0.124)], 20), "CanTin", (0, 0, 0))
    can.add(lathe([(R - 0.002, R - 0.002, 0.124), (R - 0.008, R - 0.008, 0.136), (0.019, 0.019, 0.142),
                   (0.0, 0.0, 0.143)], 20), "Chrome", (0, 0, 0))
    # The spray head, its finger pad, and the nozzle toward +Z.
    can.add(lathe([(0, 0, 0.141), (0.017, 0.017, 0.141), (0.018, 0.018, 0.168), (0.014, 0.014, 0.176),
                   (0, 0, 0.177)], 14), "CanCap", (0, 0, 0))
    can.add(box((0.008, 0.008, 0.012)), "CanTin", (0, 0.17, 0.022))
    return can


def main():
    bu.write_model(lambda: build().build(None), "insecticide.glb")


if __name__ == "__main__":
    main()
