// Reads glTF 2.0 through tinygltf into the engine's meshes, materials, skins and clips.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include <glm/gtx/matrix_decompose.hpp>
#include <tiny_gltf.h>

#include "engine/model/GltfFileCheck.h"
#include "engine/model/Model.h"
#include "engine/render/Texture.h"

namespace nb {

namespace {

// Thrown inside the loader; LoadModel turns it into the error text.
struct ModelFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Limit on the whole file, 268,435,456 bytes. It also keeps LoadModel's casts of sizes to unsigned
// from losing bits.
constexpr size_t kMaxModelBytes = size_t(1) << 28;
// Elements an accessor without data may stand for (it reads as zeros, so the file costs nothing).
constexpr size_t kMaxElementsWithoutData = size_t(1) << 22;
// Coordinates, scales and key values past this are no home's and no body's: a broken file.
constexpr float kLargestValue = 1e5f;

// Prints at most six significant digits, enough for an error text: 123456.789 comes out as
// "123457".
std::string Short(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

// glTF is right-handed; we are left-handed with the same front: mirror X.
glm::vec3 Mirror(glm::vec3 v) {
    // Serves points, directions and translations alike, since the mirror plane passes through the
    // origin.
    return {-v.x, v.y, v.z};
}
// A turn about X looks the same in the mirror, while turns about Y and Z run the other way. A
// quarter turn about Y, (w 0.707, y 0.707), becomes (w 0.707, y -0.707).
glm::quat Mirror(glm::quat q) {
    return glm::quat(q.w, q.x, -q.y, -q.z);
}
// Changes the basis on both sides: the right flip takes a mirrored point back to glTF space, m
// acts there, and the left flip mirrors the result. The flip is its own inverse, so one matrix
// serves for both. A translation of (2, 0, 0) becomes (-2, 0, 0).
glm::mat4 Mirror(const glm::mat4& m) {
    const glm::mat4 flip = glm::mat4(glm::vec4(-1, 0, 0, 0), glm::vec4(0, 1, 0, 0), glm::vec4(0, 0, 1, 0),
                                     glm::vec4(0, 0, 0, 1));
    return flip * m * flip;
}

// Copies the library's value tree by recursion, one call per nesting level. LoadModel has limited
// the depth of the JSON before it gets here. Types without a case, absent extras among them,
// become null, which is why callers test is_object() before looking up a key.
Json ToJson(const tinygltf::Value& v) {
    switch (v.Type()) {
    case tinygltf::BOOL_TYPE:
        return v.Get<bool>();
    case tinygltf::INT_TYPE:
        return v.Get<int>();
    case tinygltf::REAL_TYPE:
        return v.Get<double>();
    case tinygltf::STRING_TYPE:
        return v.Get<std::string>();
    case tinygltf::ARRAY_TYPE: {
        Json out = Json::array();
        for (size_t i = 0; i < v.ArrayLen(); ++i) out.push_back(ToJson(v.Get(int(i))));
        return out;
    }
    case tinygltf::OBJECT_TYPE: {
        Json out = Json::object();
        for (const std::string& key : v.Keys()) out[key] = ToJson(v.Get(key));
        return out;
    }
    default:
        return nullptr;
    }
}

// Turns one parsed glTF document into the engine's Model. Nodes pull in what they use: a node asks
// for its mesh, the mesh for its material and the material for its textures, each built on first
// use and then shared from a cache. What no node leads to is therefore not built. Anything that
// cannot be used ends the reading with ModelFault, which leaves `out` half filled, so the caller
// must drop it then.
class Reader {
public:
    // Keeps references to both models, so they must outlive the Reader.
    Reader(const tinygltf::Model& gltf, Model& out) : g_(gltf), out_(out) {}

    // The order matters. Skins are checked against the primitives that ReadNodes has put on the
    // nodes, lighter copies are looked up by node name and compared by skin, and animations
    // address nodes by path, which needs the parents in place.
    void Read() {
        if (g_.scenes.empty() && g_.nodes.empty()) throw ModelFault("holds no scene and no nodes");
        // One empty slot per texture and material. TextureAt and MaterialAt fill a slot on first
        // use and index it without growing the vector, so this must happen before any node is
        // read.
        textures_.resize(g_.textures.size());
        materials_.resize(g_.materials.size());
        Json extras = ToJson(g_.extras);
        if (extras.is_object() && extras.contains("lightmapScale")) {
            if (!extras["lightmapScale"].is_number() || !(extras["lightmapScale"].get<float>() > 0))
                throw ModelFault("extras \"lightmapScale\" must be a number above 0");
            out_.lightmapScale = extras["lightmapScale"].get<float>();
        }
        ReadNodes();
        ReadSkins();
        LinkLighterCopies();
        ReadAnimations();
    }

private:
    // ---- accessors ------------------------------------------------------------------------------
    // The accessor's elements as floats, `width` per element (normalized integers scaled to 0..1).
    std::vector<float> Floats(int index, int width, const char* what) {
        // AccessorAt has ensured that the accessor exists, is not sparse and holds at least one
        // element. Since the component count must match `width` exactly, callers can step through
        // the result in groups of `width`.
        const tinygltf::Accessor& a = AccessorAt(index, what);
        int components = tinygltf::GetNumComponentsInType(uint32_t(a.type));
        if (components != width)
            throw ModelFault(std::string(what) + " (accessor " + std::to_string(index) + ") has " +
                             std::to_string(components) + " components, expected " + std::to_string(width));
        // This buffer comes from `count` alone, with no bytes in the file to back it, so
        // AccessorAt caps it at 4,194,304 elements.
        if (a.bufferView < 0)
            return std::vector<float>(a.count * size_t(width), 0.0f); // zeros, as the format says
        const uint8_t* base = nullptr;
        size_t stride = Layout(a, index, what, base);
        // Allocated only after Layout has tied `count` to bytes that are really present. The other
        // way round, a small file could ask for a huge block.
        std::vector<float> values(a.count * size_t(width), 0.0f);
        int size = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
        for (size_t i = 0; i < a.count; ++i)
            for (int c = 0; c < width; ++c) {
                const uint8_t* p = base + i * stride + size_t(c) * size_t(size);
                float v = Component(p, a.componentType, a.normalized);
                // Checked once here so that later arithmetic on positions, weights, matrices and
                // key times need not deal with NaN or infinity. The finite test comes first
                // because a NaN compares false with any limit.
                if (!std::isfinite(v) || std::fabs(v) > kLargestValue)
                    throw ModelFault(std::string(what) + " (accessor " + std::to_string(index) + ") holds " +
                                     (std::isfinite(v) ? "the value " + Short(v) + ", beyond ±100000"
                                                       : std::string("a value that is not a finite number")));
                values[i * width + c] = v;
            }
        return values;
    }

    // Used for joints and vertex indices. Unlike Floats it accepts any component count and returns
    // all components in one flat list, so callers compare the size themselves: JOINTS_0 must come
    // to four per vertex.
    std::vector<uint32_t> Integers(int index, const char* what) {
        const tinygltf::Accessor& a = AccessorAt(index, what);
        int components = tinygltf::GetNumComponentsInType(uint32_t(a.type));
        if (a.bufferView < 0) return std::vector<uint32_t>(a.count * size_t(components), 0);
        const uint8_t* base = nullptr;
        size_t stride = Layout(a, index, what, base);
        std::vector<uint32_t> values(a.count * size_t(components), 0);
        int size = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
        for (size_t i = 0; i < a.count; ++i)
            for (int c = 0; c < components; ++c) {
                const uint8_t* p = base + i * stride + size_t(c) * size_t(size);
                uint32_t v = 0;
                switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    v = *p;
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    uint16_t s;
                    std::memcpy(&s, p, 2);
                    v = s;
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
                    std::memcpy(&v, p, 4);
                    break;
                // Signed and float components are refused rather than converted, because the
                // values serve as array indices.
                default:
                    throw ModelFault(std::string(what) + " (accessor " + std::to_string(index) +
                                     ") must hold unsigned integers");
                }
                values[i * components + c] = v;
            }
        return values;
    }

    // The common gate for Floats and Integers. The rule that `count` is at least 1 is relied on by
    // Layout, which computes count - 1 on an unsigned value. A negative bufferView is let through
    // here, and both callers deal with it before they call Layout.
    const tinygltf::Accessor& AccessorAt(int index, const char* what) const {
        if (index < 0 || size_t(index) >= g_.accessors.size())
            throw ModelFault(std::string(what) + " names accessor " + std::to_string(index) +
                             ", which does not exist");
        const tinygltf::Accessor& a = g_.accessors[size_t(index)];
        std::string label = std::string(what) + " (accessor " + std::to_string(index) + ")";
        if (a.sparse.isSparse) throw ModelFault(label + " is sparse, which this game's models do not use");
        if (a.count == 0) throw ModelFault(label + " holds no elements");
        if (a.bufferView < 0 && a.count > kMaxElementsWithoutData)
            throw ModelFault(label + " stands for " + std::to_string(a.count) + " elements without data");
        return a;
    }

    // Checks the accessor stays inside its buffer; returns the element stride and its first byte.
    size_t Layout(const tinygltf::Accessor& a, int index, const char* what, const uint8_t*& base) const {
        auto fault = [&](const std::string& text) {
            return ModelFault(std::string(what) + " (accessor " + std::to_string(index) + ") " + text);
        };
        // Expects bufferView to be 0 or more, since a negative one would turn into a huge size_t
        // here.
        if (size_t(a.bufferView) >= g_.bufferViews.size())
            throw fault("names a buffer view that does not exist");
        const tinygltf::BufferView& view = g_.bufferViews[size_t(a.bufferView)];
        if (view.buffer < 0 || size_t(view.buffer) >= g_.buffers.size())
            throw fault("names a buffer that does not exist");
        const tinygltf::Buffer& buffer = g_.buffers[size_t(view.buffer)];
        int size = tinygltf::GetComponentSizeInBytes(uint32_t(a.componentType));
        int components = tinygltf::GetNumComponentsInType(uint32_t(a.type));
        if (size <= 0 || components <= 0) throw fault("has an unknown component type");
        size_t element = size_t(size) * size_t(components);
        // A stride of 0 in the file means tightly packed: three floats give 12 bytes. This also
        // keeps the division below from dividing by zero.
        size_t stride = view.byteStride ? view.byteStride : element;
        // Sizes come from the file: compare without sums that could wrap round.
        size_t limit = buffer.data.size();
        // From here on `limit` is the end of the view, not of the buffer, so an accessor cannot
        // run on into a neighbouring view.
        if (view.byteOffset <= limit && view.byteLength <= limit - view.byteOffset)
            limit = view.byteOffset + view.byteLength;
        else
            throw fault("lies in a buffer view past the end of its buffer");
        size_t start = view.byteOffset;
        // Each test makes the next subtraction valid, so their order must stay. With 36 bytes left
        // in the view, elements of 12 bytes and a stride of 16, (36 - 12) / 16 = 1, so count - 1
        // may be 1 at most and two elements fit. The last element needs only its own 12 bytes, not
        // a full stride.
        if (a.byteOffset > limit - start || element > limit - start - a.byteOffset ||
            a.count - 1 > (limit - start - a.byteOffset - element) / stride)
            throw fault("reads past the end of its buffer (" + std::to_string(a.count) + " elements of " +
                        std::to_string(element) + " bytes from byte " + std::to_string(start + a.byteOffset) +
                        " of " + std::to_string(limit) + ")");
        base = buffer.data.data() + start + a.byteOffset;
        return stride;
    }

    // Reads one component with memcpy, as file offsets need not be aligned. Normalized values are
    // divided by the largest positive value of their type: the unsigned byte 51 gives 51 / 255 =
    // 0.2.
    static float Component(const uint8_t* p, int type, bool normalized) {
        switch (type) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            return f;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return normalized ? *p / 255.0f : float(*p);
        case TINYGLTF_COMPONENT_TYPE_BYTE:
            // The signed range reaches one step further down than up: -128 / 127 is about -1.008,
            // which is clamped to -1. Signed shorts are treated the same way.
            return normalized ? std::max(int8_t(*p) / 127.0f, -1.0f) : float(int8_t(*p));
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t s;
            std::memcpy(&s, p, 2);
            return normalized ? s / 65535.0f : float(s);
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t s;
            std::memcpy(&s, p, 2);
            return normalized ? std::max(s / 32767.0f, -1.0f) : float(s);
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t u;
            std::memcpy(&u, p, 4);
            return float(u);
        }
        default:
            return 0;
        }
    }

    // ---- textures and materials -----------------------------------------------------------------
    std::shared_ptr<Texture> TextureAt(int index) {
        // A negative index is how the library says that no texture is set, so null is an answer
        // here and not a failure.
        if (index < 0) return nullptr;
        if (size_t(index) >= g_.textures.size())
            throw ModelFault("a material names texture " + std::to_string(index) + ", which does not exist");
        // Materials and lightmaps that name the same texture share one object, and its pixels are
        // converted once.
        if (textures_[size_t(index)]) return textures_[size_t(index)];
        int source = g_.textures[size_t(index)].source;
        if (source < 0 || size_t(source) >= g_.images.size())
            throw ModelFault("texture " + std::to_string(index) + " has no image");
        const tinygltf::Image& image = g_.images[size_t(source)];
        std::string label =
            "image " + std::to_string(source) + (image.name.empty() ? "" : " \"" + image.name + "\"");
        int w = image.width, h = image.height, n = image.component, bytes = image.bits / 8;
        // Compares the pixel array with the size the header fields promise before anything is read
        // from it. An image with under 8 bits per channel gives bytes == 0 and is refused as well.
        if (w <= 0 || h <= 0 || n < 1 || n > 4 || bytes < 1 ||
            image.image.size() < size_t(w) * size_t(h) * size_t(n) * size_t(bytes))
            throw ModelFault(label + " could not be decoded");
        // Ours run bottom row first (UVs are flipped to match when meshes are read).
        std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Row y of ours is row h - 1 - y of the source: with h = 4, our row 0 comes from
                // source row 3.
                const uint8_t* src = &image.image[((size_t(h - 1 - y) * w) + x) * n * bytes];
                uint8_t* dst = &rgba[(size_t(y) * w + x) * 4];
                // 16-bit images: the high byte (little-endian storage).
                auto channel = [&](int c) { return src[c * bytes + bytes - 1]; };
                // One channel is gray and two are gray with alpha, so the gray value is spread
                // over red, green and blue. Alpha comes from the last channel when n is 2 or 4 and
                // is 255 otherwise.
                uint8_t gray = channel(0);
                dst[0] = n >= 3 ? channel(0) : gray;
                dst[1] = n >= 3 ? channel(1) : gray;
                dst[2] = n >= 3 ? channel(2) : gray;
                dst[3] = n == 4 ? channel(3) : n == 2 ? channel(1) : 255;
            }
        return textures_[size_t(index)] = Texture::FromPixels(w, h, std::move(rgba));
    }

    // Gives one shared Material per glTF index. LinkLighterCopies relies on this, because it pairs
    // mesh parts by comparing material pointers.
    std::shared_ptr<Material> MaterialAt(int index) {
        // Parts without a material share one white default, made when the first of them turns up,
        // so they match each other in that pairing too.
        if (index < 0) {
            if (!defaultMaterial_) defaultMaterial_ = Material::Make({1, 1, 1, 1}, "Default");
            return defaultMaterial_;
        }
        if (size_t(index) >= g_.materials.size())
            throw ModelFault("a mesh names material " + std::to_string(index) + ", which does not exist");
        if (materials_[size_t(index)]) return materials_[size_t(index)];
        const tinygltf::Material& m = g_.materials[size_t(index)];
        auto out = std::make_shared<Material>();
        out->name = m.name.empty() ? "Material" + std::to_string(index) : m.name;
        const auto& pbr = m.pbrMetallicRoughness;
        // A factor list of another length is passed over, and the colour that Material starts with
        // stays.
        if (pbr.baseColorFactor.size() == 4)
            out->color = glm::vec4(pbr.baseColorFactor[0], pbr.baseColorFactor[1], pbr.baseColorFactor[2],
                                   pbr.baseColorFactor[3]);
        out->texture = TextureAt(pbr.baseColorTexture.index);
        out->normalTexture = TextureAt(m.normalTexture.index);
        out->emissiveTexture = TextureAt(m.emissiveTexture.index);
        if (m.emissiveFactor.size() == 3)
            out->emissionColor = glm::vec3(m.emissiveFactor[0], m.emissiveFactor[1], m.emissiveFactor[2]);
        // Our lighting is Blinn-Phong: a rough surface gets a weak, wide highlight.
        float smooth = 1.0f - std::clamp(float(pbr.roughnessFactor), 0.0f, 1.0f);
        out->specular = 0.04f + 0.4f * smooth * smooth;
        out->shininess = 4 + 92 * smooth * smooth;
        // Any other mode, "OPAQUE" included, leaves the material's initial alpha mode.
        if (m.alphaMode == "MASK")
            out->alphaMode = AlphaMode::Mask;
        else if (m.alphaMode == "BLEND")
            out->alphaMode = AlphaMode::Blend;
        out->alphaCutoff = float(m.alphaCutoff);
        out->doubleSided = m.doubleSided;
        // Stored only once it is complete, so a fault in one of its textures leaves no half-made
        // material in the cache.
        return materials_[size_t(index)] = out;
    }

    // ---- meshes ---------------------------------------------------------------------------------
    Model::Primitive PrimitiveOf(const tinygltf::Mesh& mesh, size_t which, const std::string& label) {
        // Builds one engine mesh from one glTF primitive. POSITION sets the vertex count, and the
        // other vertex attributes must match it. The steps after the attributes depend on their
        // order: indices are range-checked, triangles are rewound, and only then can missing
        // normals be worked out.
        const tinygltf::Primitive& p = mesh.primitives[which];
        std::string part = label + " part " + std::to_string(which);
        // A mode of -1 means the file gave none, and glTF's default is triangles.
        if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES)
            throw ModelFault(part + " is not made of triangles (mode " + std::to_string(p.mode) + ")");
        // Gives the accessor index of an attribute, or -1 if the primitive lacks it. NORMAL and
        // both TEXCOORD sets may be absent, POSITION may not.
        auto attribute = [&](const char* name) {
            auto it = p.attributes.find(name);
            return it == p.attributes.end() ? -1 : it->second;
        };
        if (attribute("POSITION") < 0) throw ModelFault(part + " has no POSITION");
        auto m = std::make_shared<Mesh>();
        std::string positionsLabel = part + " POSITION";
        std::vector<float> positions = Floats(attribute("POSITION"), 3, positionsLabel.c_str());
        size_t count = positions.size() / 3;
        for (size_t i = 0; i < count; ++i)
            m->positions.push_back(
                Mirror(glm::vec3(positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2])));
        // Keeps the vertex arrays the same length, so that one vertex index is valid in all those
        // that are filled.
        auto sameCount = [&](const std::vector<float>& values, int width, const char* name) {
            if (values.size() != count * size_t(width))
                throw ModelFault(part + " " + name + " has " + std::to_string(values.size() / width) +
                                 " entries for " + std::to_string(count) + " vertices");
        };
        if (int n = attribute("NORMAL"); n >= 0) {
            std::vector<float> normals = Floats(n, 3, (part + " NORMAL").c_str());
            sameCount(normals, 3, "NORMAL");
            for (size_t i = 0; i < count; ++i)
                m->normals.push_back(
                    Mirror(glm::vec3(normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2])));
        }
        if (int t = attribute("TEXCOORD_0"); t >= 0) {
            std::vector<float> uvs = Floats(t, 2, (part + " TEXCOORD_0").c_str());
            sameCount(uvs, 2, "TEXCOORD_0");
            // The V flip goes with the bottom-row-first pixels of TextureAt: glTF's v = 0 is the
            // top of the image and becomes 1 here. Changing one without the other turns textures
            // upside down.
            for (size_t i = 0; i < count; ++i) m->uvs.push_back({uvs[i * 2], 1.0f - uvs[i * 2 + 1]});
        }
        if (int t = attribute("TEXCOORD_1"); t >= 0) {
            std::vector<float> uvs = Floats(t, 2, (part + " TEXCOORD_1").c_str());
            sameCount(uvs, 2, "TEXCOORD_1");
            for (size_t i = 0; i < count; ++i) m->uvs2.push_back({uvs[i * 2], 1.0f - uvs[i * 2 + 1]});
        }
        int jointsAccessor = attribute("JOINTS_0"), weightsAccessor = attribute("WEIGHTS_0");
        // Joints without weights, or the reverse, cannot be skinned, so both must be present or
        // both missing.
        if ((jointsAccessor >= 0) != (weightsAccessor >= 0))
            throw ModelFault(part + " has JOINTS_0 without WEIGHTS_0 or the other way round");
        if (jointsAccessor >= 0) {
            std::vector<uint32_t> joints = Integers(jointsAccessor, (part + " JOINTS_0").c_str());
            std::vector<float> weights = Floats(weightsAccessor, 4, (part + " WEIGHTS_0").c_str());
            if (joints.size() != count * 4)
                throw ModelFault(part + " JOINTS_0 does not hold four joints per vertex");
            sameCount(weights, 4, "WEIGHTS_0");
            for (size_t i = 0; i < count; ++i) {
                glm::vec4 w(weights[i * 4], weights[i * 4 + 1], weights[i * 4 + 2], weights[i * 4 + 3]);
                float sum = w.x + w.y + w.z + w.w;
                // Scales the weights to a sum of 1: (2, 1, 1, 0) becomes (0.5, 0.25, 0.25, 0). A
                // vertex with no weight at all follows its first listed joint fully, which also
                // avoids a division by zero.
                w = sum > 0 ? w / sum : glm::vec4(1, 0, 0, 0);
                glm::u16vec4 j;
                for (int k = 0; k < 4; ++k) {
                    if (joints[i * 4 + k] > 0xFFFF)
                        throw ModelFault(part + " JOINTS_0 names joint beyond 65535");
                    // A slot without weight may hold any joint number in the file. Setting it to 0
                    // keeps it from raising `highest` below, which would make ReadSkins refuse a
                    // valid skin.
                    j[k] = uint16_t(w[k] > 0 ? joints[i * 4 + k] : 0);
                }
                m->joints.push_back(j);
                m->weights.push_back(w);
            }
        }
        if (p.indices >= 0) {
            std::vector<uint32_t> indices = Integers(p.indices, (part + " indices").c_str());
            // SmoothNormals and the drawing data index the vertex arrays with these values
            // unchecked, so they are tested here against the vertex count.
            for (uint32_t i : indices)
                if (i >= count)
                    throw ModelFault(part + " indices name vertex " + std::to_string(i) + " of " +
                                     std::to_string(count));
            m->indices = std::move(indices);
        } else {
            // Without indices the vertices are taken in file order, three per triangle, so the
            // code below has only the indexed case to handle.
            for (uint32_t i = 0; i < count; ++i) m->indices.push_back(i);
        }
        // Tested for listed and generated indices alike, so the loops over triangles leave no
        // index behind.
        if (m->indices.size() % 3) throw ModelFault(part + " has an index count that is not a multiple of 3");
        // Mirroring turned every triangle inside out: wind them back.
        for (size_t i = 0; i + 2 < m->indices.size(); i += 3) std::swap(m->indices[i + 1], m->indices[i + 2]);
        // Must follow the rewinding above: the computed normals take their direction from the
        // winding, and would point inward if taken before it.
        if (m->normals.empty()) SmoothNormals(*m);
        m->MarkChanged();

        Model::Primitive out{m, MaterialAt(p.material), nullptr};
        // Works out one box per joint around the vertices it moves, in the mesh's own unposed
        // space. The list runs up to the highest joint with weight, so its size also tells
        // ReadSkins how many joints the skin must have.
        if (m->skinned()) {
            uint16_t highest = 0;
            for (const glm::u16vec4& j : m->joints) highest = std::max({highest, j.x, j.y, j.z, j.w});
            // A box with min above max stands for "no vertex yet". Joints that move nothing keep
            // it, so whoever reads these boxes has to expect such entries.
            std::vector<Bounds> boxes(size_t(highest) + 1, Bounds{glm::vec3(1), glm::vec3(-1)});
            for (size_t i = 0; i < count; ++i)
                for (int k = 0; k < 4; ++k) {
                    if (m->weights[i][k] <= 0) continue;
                    Bounds& b = boxes[m->joints[i][k]];
                    // The first vertex replaces the inverted box outright. Encapsulating it
                    // instead would mix in the placeholder corners at 1 and -1.
                    if (b.min.x > b.max.x)
                        b.min = b.max = m->positions[i];
                    else
                        b.Encapsulate(m->positions[i]);
                }
            // Held as a shared pointer to const, so copies of the primitive on several nodes share
            // one list.
            out.boneBounds = std::make_shared<const std::vector<Bounds>>(std::move(boxes));
        }
        return out;
    }

    // Adds up the face normals around each vertex. The cross product is as long as twice the
    // triangle's area, so large faces count for more than small ones. Vertices that sit at the
    // same place but are listed separately are not joined, so an edge between them stays hard.
    static void SmoothNormals(Mesh& m) {
        m.normals.assign(m.positions.size(), glm::vec3(0));
        for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
            glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
            m.normals[a] += face;
            m.normals[b] += face;
            m.normals[c] += face;
        }
        // Vertices used by no triangle, or only by flat ones whose cross product is zero, get an
        // upward normal, since normalizing a zero vector would give NaN.
        for (glm::vec3& n : m.normals) n = glm::length(n) > 0 ? glm::normalize(n) : glm::vec3(0, 1, 0);
    }

    // Builds a mesh once per glTF index. The returned reference stays valid when more meshes are
    // added, because a std::map does not move its elements.
    const std::vector<Model::Primitive>& MeshAt(int index) {
        if (index < 0 || size_t(index) >= g_.meshes.size())
            throw ModelFault("a node names mesh " + std::to_string(index) + ", which does not exist");
        auto found = meshes_.find(index);
        if (found != meshes_.end()) return found->second;
        const tinygltf::Mesh& mesh = g_.meshes[size_t(index)];
        std::string label =
            "mesh " + std::to_string(index) + (mesh.name.empty() ? "" : " \"" + mesh.name + "\"");
        std::vector<Model::Primitive> parts;
        for (size_t i = 0; i < mesh.primitives.size(); ++i) parts.push_back(PrimitiveOf(mesh, i, label));
        return meshes_[index] = std::move(parts);
    }

    // ---- nodes and skins ------------------------------------------------------------------------
    void ReadNodes() {
        // Sized in full before the loop: a parent may be read before its children, and it writes
        // their `parent` field ahead of their own turn.
        out_.nodes.resize(g_.nodes.size());
        for (size_t i = 0; i < g_.nodes.size(); ++i) {
            const tinygltf::Node& n = g_.nodes[i];
            Model::Node& node = out_.nodes[i];
            // A generated name such as "Node3" can be looked up like a real one, for example by
            // the "lod" extras.
            node.name = n.name.empty() ? "Node" + std::to_string(i) : n.name;
            for (int child : n.children) {
                if (child < 0 || size_t(child) >= g_.nodes.size())
                    throw ModelFault("node \"" + node.name + "\" has child " + std::to_string(child) +
                                     ", which does not exist");
                // Also catches a child listed twice by the same node, since the first mention has
                // already set its parent. With one parent at most per node, only rings are left to
                // look for after the loop.
                if (out_.nodes[size_t(child)].parent >= 0 || size_t(child) == i)
                    throw ModelFault("node " + std::to_string(child) + " has more than one parent");
                out_.nodes[size_t(child)].parent = int(i);
                node.children.push_back(child);
            }
            // Covers both ways of placing a node before either is used. The values are doubles in
            // the file and become floats below, and the limit keeps them well inside a float's
            // range.
            for (const std::vector<double>* values : {&n.matrix, &n.translation, &n.rotation, &n.scale})
                for (double v : *values)
                    if (!std::isfinite(v) || std::fabs(v) > kLargestValue)
                        throw ModelFault(
                            "node \"" + node.name + "\" has a placement value " +
                            (std::isfinite(v) ? "beyond ±100000" : "that is not a finite number"));
            // A full matrix wins over separate translation, rotation and scale, which are then not
            // read.
            if (n.matrix.size() == 16) {
                glm::mat4 m;
                // glTF stores matrices column by column, as glm does: k = 12, 13 and 14 land in
                // m[3][0] to m[3][2], the translation.
                for (int k = 0; k < 16; ++k) m[k / 4][k % 4] = float(n.matrix[size_t(k)]);
                glm::vec3 skew;
                glm::vec4 perspective;
                // Mirrored first, so the parts that come out are in our space already. Skew and
                // perspective are asked for only because the function requires them, and are then
                // dropped.
                if (!glm::decompose(Mirror(m), node.scale, node.rotation, node.position, skew, perspective))
                    throw ModelFault("node \"" + node.name + "\" has a matrix that is no placement");
            } else {
                if (n.translation.size() == 3)
                    node.position = Mirror(glm::vec3(n.translation[0], n.translation[1], n.translation[2]));
                // The file lists x, y, z, w while glm's constructor takes w first, hence index 3
                // in front. Normalized because files hold rounded values.
                if (n.rotation.size() == 4)
                    node.rotation =
                        glm::normalize(Mirror(glm::quat(float(n.rotation[3]), float(n.rotation[0]),
                                                        float(n.rotation[1]), float(n.rotation[2]))));
                // Scale is not mirrored: it stretches along each axis by the same amount on either
                // side of the mirror.
                if (n.scale.size() == 3) node.scale = glm::vec3(n.scale[0], n.scale[1], n.scale[2]);
            }
            // The node gets its own list of primitives that point to the shared meshes.
            // LinkLighterCopies can therefore set `low` on one node without touching others that
            // use the same mesh.
            if (n.mesh >= 0) node.primitives = MeshAt(n.mesh);
            node.skin = n.skin;
            // Only the upper end is tested. A negative skin means the node has none, and later
            // code checks for that.
            if (n.skin >= int(g_.skins.size()))
                throw ModelFault("node \"" + node.name + "\" names skin " + std::to_string(n.skin) +
                                 ", which does not exist");
            Json extras = ToJson(n.extras);
            // Glued to the extras by name: "lightmap" is an index into the file's textures, and it
            // goes through TextureAt like a material's texture, with the same cache and range
            // check.
            if (extras.is_object() && extras.contains("lightmap")) {
                if (!extras["lightmap"].is_number_integer())
                    throw ModelFault("node \"" + node.name + "\": extras \"lightmap\" must name a texture");
                node.lightmap = TextureAt(extras["lightmap"].get<int>());
            }
            // Moved only now, as the lightmap is read from the local copy above. An empty object
            // is dropped, so a node whose extras are not null has something in them.
            if (!extras.is_null() && !(extras.is_object() && extras.empty())) node.extras = std::move(extras);
        }
        // Parents must lead up to a top node: a ring of nodes parented to each other would have
        // anything that walks up from them go round for ever.
        std::vector<char> leadsUp(out_.nodes.size(), 0); // 0 not seen, 1 on the walk now, 2 reaches a top
        // Holds the nodes of the current climb, so they can be marked as done together once it has
        // ended well.
        std::vector<int> walk;
        for (size_t i = 0; i < out_.nodes.size(); ++i) {
            walk.clear();
            int n = int(i);
            // Climbs until it passes a top node (n becomes -1) or meets a node seen before. If 0
            // has child 1 and 1 has child 0, the climb from 0 marks 0 and 1, then comes back to 0
            // while that is still marked 1, and the file is refused. Marked nodes are not climbed
            // again, so the work grows only with the number of nodes.
            for (; n >= 0 && leadsUp[size_t(n)] == 0; n = out_.nodes[size_t(n)].parent) {
                leadsUp[size_t(n)] = 1;
                walk.push_back(n);
            }
            if (n >= 0 && leadsUp[size_t(n)] == 1)
                throw ModelFault("node \"" + out_.nodes[size_t(n)].name +
                                 "\" is its own ancestor (its parents form a ring)");
            for (int w : walk) leadsUp[size_t(w)] = 2;
        }
        if (!g_.scenes.empty()) {
            // A missing or out-of-range default scene falls back to the first one.
            int scene =
                g_.defaultScene >= 0 && size_t(g_.defaultScene) < g_.scenes.size() ? g_.defaultScene : 0;
            for (int root : g_.scenes[size_t(scene)].nodes) {
                // Reads `parent`, so it has to come after all nodes have been linked. Nodes
                // outside the chosen scene stay in `nodes` but are not reached from `roots`.
                if (root < 0 || size_t(root) >= g_.nodes.size() || out_.nodes[size_t(root)].parent >= 0)
                    throw ModelFault("the scene names node " + std::to_string(root) +
                                     " as a top node, which it is not");
                out_.roots.push_back(root);
            }
        } else {
            // Without scenes, each node that has no parent becomes a root.
            for (size_t i = 0; i < out_.nodes.size(); ++i)
                if (out_.nodes[i].parent < 0) out_.roots.push_back(int(i));
        }
    }

    // Reads the joints and bind matrices of each skin, then checks the nodes that use them. The
    // joint order is kept, since the joint numbers in the meshes are positions in this list and
    // not node indices.
    void ReadSkins() {
        for (size_t s = 0; s < g_.skins.size(); ++s) {
            const tinygltf::Skin& skin = g_.skins[s];
            std::string label =
                "skin " + std::to_string(s) + (skin.name.empty() ? "" : " \"" + skin.name + "\"");
            Model::Skin out;
            for (int joint : skin.joints) {
                if (joint < 0 || size_t(joint) >= g_.nodes.size())
                    throw ModelFault(label + " names joint node " + std::to_string(joint) +
                                     ", which does not exist");
                out.joints.push_back(joint);
            }
            if (out.joints.size() > size_t(kMaxBones))
                throw ModelFault(label + " has " + std::to_string(out.joints.size()) + " joints; at most " +
                                 std::to_string(kMaxBones) + " are drawn");
            // Identity is what glTF prescribes for skins that give no inverse bind matrices.
            std::vector<glm::mat4> inverse(out.joints.size(), glm::mat4(1));
            if (skin.inverseBindMatrices >= 0) {
                std::vector<float> values =
                    Floats(skin.inverseBindMatrices, 16, (label + " inverse bind matrices").c_str());
                // One matrix of 16 floats per joint: 20 joints need exactly 320 values. A surplus
                // is refused as well as a shortage.
                if (values.size() != out.joints.size() * 16)
                    throw ModelFault(label + " has " + std::to_string(values.size() / 16) +
                                     " inverse bind matrices for " + std::to_string(out.joints.size()) +
                                     " joints");
                for (size_t j = 0; j < out.joints.size(); ++j) {
                    glm::mat4 m;
                    for (int k = 0; k < 16; ++k) m[k / 4][k % 4] = values[j * 16 + size_t(k)];
                    // Positions and nodes are mirrored, so the bind matrices must be too, or the
                    // skinned mesh would be torn apart.
                    inverse[j] = Mirror(m);
                }
            }
            out.inverseBindMatrices = std::make_shared<const std::vector<glm::mat4>>(std::move(inverse));
            out_.skins.push_back(std::move(out));
        }
        // Done once all skins are known. The number of boxes is the highest weighted joint plus
        // one: a mesh that uses joint 19 has 20 boxes and is refused on a skin of 18 joints. Skin
        // indices were range-checked in ReadNodes.
        for (const Model::Node& node : out_.nodes)
            if (node.skin >= 0)
                for (const Model::Primitive& p : node.primitives)
                    if (p.boneBounds && p.boneBounds->size() > out_.skins[size_t(node.skin)].joints.size())
                        throw ModelFault("node \"" + node.name + "\" weights a joint its skin does not have");
    }

    // A node's extras "lod": {"node": name, "belowPixelsPerMetre": n} name a lighter copy of its mesh
    // (same skin, same materials) that is drawn in its place when it is seen small, and for its shadow.
    void LinkLighterCopies() {
        // Runs after ReadNodes has finished, so a node may name a copy that stands later in the
        // file.
        for (Model::Node& node : out_.nodes) {
            if (!node.extras.is_object() || !node.extras.contains("lod")) continue;
            const Json& lod = node.extras["lod"];
            std::string label = "node \"" + node.name + "\": extras \"lod\"";
            if (!lod.is_object() || !lod.contains("node") || !lod["node"].is_string() ||
                !lod.contains("belowPixelsPerMetre") || !lod["belowPixelsPerMetre"].is_number() ||
                !(lod["belowPixelsPerMetre"].get<float>() > 0))
                throw ModelFault(label + " must hold a \"node\" name and a \"belowPixelsPerMetre\" above 0");
            std::string name = lod["node"].get<std::string>();
            int low = out_.FindNode(name);
            if (low < 0) throw ModelFault(label + " names node \"" + name + "\", which does not exist");
            const Model::Node& copy = out_.nodes[size_t(low)];
            // Both meshes are posed by the same joints, so a different skin would move the copy
            // differently. A negative skin on both counts as the same.
            if (copy.skin != node.skin || copy.primitives.empty())
                throw ModelFault(label + ": node \"" + name + "\" needs a mesh and the same skin");
            // Parts pair up by material; a part without its lighter match is always drawn in full.
            for (Model::Primitive& part : node.primitives)
                for (const Model::Primitive& lighter : copy.primitives)
                    if (lighter.material == part.material) part.low = lighter.mesh;
            // Stored per node, while the lighter meshes are stored per part. If several parts of
            // the copy share a material, the last of them is the one that stays linked.
            node.lowBelowPixelsPerMetre = lod["belowPixelsPerMetre"].get<float>();
        }
    }

    // ---- animations -----------------------------------------------------------------------------
    void ReadAnimations() {
        // Each animation is read in two stages. All channels are checked and collected first,
        // because the clip is made with its final length and that is known only once the last
        // channel has been seen.
        for (size_t a = 0; a < g_.animations.size(); ++a) {
            const tinygltf::Animation& anim = g_.animations[a];
            std::string name = anim.name.empty() ? "Animation" + std::to_string(a) : anim.name;
            std::string label = "animation \"" + name + "\"";
            Json extras = ToJson(anim.extras);
            // Holds one channel's keys as they stand in the file, not yet mirrored, until the clip
            // exists.
            struct Track {
                int node;
                std::string path;
                std::vector<float> times, values;
                int width;
                std::string interpolation;
            };
            std::vector<Track> tracks;
            float length = 0;
            for (const tinygltf::AnimationChannel& channel : anim.channels) {
                if (channel.target_path == "weights") continue; // morph targets: not used by this game
                if (channel.target_node < 0 || size_t(channel.target_node) >= g_.nodes.size())
                    throw ModelFault(label + " animates node " + std::to_string(channel.target_node) +
                                     ", which does not exist");
                if (channel.sampler < 0 || size_t(channel.sampler) >= anim.samplers.size())
                    throw ModelFault(label + " names sampler " + std::to_string(channel.sampler) +
                                     ", which does not exist");
                const tinygltf::AnimationSampler& sampler = anim.samplers[size_t(channel.sampler)];
                // Rotations are quaternions with four values, translation and scale have three.
                // The line after this rejects other targets before the width is used.
                int width = channel.target_path == "rotation" ? 4 : 3;
                if (channel.target_path != "translation" && channel.target_path != "rotation" &&
                    channel.target_path != "scale")
                    throw ModelFault(label + " animates \"" + channel.target_path +
                                     "\", which is not a node property");
                Track t{channel.target_node,
                        channel.target_path,
                        Floats(sampler.input, 1, (label + " key times").c_str()),
                        Floats(sampler.output, width, (label + " key values").c_str()),
                        width,
                        sampler.interpolation};
                // Cubic keys come as three entries each: incoming tangent, value, outgoing
                // tangent. Two rotation keys then need 2 * 4 * 3 = 24 values, against 8 for the
                // other modes.
                size_t per = t.interpolation == "CUBICSPLINE" ? 3 : 1;
                if (t.times.empty() || t.values.size() != t.times.size() * size_t(width) * per)
                    throw ModelFault(label + " has " + std::to_string(t.times.size()) + " key times for " +
                                     std::to_string(t.values.size() / size_t(width) / per) + " key values");
                // Equal neighbouring times are accepted, which allows a jump at one moment. Only a
                // step back is refused.
                for (size_t i = 1; i < t.times.size(); ++i)
                    if (!(t.times[i] >= t.times[i - 1])) throw ModelFault(label + " key times do not rise");
                length = std::max(length, t.times.back());
                tracks.push_back(std::move(t));
            }
            // Only a real boolean true makes the clip loop.
            bool loop = extras.is_object() && extras.contains("loop") && extras["loop"] == true;
            // "length" lets a clip run on past its last key (a still ending).
            if (extras.is_object() && extras.contains("length") && extras["length"].is_number())
                length = std::max(length, extras["length"].get<float>());
            // At least a sixtieth of a second, so a pose with a single key at time 0 still gets a
            // length above zero.
            auto clip = std::make_shared<AnimationClip>(name, std::max(length, 1.0f / 60), loop);
            for (const Track& t : tracks)
                AddTrack(*clip, t.node, t.path, t.times, t.values, t.width, t.interpolation);
            if (extras.is_object()) ReadClipExtras(*clip, extras, label);
            out_.clips.push_back(clip);
        }
    }

    template <class V, class F>
    static AnimationClip::Keys<V> KeysOf(const std::vector<float>& times, const std::vector<float>& values,
                                         int width, const std::string& interpolation, F make) {
        // Builds the engine's keys from the flat value list, and `make` turns four floats into the
        // key's type with the mirroring it needs. The caller has checked that the list holds width
        // * per values for each time.
        AnimationClip::Keys<V> keys;
        // Fetches one entry as a vec4 and leaves unused components at 0. For a cubic rotation, key
        // 1 and slot 1 start at (1 * 3 + 1) * 4 = 16, so values 16 to 19 are read.
        auto at = [&](size_t i, size_t slot, size_t per) {
            glm::vec4 v(0);
            for (int c = 0; c < width; ++c) v[c] = values[(i * per + slot) * size_t(width) + size_t(c)];
            return v;
        };
        if (interpolation != "CUBICSPLINE") {
            for (size_t i = 0; i < times.size(); ++i) keys.push_back({times[i], make(at(i, 0, 1))});
            return keys;
        }
        // Cubic Hermite segments, sampled into short straight pieces.
        constexpr int kSteps = 4;
        // Puts three keys between each pair, so n keys become 4n - 3. Keys at 0 s and 1 s give 0,
        // 0.25, 0.5, 0.75 and 1.
        for (size_t i = 0; i < times.size(); ++i) {
            keys.push_back({times[i], make(at(i, 1, 3))});
            // The last key has no segment after it, and going on would read past the end of
            // `times`.
            if (i + 1 == times.size()) break;
            float span = times[i + 1] - times[i];
            // Tangents are stored per second, so they are multiplied by the span to fit a
            // parameter that runs from 0 to 1.
            glm::vec4 p0 = at(i, 1, 3), m0 = at(i, 2, 3) * span, p1 = at(i + 1, 1, 3),
                      m1 = at(i + 1, 0, 3) * span;
            for (int s = 1; s < kSteps; ++s) {
                float u = float(s) / kSteps, u2 = u * u, u3 = u2 * u;
                // At u = 0.5 the four factors are 0.5, 0.125, 0.5 and -0.125: halfway between the
                // two values, bent by the difference of the tangents.
                glm::vec4 v = (2 * u3 - 3 * u2 + 1) * p0 + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * p1 +
                              (u3 - u2) * m1;
                keys.push_back({times[i] + span * u, make(v)});
            }
        }
        return keys;
    }

    void AddTrack(AnimationClip& clip, int node, const std::string& path, const std::vector<float>& times,
                  const std::vector<float>& values, int width, const std::string& interpolation) {
        // Cubic tracks come out as Linear, because KeysOf has already cut them into short pieces.
        Interpolation mode = interpolation == "STEP" ? Interpolation::Constant : Interpolation::Linear;
        // Clips address their target by path and not by index, so the node tree must be linked
        // before this runs.
        std::string target = out_.NodePath(node);
        if (path == "rotation") {
            clip.Rotation(
                target,
                KeysOf<glm::quat>(times, values, width, interpolation,
                                  [](const glm::vec4& v) { return Mirror(glm::quat(v.w, v.x, v.y, v.z)); }),
                mode);
        } else if (path == "translation") {
            clip.Position(target,
                          KeysOf<glm::vec3>(times, values, width, interpolation,
                                            [](const glm::vec4& v) { return Mirror(glm::vec3(v)); }),
                          mode);
        } else {
            clip.Scale(target,
                       KeysOf<glm::vec3>(times, values, width, interpolation,
                                         [](const glm::vec4& v) { return glm::vec3(v); }),
                       mode);
        }
    }

    // Extras of an animation: "loop", "length", "events" and "parameters" (or "curves": curves of
    // the controller's real parameters such as "HitWeight").
    static void ReadClipExtras(AnimationClip& clip, const Json& extras, const std::string& label) {
        // Passed on to ParameterKeys as well, so a wrong type anywhere in the extras is reported
        // with the animation's name.
        auto number = [&](const Json& j, const std::string& what) {
            if (!j.is_number()) throw ModelFault(label + " extras: " + what + " must be a number");
            return j.get<float>();
        };
        // Two layouts are accepted: a list like [{"name": "step", "time": 0.4}], or an object like
        // {"step": [0.4, 0.9]}, where a single number may stand in place of the list.
        if (auto events = extras.find("events"); events != extras.end()) {
            if (events->is_array()) {
                for (const Json& e : *events) {
                    if (!e.is_object() || !e.contains("name") || !e["name"].is_string())
                        throw ModelFault(label + " extras: each event needs a \"name\" and a \"time\"");
                    // A missing "time" becomes null, which `number` refuses, so no event slips in
                    // at time 0 by default.
                    clip.Event(number(e.value("time", Json()), "event time"), e["name"].get<std::string>());
                }
            } else if (events->is_object()) {
                for (const auto& [name, times] : events->items()) {
                    if (times.is_array())
                        for (const Json& t : times) clip.Event(number(t, "event time"), name);
                    else
                        clip.Event(number(times, "event time"), name);
                }
            } else {
                throw ModelFault(label + " extras: \"events\" must be a list or an object");
            }
        }
        // Both names are read if both are present, with "parameters" added to the clip first.
        for (const char* key : {"parameters", "curves"}) {
            auto parameters = extras.find(key);
            if (parameters == extras.end()) continue;
            if (!parameters->is_object())
                throw ModelFault(label + " extras: \"" + key + "\" must be an object");
            for (const auto& [name, keys] : parameters->items())
                clip.Parameter(name,
                               ParameterKeys(keys, label + " extras: parameter \"" + name + "\"", number));
        }
    }

    // [t0, v0, t1, v1, ...], [[t0, v0], ...] or {"times": [...], "values": [...]}.
    template <class Number>
    static AnimationClip::Keys<float> ParameterKeys(const Json& keys, const std::string& what,
                                                    Number number) {
        AnimationClip::Keys<float> k;
        if (keys.is_object()) {
            // The conditional gives a temporary, which the const reference keeps alive to the end
            // of the block.
            const Json& times = keys.contains("times") ? keys["times"] : Json();
            const Json& values = keys.contains("values") ? keys["values"] : Json();
            // A missing list is null and fails is_array(), so one test covers absent, mistyped,
            // unequal and empty lists.
            if (!times.is_array() || !values.is_array() || times.size() != values.size() || times.empty())
                throw ModelFault(what + " needs as many \"times\" as \"values\"");
            for (size_t i = 0; i < times.size(); ++i)
                k.push_back({number(times[i], "time"), number(values[i], "value")});
            return k;
        }
        if (!keys.is_array() || keys.empty()) throw ModelFault(what + " needs [time, value] keys");
        // The first element decides between pairs and a flat list, and the rest must follow it.
        // The flat [0, 0, 0.5, 1] and the paired [[0, 0], [0.5, 1]] both give the keys (0, 0) and
        // (0.5, 1).
        if (keys[0].is_array()) {
            for (const Json& key : keys) {
                if (!key.is_array() || key.size() != 2)
                    throw ModelFault(what + " keys are [time, value] pairs");
                k.push_back({number(key[0], "time"), number(key[1], "value")});
            }
        } else {
            if (keys.size() % 2) throw ModelFault(what + " needs time, value pairs");
            for (size_t i = 0; i < keys.size(); i += 2)
                k.push_back({number(keys[i], "time"), number(keys[i + 1], "value")});
        }
        return k;
    }

    static constexpr int kMaxBones = 64; // as the shader's limit

    const tinygltf::Model& g_;
    Model& out_;
    // Indexed like the file's textures, with null for those not asked for yet. `materials_` works
    // the same way.
    std::vector<std::shared_ptr<Texture>> textures_;
    std::vector<std::shared_ptr<Material>> materials_;
    std::shared_ptr<Material> defaultMaterial_;
    // Keyed by glTF mesh index. MeshAt hands out references into it, so a container that moves its
    // elements would not do here.
    std::map<int, std::vector<Model::Primitive>> meshes_;
};

} // namespace

namespace {

// The library opens a model's outside files through these: only files inside the model's folder.
struct FolderOnly {
    // Handed to the library's callbacks as an untyped pointer, so the object must live until
    // loading is over.
    std::string folder;
};
// Answers for paths outside the folder too, so that the library goes on to ReadFileInFolder and
// the error names the real reason and not a missing file.
bool FileExistsAnywhere(const std::string& path, void*) {
    return tinygltf::FileExists(path, nullptr); // reading it is what is refused, with the reason
}
std::string PathAsGiven(const std::string& path, void*) {
    return path; // no "~" or variables: a path in a file is taken as it stands
}
bool ReadFileInFolder(std::vector<unsigned char>* out, std::string* err, const std::string& path,
                      void* user) {
    // A second check beside the one on the uri text in CheckModelJson. LiesInside resolves
    // symbolic links, so a link within the folder that points elsewhere is refused here although
    // its uri looks harmless.
    if (!LiesInside(path, static_cast<FolderOnly*>(user)->folder)) {
        if (err) *err += "\"" + path + "\" lies outside the model's folder";
        return false;
    }
    return tinygltf::ReadWholeFile(out, err, path, nullptr);
}
// The library's callback set has a slot for writing, which is filled with a plain refusal.
bool RefuseToWrite(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
    if (err) *err += "models are only read";
    return false;
}

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ModelFileFault("could not be opened");
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file is normal and does not set bad(); a read error does.
    if (in.bad()) throw ModelFileFault("could not be read");
    return bytes;
}

} // namespace

// Reads, vets, parses and converts one file. On failure it returns null and, if `error` is given,
// sets it to the path and a reason; on success `error` is left as it was. The model is handed out
// only when complete, so a caller does not see one that broke off halfway.
std::shared_ptr<const Model> LoadModel(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& what) -> std::shared_ptr<const Model> {
        if (error) *error = path + ": " + what;
        return nullptr;
    };
    std::error_code ec;
    // The overload with an error code does not throw, which matters because this line stands
    // outside the try block. Folders and unreadable paths also count as not found.
    if (!std::filesystem::is_regular_file(path, ec)) return fail("file not found");
    std::string extension = std::filesystem::path(path).extension().string();
    // Makes "MODEL.GLTF" count as text. The unsigned char parameter is needed because tolower is
    // undefined for negative values.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    // Any extension but ".gltf" is read as binary, and ModelJsonOf then refuses a file that does
    // not start like one.
    bool binary = extension != ".gltf";
    auto model = std::make_shared<Model>();
    model->path = path;
    // Everything the library may throw is caught here too: a file must never end the game.
    try {
        // Must stay alive and unchanged until parsing is done, since `json` is a view into it.
        std::vector<uint8_t> bytes = FileBytes(path);
        if (bytes.size() > kMaxModelBytes)
            return fail("is " + std::to_string(bytes.size()) + " bytes, more than a model may be");
        std::string_view json = ModelJsonOf(bytes, binary);
        // Comes before CheckModelJson, which parses the text in full and expects its depth to be
        // limited.
        CheckJsonDepth(json);
        CheckModelJson(json);

        // Made absolute and given to the library as the base for relative uris, so the paths it
        // builds and the folder they are tested against start from the same place.
        FolderOnly folder{std::filesystem::absolute(path).parent_path().lexically_normal().string()};
        tinygltf::TinyGLTF loader;
        loader.SetFsCallbacks(
            {&FileExistsAnywhere, &PathAsGiven, &ReadFileInFolder, &RefuseToWrite, &folder});
        tinygltf::Model gltf;
        std::string err, warn;
        // The binary form needs the whole file, as its buffer lies behind the JSON; the text form
        // gets just the JSON, which is the whole file there.
        bool ok = binary ? loader.LoadBinaryFromMemory(&gltf, &err, &warn, bytes.data(),
                                                       unsigned(bytes.size()), folder.folder)
                         : loader.LoadASCIIFromString(&gltf, &err, &warn, json.data(), unsigned(json.size()),
                                                      folder.folder);
        // The library reports failure by its result and not by throwing, with line breaks at the
        // end of its text that are cut off here.
        if (!ok) {
            while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
            return fail("not a readable glTF 2.0 file (" + (err.empty() ? std::string("no detail") : err) +
                        ")");
        }
        Reader(gltf, *model).Read();
    } catch (const ModelFileFault& fault) {
        // This handler and the one for ModelFault must stand before std::exception, the base of
        // both, or it would catch them first and add its general wording.
        return fail(std::string("not a readable glTF 2.0 file: ") + fault.what());
    } catch (const ModelFault& fault) {
        return fail(fault.what());
    } catch (const std::exception& e) {
        return fail(std::string("could not be read (") + e.what() + ")");
    }
    return model;
}

} // namespace nb
