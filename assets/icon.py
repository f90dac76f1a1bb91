"""The game's icon: the first mosquito skin flying across a full moon, rendered at the sizes the
desktop asks for (content/icons/nightbite-<size>.png, transparent round the moon).

    blender -b --factory-startup --python assets/icon.py [-- OUT_DIR]

Written where NB_ICONS names (else content/icons), from content/models/mosquito0.glb.
"""
import math
import os
import sys

import bpy
import numpy
from mathutils import Vector

# The importer of this Blender still names numpy's removed alias.
if not hasattr(numpy, "bool"):
    numpy.bool = bool

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = (48, 128, 256)


def out_dir():
    argv = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else []
    if argv:
        return argv[0]
    return os.environ.get("NB_ICONS", os.path.join(HERE, "..", "content", "icons"))


def strip_text(path):
    """Drops the PNG's text chunks: Cycles writes its render time there, which differs every run."""
    with open(path, "rb") as f:
        data = f.read()
    out, at = data[:8], 8
    while at < len(data):
        size = int.from_bytes(data[at:at + 4], "big")
        if data[at + 4:at + 8] not in (b"tEXt", b"zTXt", b"iTXt"):
            out += data[at:at + 12 + size]
        at += 12 + size
    with open(path, "wb") as f:
        f.write(out)


def emission(name, color, strength):
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    nodes = m.node_tree.nodes
    nodes.clear()
    out = nodes.new("ShaderNodeOutputMaterial")
    glow = nodes.new("ShaderNodeEmission")
    glow.inputs["Color"].default_value = (*color, 1)
    glow.inputs["Strength"].default_value = strength
    m.node_tree.links.new(glow.outputs["Emission"], out.inputs["Surface"])
    return m


def main():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.ops.import_scene.gltf(filepath=os.path.join(HERE, "..", "content", "models", "mosquito0.glb"))
    scene = bpy.context.scene
    # Its outline shells show only where back faces are culled, as in the game: here they would wrap it.
    for obj in [o for o in scene.objects if o.name.endswith("Outline")]:
        bpy.data.objects.remove(obj)
    deps = bpy.context.evaluated_depsgraph_get()
    lo, hi = Vector((1e9, 1e9, 1e9)), Vector((-1e9, -1e9, -1e9))
    for obj in scene.objects:
        if obj.type != "MESH":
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

    # Seen from the side and a little below, as one sees a mosquito against the night sky.
    d = Vector((0.85, -1, -0.25)).normalized()
    cam_data = bpy.data.cameras.new("Camera")
    cam_data.type = "ORTHO"
    cam_data.ortho_scale = radius * 2.25
    cam = bpy.data.objects.new("Camera", cam_data)
    scene.collection.objects.link(cam)
    cam.location = center + d * radius * 6
    cam.rotation_euler = (-d).to_track_quat("-Z", "Y").to_euler()
    cam_data.clip_start = radius * 0.1
    cam_data.clip_end = radius * 20
    scene.camera = cam

    # The moon: a glowing disc behind it, filling the icon.
    bpy.ops.mesh.primitive_circle_add(vertices=128, radius=radius * 1.1, fill_type="NGON",
                                      location=center - d * radius * 3)
    moon = bpy.context.active_object
    moon.rotation_euler = (-d).to_track_quat("-Z", "Y").to_euler()
    moon.data.materials.append(emission("Moon", (1.0, 0.84, 0.45), 1.0))

    for name, energy, direction, color in (("Key", 2.5, (0.5, -0.8, 1.0), (1.0, 0.95, 0.88)),
                                           ("Rim", 3.0, (-0.6, 1.0, 0.3), (1.0, 0.9, 0.7))):
        light = bpy.data.lights.new(name, "SUN")
        light.energy = energy
        light.color = color
        obj = bpy.data.objects.new(name, light)
        obj.rotation_euler = (-Vector(direction)).to_track_quat("-Z", "Y").to_euler()
        scene.collection.objects.link(obj)

    scene.render.engine = "CYCLES"
    scene.cycles.device = "CPU"
    scene.cycles.samples = 64
    scene.cycles.use_denoising = False
    scene.cycles.seed = 1
    scene.render.threads_mode = "FIXED"
    scene.render.threads = 1
    scene.render.film_transparent = True
    scene.view_settings.view_transform = "Standard"
    # No date, time or file name written into the pictures: the same script gives the same bytes.
    for flag in dir(scene.render):
        if flag.startswith("use_stamp"):
            setattr(scene.render, flag, False)
    scene.render.image_settings.file_format = "PNG"
    scene.render.image_settings.color_mode = "RGBA"
    scene.render.image_settings.color_depth = "8"
    out = os.path.abspath(out_dir())
    os.makedirs(out, exist_ok=True)
    for size in SIZES:
        scene.render.resolution_x = scene.render.resolution_y = size
        scene.render.filepath = os.path.join(out, f"nightbite-{size}.png")
        bpy.ops.render.render(write_still=True)
        strip_text(scene.render.filepath)
        print("wrote", scene.render.filepath)


main()
