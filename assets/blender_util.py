"""Building blocks for the model scripts: shapes, materials, textures and the export.

Every position here is given in the game's axes (Y up, +Z forward, +X to the model's right,
metres) and turned into Blender's on the way in, so the numbers read the same as in the game.
The game's axes are left-handed and glTF's right-handed: the files carry X mirrored (the model's
right toward glTF -X, as a model facing front in Blender), and the engine mirrors it back.
"""
import math
import os

import bpy
import numpy as np


def to_blender(p):
    p = np.asarray(p, dtype=np.float64)
    return np.stack([-p[..., 0], -p[..., 2], p[..., 1]], axis=-1)


def from_blender(p):
    p = np.asarray(p, dtype=np.float64)
    return np.stack([-p[..., 0], p[..., 2], -p[..., 1]], axis=-1)


def reset_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.render.fps = 30
    return scene


# ---- materials and textures ------------------------------------------------------------------
def material(name, color, roughness=0.6, alpha=1.0, emission=None, image=None, metallic=0.0):
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    bsdf = m.node_tree.nodes["Principled BSDF"]
    bsdf.inputs["Base Color"].default_value = (*color[:3], 1.0)
    bsdf.inputs["Roughness"].default_value = roughness
    bsdf.inputs["Metallic"].default_value = metallic
    bsdf.inputs["Specular"].default_value = 0.3
    if image is not None:
        tex = m.node_tree.nodes.new("ShaderNodeTexImage")
        tex.image = image
        m.node_tree.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
        if alpha < 1.0 or image.get("has_alpha"):
            m.node_tree.links.new(tex.outputs["Alpha"], bsdf.inputs["Alpha"])
    if alpha < 1.0 or (image is not None and image.get("has_alpha")):
        if image is None:
            bsdf.inputs["Alpha"].default_value = alpha
        m.blend_method = "BLEND"
        m.shadow_method = "NONE"
        m.use_backface_culling = False
    if emission is not None:
        bsdf.inputs["Emission"].default_value = (*emission[:3], 1.0)
        bsdf.inputs["Emission Strength"].default_value = 1.0
    return m


def image_from_array(name, rgba):
    """rgba: float array (h, w, 4) in 0..1, row 0 at the top. Packed into the .blend and the .glb."""
    h, w, _ = rgba.shape
    img = bpy.data.images.new(name, w, h, alpha=True)
    img.pixels.foreach_set(np.ascontiguousarray(rgba[::-1]).astype(np.float32).ravel())
    img.file_format = "PNG"
    img.pack()
    img["has_alpha"] = bool(np.any(rgba[..., 3] < 0.999))
    return img


# ---- meshes ----------------------------------------------------------------------------------
def mesh_object(name, verts, faces, materials=(), face_materials=None, parent=None, uvs=None, smooth=True,
                location=(0, 0, 0)):
    """verts in game axes; faces as index lists; uvs per face corner (list of lists) or None."""
    mesh = bpy.data.meshes.new(name)
    # Mirroring turns faces inside out: wind them the other way.
    mesh.from_pydata(to_blender(verts).tolist(), [], [list(reversed(f)) for f in faces])
    for m in materials:
        mesh.materials.append(m)
    if face_materials is not None:
        mesh.polygons.foreach_set("material_index", np.asarray(face_materials, dtype=np.int32))
    if uvs is not None:
        layer = mesh.uv_layers.new(name="UVMap")
        flat = [c for face in uvs for uv in reversed(face) for c in uv]
        layer.data.foreach_set("uv", np.asarray(flat, dtype=np.float32))
    mesh.polygons.foreach_set("use_smooth", np.full(len(mesh.polygons), smooth))
    mesh.update()
    obj = bpy.data.objects.new(name, mesh)
    bpy.context.scene.collection.objects.link(obj)
    if parent is not None:
        obj.parent = parent
    obj.location = tuple(to_blender(location))
    return obj


def empty(name, parent=None, location=(0, 0, 0), extras=None):
    obj = bpy.data.objects.new(name, None)
    bpy.context.scene.collection.objects.link(obj)
    obj.parent = parent
    obj.location = tuple(to_blender(location))
    for k, v in (extras or {}).items():
        obj[k] = v
    return obj


def ellipsoid(center, radii, segments=16, rings=10, bulge=None):
    """A UV ellipsoid: vertices and faces (poles as triangle fans). `bulge(v)` may reshape vertices."""
    verts = [(0, 1, 0)]
    for j in range(1, rings):
        theta = math.pi * j / rings
        for i in range(segments):
            phi = 2 * math.pi * i / segments
            verts.append((math.sin(theta) * math.sin(phi), math.cos(theta), math.sin(theta) * math.cos(phi)))
    verts.append((0, -1, 0))
    v = np.asarray(verts) * np.asarray(radii)
    if bulge is not None:
        v = bulge(v)
    v = v + np.asarray(center)
    faces = []
    last = len(verts) - 1
    for i in range(segments):
        faces.append((0, 1 + (i + 1) % segments, 1 + i))
    for j in range(rings - 2):
        a, b = 1 + j * segments, 1 + (j + 1) * segments
        for i in range(segments):
            i2 = (i + 1) % segments
            faces.append((a + i, a + i2, b + i2, b + i))
    base = 1 + (rings - 2) * segments
    for i in range(segments):
        faces.append((last, base + i, base + (i + 1) % segments))
    return v, faces


def frames_along(points):
    """Rotation-minimising frames (normal, binormal) along a polyline."""
    points = np.asarray(points, dtype=np.float64)
    tangents = np.gradient(points, axis=0)
    tangents /= np.linalg.norm(tangents, axis=1, keepdims=True)
    ref = np.array([0, 1, 0]) if abs(tangents[0][1]) < 0.9 else np.array([1, 0, 0])
    n = np.cross(tangents[0], ref)
    n /= np.linalg.norm(n)
    normals = []
    for t in tangents:
        n = n - t * np.dot(n, t)
        n /= np.linalg.norm(n)
        normals.append(n.copy())
    normals = np.asarray(normals)
    return tangents, normals, np.cross(tangents, normals)


def tube(points, radii, sides=6, caps=True):
    """A tube through `points` with a radius per point; returns verts, faces, ring index per face."""
    points = np.asarray(points, dtype=np.float64)
    _, normals, binormals = frames_along(points)
    verts, faces, face_ring = [], [], []
    for p, r, n, b in zip(points, radii, normals, binormals):
        for i in range(sides):
            a = 2 * math.pi * i / sides
            verts.append(p + r * (math.cos(a) * n + math.sin(a) * b))
    for j in range(len(points) - 1):
        for i in range(sides):
            i2 = (i + 1) % sides
            faces.append((j * sides + i, j * sides + i2, (j + 1) * sides + i2, (j + 1) * sides + i))
            face_ring.append(j)
    if caps:
        start = len(verts)
        verts.append(points[0])
        verts.append(points[-1])
        last = (len(points) - 1) * sides
        for i in range(sides):
            i2 = (i + 1) % sides
            faces.append((start, i2, i))
            face_ring.append(0)
            faces.append((start + 1, last + i, last + i2))
            face_ring.append(len(points) - 2)
    return np.asarray(verts), faces, face_ring


def merge(parts):
    """parts: (verts, faces[, per-face values]) -> one vertex array, faces, per-face values."""
    verts, faces, values = [], [], []
    offset = 0
    for part in parts:
        v, f = part[0], part[1]
        extra = part[2] if len(part) > 2 else [0] * len(f)
        verts.append(np.asarray(v))
        faces += [tuple(i + offset for i in face) for face in f]
        values += list(extra)
        offset += len(v)
    return np.concatenate(verts), faces, values


# ---- export ----------------------------------------------------------------------------------
def export_glb(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    bpy.ops.export_scene.gltf(
        filepath=path,
        export_format="GLB",
        export_yup=True,
        export_apply=True,
        export_extras=True,
        export_animations=False,
        export_skins=True,
        export_morph=True,
        export_morph_normal=True,
        export_colors=False,
        export_cameras=False,
        export_lights=False,
        export_texcoords=True,
        export_normals=True,
        export_tangents=False,
        export_materials="EXPORT",
        export_image_format="AUTO",
    )


def write_model(build, filename):
    """Builds a model into a fresh scene and writes it as content/models/<filename> (or into
    $NB_MODELS), in the form our loader and the checks expect."""
    import glb  # beside this file; imported here so scripts without models need not have it

    out = os.environ.get("NB_MODELS", os.path.join(os.path.dirname(__file__), "..", "content", "models"))
    path = os.path.abspath(os.path.join(out, filename))
    reset_scene()
    build()
    export_glb(path)
    glb.Glb(path).save(path)
    print("wrote", path)
