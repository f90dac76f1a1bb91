"""Renders a model to a PNG to judge its look: blender -b --factory-startup --python preview.py --
MODEL.glb OUT.png [--view front|side|back|top|three] [--clip NAME --time SECONDS] [--size PX]
[--engine EEVEE|CYCLES|WORKBENCH] [--show NAME,NAME] [--hide-prefix PREFIX].

The camera frames whatever is shown; a soft key light, a cool fill and a mid-grey backdrop.
"""
import argparse
import math
import sys

import bpy
import numpy
from mathutils import Vector

# The importer of this Blender still names numpy's removed alias.
if not hasattr(numpy, "bool"):
    numpy.bool = bool


def parse():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    p = argparse.ArgumentParser()
    p.add_argument("model")
    p.add_argument("out")
    p.add_argument("--view", default="three")
    p.add_argument("--clip", default="")
    p.add_argument("--time", type=float, default=0)
    p.add_argument("--size", type=int, default=512)
    p.add_argument("--engine", default="EEVEE")
    p.add_argument("--show", default="", help="comma-separated mesh names to keep; the rest hidden")
    p.add_argument("--hide", default="", help="comma-separated name prefixes to hide")
    p.add_argument("--backdrop", default="0.45,0.45,0.48")
    p.add_argument("--focus", default="", help="x,y,z,radius in Blender's axes to frame instead")
    p.add_argument("--frame", default="", help="comma-separated mesh names to frame; all shown ones if empty")
    return p.parse_args(argv)


def main():
    a = parse()
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=a.model)
    scene = bpy.context.scene
    if a.clip:
        for obj in scene.objects:
            if obj.animation_data is not None or obj.type == "ARMATURE":
                if obj.animation_data is None:
                    obj.animation_data_create()
                for track in list(obj.animation_data.nla_tracks):
                    obj.animation_data.nla_tracks.remove(track)
                obj.animation_data.action = None
        for action in bpy.data.actions:
            if action.name.startswith(a.clip + "_") or action.name == a.clip:
                user = None
                for obj in scene.objects:
                    names = {fc.data_path.split('"')[1] for fc in action.fcurves if '"' in fc.data_path}
                    if obj.type == "ARMATURE" and (names & {b.name for b in obj.pose.bones}):
                        user = obj
                    elif obj.name in action.name:
                        user = obj
                if user is not None:
                    if user.animation_data is None:
                        user.animation_data_create()
                    user.animation_data.action = action
        scene.frame_set(int(round(a.time * scene.render.fps)))
    shows = [s for s in a.show.split(",") if s]
    hides = [s for s in a.hide.split(",") if s]
    for obj in scene.objects:
        if obj.type != "MESH":
            continue
        hidden = (shows and not any(obj.name.startswith(s) for s in shows)) or any(obj.name.startswith(h) for h in hides)
        obj.hide_render = bool(hidden)

    deps = bpy.context.evaluated_depsgraph_get()
    lo, hi = Vector((1e9, 1e9, 1e9)), Vector((-1e9, -1e9, -1e9))
    for obj in scene.objects:
        if obj.type != "MESH" or obj.hide_render:
            continue
        if a.frame and obj.name not in a.frame.split(","):
            continue
        ev = obj.evaluated_get(deps)
        mesh = ev.to_mesh()
        for v in mesh.vertices:
            w = ev.matrix_world @ v.co
            lo = Vector(map(min, lo, w))
            hi = Vector(map(max, hi, w))
        ev.to_mesh_clear()
    center = (lo + hi) / 2
    radius = max((hi - lo).length / 2, 1e-4)
    if a.focus:
        x, y, z, r = (float(c) for c in a.focus.split(","))
        center, radius = Vector((x, y, z)), r

    directions = {"front": (0, -1, 0.12), "back": (0, 1, 0.12), "side": (1, 0, 0.1), "left": (-1, 0, 0.1),
                  "top": (0, -0.15, 1), "three": (0.75, -1, 0.45), "low": (0.6, -1, -0.1)}
    d = Vector(directions[a.view]).normalized()
    cam_data = bpy.data.cameras.new("Camera")
    cam_data.lens = 60
    cam_data.clip_start = radius * 0.01
    cam_data.clip_end = radius * 100
    cam = bpy.data.objects.new("Camera", cam_data)
    scene.collection.objects.link(cam)
    distance = radius / math.tan(cam_data.angle / 2) * 1.05
    cam.location = center + d * distance
    cam.rotation_euler = (-d).to_track_quat("-Z", "Y").to_euler()
    scene.camera = cam

    for name, energy, direction, color in (("Key", 3.2, (0.5, -0.8, 1.0), (1.0, 0.95, 0.88)),
                                           ("Fill", 1.0, (-1.0, -0.3, 0.2), (0.7, 0.8, 1.0)),
                                           ("Rim", 2.0, (0.1, 1.0, 0.6), (1, 1, 1))):
        light = bpy.data.lights.new(name, "SUN")
        light.energy = energy
        light.color = color
        light.angle = 0.3
        obj = bpy.data.objects.new(name, light)
        obj.rotation_euler = (-Vector(direction)).to_track_quat("-Z", "Y").to_euler()
        scene.collection.objects.link(obj)

    world = bpy.data.worlds.new("World")
    world.use_nodes = True
    bg = [float(c) for c in a.backdrop.split(",")]
    world.node_tree.nodes["Background"].inputs["Color"].default_value = (*bg, 1)
    world.node_tree.nodes["Background"].inputs["Strength"].default_value = 0.6
    scene.world = world

    scene.render.resolution_x = scene.render.resolution_y = a.size
    scene.render.film_transparent = False
    scene.view_settings.view_transform = "Standard"
    if a.engine == "CYCLES":
        scene.render.engine = "CYCLES"
        scene.cycles.samples = 24
        scene.cycles.device = "CPU"
    elif a.engine == "WORKBENCH":
        scene.render.engine = "BLENDER_WORKBENCH"
        scene.display.shading.light = "STUDIO"
        scene.display.shading.color_type = "TEXTURE"
    else:
        scene.render.engine = "BLENDER_EEVEE"
        scene.eevee.taa_render_samples = 16
    scene.render.filepath = a.out
    bpy.ops.render.render(write_still=True)


main()
