"""Reading, extending and writing glTF binaries (.glb) without Blender.

Blender exports the meshes, skins and materials; the animations and the named empties are written
here, so every channel is exactly the one we key (a layer's mask is the set of nodes its clip
touches) and the float curves the game reads ride along as animation extras.
"""
import json
import math
import struct

GLB_MAGIC = 0x46546C67
CHUNK_JSON = 0x4E4F534A
CHUNK_BIN = 0x004E4942


class Glb:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        magic, version, _length = struct.unpack_from("<III", data, 0)
        if magic != GLB_MAGIC or version != 2:
            raise ValueError(f"{path}: not a glTF 2.0 binary")
        offset = 12
        self.json = None
        self.bin = bytearray()
        while offset < len(data):
            size, kind = struct.unpack_from("<II", data, offset)
            chunk = data[offset + 8: offset + 8 + size]
            if kind == CHUNK_JSON:
                self.json = json.loads(chunk.decode("utf-8"))
            elif kind == CHUNK_BIN:
                self.bin = bytearray(chunk)
            offset += 8 + size

    # ---- nodes -------------------------------------------------------------------------------
    def node_index(self, name):
        for i, n in enumerate(self.json["nodes"]):
            if n.get("name") == name:
                return i
        raise KeyError(f"no node named {name}")

    def node_path(self, index):
        """Slash-separated names from below the scene's root node down to `index`."""
        parents = {}
        for i, n in enumerate(self.json["nodes"]):
            for c in n.get("children", []):
                parents[c] = i
        names = []
        while index in parents:
            names.append(self.json["nodes"][index]["name"])
            index = parents[index]
        return "/".join(reversed(names))

    def add_node(self, name, parent, translation=None, rotation=None, scale=None, extras=None):
        """translation and rotation in the game's axes; written mirrored like the rest of the file."""
        translation = mirror(translation) if translation is not None else None
        rotation = mirror_quat(rotation) if rotation is not None else None
        node = {"name": name}
        if translation is not None and any(abs(v) > 1e-9 for v in translation):
            node["translation"] = [round(float(v), 6) for v in translation]
        if rotation is not None:
            node["rotation"] = [round(float(v), 7) for v in rotation]
        if scale is not None:
            node["scale"] = [round(float(v), 6) for v in scale]
        if extras:
            node["extras"] = extras
        nodes = self.json["nodes"]
        nodes.append(node)
        index = len(nodes) - 1
        parent_index = self.node_index(parent) if isinstance(parent, str) else parent
        nodes[parent_index].setdefault("children", []).append(index)
        return index

    # ---- binary data -------------------------------------------------------------------------
    def _add_accessor(self, values, kind):
        """`values`: a list of floats (SCALAR) or of tuples (VEC3, VEC4)."""
        width = {"SCALAR": 1, "VEC3": 3, "VEC4": 4}[kind]
        flat = values if width == 1 else [c for v in values for c in v]
        while len(self.bin) % 4:
            self.bin.append(0)
        offset = len(self.bin)
        self.bin += struct.pack(f"<{len(flat)}f", *flat)
        views = self.json.setdefault("bufferViews", [])
        views.append({"buffer": 0, "byteOffset": offset, "byteLength": 4 * len(flat)})
        accessor = {"bufferView": len(views) - 1, "componentType": 5126, "count": len(values), "type": kind}
        if width == 1:
            accessor["min"] = [min(values)]
            accessor["max"] = [max(values)]
        accessors = self.json.setdefault("accessors", [])
        accessors.append(accessor)
        return len(accessors) - 1

    def add_animation(self, name, channels, extras=None):
        """channels: (node name, "translation" | "rotation" | "scale", [(time, value)], interpolation),
        values in the game's axes."""
        samplers, out = [], []
        for node, path, keys, interpolation in channels:
            if path == "translation":
                keys = [(t, mirror(v)) for t, v in keys]
            elif path == "rotation":
                keys = [(t, mirror_quat(v)) for t, v in keys]
            times = [round(float(t), 6) for t, _ in keys]
            kind = "VEC4" if path == "rotation" else "VEC3"
            values = [tuple(round(float(c), 7) for c in v) for _, v in keys]
            samplers.append({"input": self._add_accessor(times, "SCALAR"),
                             "output": self._add_accessor(values, kind),
                             "interpolation": interpolation})
            out.append({"sampler": len(samplers) - 1, "target": {"node": self.node_index(node), "path": path}})
        animation = {"name": name, "channels": out, "samplers": samplers}
        if extras:
            animation["extras"] = extras
        self.json.setdefault("animations", []).append(animation)

    # ---- tidying before writing ------------------------------------------------------------
    def tidy(self, keep_uvs=("Face",)):
        """Drops texture coordinates no texture reads, rounds what Blender computed and repacks.

        Positions and texture coordinates are rounded to 1e-5 and normals to 1e-4 (a hundredth of a
        millimetre, a hundredth of a texel): the last-bit differences between machines vanish, so
        any machine writes the same bytes. UVs stay on untextured parts the game draws on at run
        time (the meshes named in `keep_uvs`: her face) and where a lightmap's second set needs the
        first before it.
        """
        import numpy as np
        j = self.json
        materials = j.get("materials", [])

        def textured(primitive):
            material = materials[primitive["material"]] if "material" in primitive else {}
            return '"index"' in json.dumps(material)

        for mesh in j.get("meshes", []):
            for primitive in mesh["primitives"]:
                attributes = primitive["attributes"]
                if ("TEXCOORD_0" in attributes and "TEXCOORD_1" not in attributes and not textured(primitive)
                        and mesh.get("name") not in keep_uvs):
                    del attributes["TEXCOORD_0"]

        grids = {}
        for mesh in j.get("meshes", []):
            for primitive in mesh["primitives"]:
                for semantics in [primitive["attributes"]] + primitive.get("targets", []):
                    for name, accessor in semantics.items():
                        if name == "NORMAL":
                            grids[accessor] = 1e4
                        elif name == "POSITION" or name.startswith("TEXCOORD_"):
                            grids[accessor] = 1e5
        for index, scale in grids.items():
            a = j["accessors"][index]
            if a["componentType"] != 5126 or "bufferView" not in a:
                continue
            view = j["bufferViews"][a["bufferView"]]
            width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4}[a["type"]]
            stride = view.get("byteStride", 4 * width)
            start = view.get("byteOffset", 0) + a.get("byteOffset", 0)
            rows = [start + r * stride for r in range(a["count"])]
            data = np.array([np.frombuffer(bytes(self.bin[at:at + 4 * width]), dtype=np.float32) for at in rows]
                            if stride != 4 * width else
                            np.frombuffer(bytes(self.bin[start:start + 4 * width * a["count"]]),
                                          dtype=np.float32).reshape(-1, width))
            data = (np.round(data.astype(np.float64) * scale) / scale + 0.0).astype(np.float32)  # + 0.0: no -0
            for r, at in enumerate(rows) if stride != 4 * width else ():
                self.bin[at:at + 4 * width] = data[r].tobytes()
            if stride == 4 * width:
                self.bin[start:start + data.nbytes] = data.tobytes()
            if "min" in a:
                a["min"] = [float(v) for v in data.min(axis=0)]
                a["max"] = [float(v) for v in data.max(axis=0)]
        self._repack()

    def _repack(self):
        """Keeps only the accessors and buffer views something refers to, packed anew."""
        j = self.json
        used = []

        def use(accessor):
            if accessor not in used:
                used.append(accessor)
            return accessor

        for mesh in j.get("meshes", []):
            for primitive in mesh["primitives"]:
                for semantics in [primitive["attributes"]] + primitive.get("targets", []):
                    for name in semantics:
                        use(semantics[name])
                if "indices" in primitive:
                    use(primitive["indices"])
        for skin in j.get("skins", []):
            if "inverseBindMatrices" in skin:
                use(skin["inverseBindMatrices"])
        for animation in j.get("animations", []):
            for sampler in animation["samplers"]:
                use(sampler["input"])
                use(sampler["output"])
        used.sort()
        accessor_map = {old: new for new, old in enumerate(used)}
        accessors = [j["accessors"][old] for old in used]
        views = []
        for a in accessors:
            if "bufferView" in a and a["bufferView"] not in views:
                views.append(a["bufferView"])
        for image in j.get("images", []):
            if "bufferView" in image and image["bufferView"] not in views:
                views.append(image["bufferView"])
        views.sort()
        view_map = {old: new for new, old in enumerate(views)}
        packed = bytearray()
        new_views = []
        for old in views:
            v = dict(j["bufferViews"][old])
            while len(packed) % 4:
                packed.append(0)
            start = v.get("byteOffset", 0)
            chunk = self.bin[start:start + v["byteLength"]]
            v["byteOffset"] = len(packed)
            packed += chunk
            new_views.append(v)
        for a in accessors:
            if "bufferView" in a:
                a["bufferView"] = view_map[a["bufferView"]]
        for image in j.get("images", []):
            if "bufferView" in image:
                image["bufferView"] = view_map[image["bufferView"]]
        for mesh in j.get("meshes", []):
            for primitive in mesh["primitives"]:
                for semantics in [primitive["attributes"]] + primitive.get("targets", []):
                    for name in semantics:
                        semantics[name] = accessor_map[semantics[name]]
                if "indices" in primitive:
                    primitive["indices"] = accessor_map[primitive["indices"]]
        for skin in j.get("skins", []):
            if "inverseBindMatrices" in skin:
                skin["inverseBindMatrices"] = accessor_map[skin["inverseBindMatrices"]]
        for animation in j.get("animations", []):
            for sampler in animation["samplers"]:
                sampler["input"] = accessor_map[sampler["input"]]
                sampler["output"] = accessor_map[sampler["output"]]
        j["accessors"] = accessors
        j["bufferViews"] = new_views
        self.bin = packed

    def save(self, path):
        self.tidy()
        if self.bin:
            self.json["buffers"] = [{"byteLength": len(self.bin)}]
        text = json.dumps(self.json, separators=(",", ":"), sort_keys=True).encode("utf-8")
        text += b" " * ((4 - len(text) % 4) % 4)
        binary = bytes(self.bin) + b"\0" * ((4 - len(self.bin) % 4) % 4)
        total = 12 + 8 + len(text) + (8 + len(binary) if binary else 0)
        with open(path, "wb") as f:
            f.write(struct.pack("<III", GLB_MAGIC, 2, total))
            f.write(struct.pack("<II", len(text), CHUNK_JSON))
            f.write(text)
            if binary:
                f.write(struct.pack("<II", len(binary), CHUNK_BIN))
                f.write(binary)


def mirror(v):
    """Between the game's axes and the file's: X flips."""
    return (-v[0], v[1], v[2])


def mirror_quat(q):
    return (q[0], -q[1], -q[2], q[3])


# ---- rotations, in the game's convention -----------------------------------------------------
def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz)


def quat_axis(axis, degrees):
    h = math.radians(degrees) / 2
    s = math.sin(h)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h))


def quat_euler(e):
    """Euler degrees (x tilt, y turn, z roll) applied as turn * tilt * roll; glTF order x, y, z, w."""
    return quat_mul(quat_mul(quat_axis((0, 1, 0), e[1]), quat_axis((1, 0, 0), e[0])), quat_axis((0, 0, 1), e[2]))


def quat_rotate(q, v):
    x, y, z, w = q
    p = quat_mul(quat_mul(q, (v[0], v[1], v[2], 0.0)), (-x, -y, -z, w))
    return p[:3]


def quat_from_basis(right, up, forward):
    """The turn taking +X, +Y, +Z to the given orthonormal axes."""
    m00, m10, m20 = right
    m01, m11, m21 = up
    m02, m12, m22 = forward
    trace = m00 + m11 + m22
    if trace > 0:
        s = 0.5 / math.sqrt(trace + 1)
        return ((m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25 / s)
    if m00 > m11 and m00 > m22:
        s = 2 * math.sqrt(1 + m00 - m11 - m22)
        return (0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s)
    if m11 > m22:
        s = 2 * math.sqrt(1 + m11 - m00 - m22)
        return ((m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s)
    s = 2 * math.sqrt(1 + m22 - m00 - m11)
    return ((m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s)


def keep_hemisphere(keys):
    """Flips quaternion keys so each is on the same side as the one before (no long way round)."""
    out = []
    for t, q in keys:
        if out and sum(a * b for a, b in zip(out[-1][1], q)) < 0:
            q = tuple(-c for c in q)
        out.append((t, q))
    return out


def recompute_normals(g):
    """Smooth normals from the triangles, summed over vertices that share a position.

    Blender's own normals can differ in the last bit from run to run; these do not, so the same
    inputs give the same bytes. Flat pieces (wings, fans) come out flat all the same.
    """
    import numpy as np

    def view(accessor):
        a = g.json["accessors"][accessor]
        v = g.json["bufferViews"][a["bufferView"]]
        start = v.get("byteOffset", 0) + a.get("byteOffset", 0)
        width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4}[a["type"]]
        dtype = {5126: np.float32, 5125: np.uint32, 5123: np.uint16, 5121: np.uint8}[a["componentType"]]
        count = a["count"] * width
        return start, np.frombuffer(bytes(g.bin[start:start + count * np.dtype(dtype).itemsize]), dtype=dtype).reshape(
            a["count"], width)

    for mesh in g.json.get("meshes", []):
        prims = [p for p in mesh["primitives"] if "NORMAL" in p["attributes"] and "indices" in p]
        if not prims:
            continue
        positions = [view(p["attributes"]["POSITION"])[1].astype(np.float64) for p in prims]
        allpos = np.concatenate(positions)
        keys = np.round(allpos * 1e5).astype(np.int64)
        _, group = np.unique(keys, axis=0, return_inverse=True)
        group = group.ravel()
        acc = np.zeros((group.max() + 1, 3))
        offset = 0
        for p, pos in zip(prims, positions):
            tri = view(p["indices"])[1].reshape(-1, 3).astype(np.int64)
            fn = np.cross(pos[tri[:, 1]] - pos[tri[:, 0]], pos[tri[:, 2]] - pos[tri[:, 0]])
            for k in range(3):
                np.add.at(acc, group[tri[:, k] + offset], fn)
            offset += len(pos)
        offset = 0
        for p, pos in zip(prims, positions):
            n = acc[group[offset:offset + len(pos)]]
            old = view(p["attributes"]["NORMAL"])[1].astype(np.float64)
            length = np.linalg.norm(n, axis=1, keepdims=True)
            n = np.where(length > 1e-20, n / np.maximum(length, 1e-30), old)
            start, _ = view(p["attributes"]["NORMAL"])
            g.bin[start:start + n.size * 4] = n.astype(np.float32).tobytes()
            offset += len(pos)
