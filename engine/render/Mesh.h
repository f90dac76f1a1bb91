#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/type_precision.hpp>

namespace nb {

struct Bounds {
    glm::vec3 min{0};
    glm::vec3 max{0};
    glm::vec3 center() const { return (min + max) * 0.5f; }
    glm::vec3 size() const { return max - min; }
    void Encapsulate(const glm::vec3& p) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
    // The box around this one after `m` (all eight corners transformed).
    Bounds Transformed(const glm::mat4& m) const;
};

// Triangle mesh in the object's own space. Built on the CPU (headless runs never touch GL);
// the renderer uploads it the first time it is drawn and again after MarkChanged().
class Mesh {
public:
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    // A second UV set, into the lightmap (empty when the mesh has none).
    std::vector<glm::vec2> uvs2;
    std::vector<uint32_t> indices;
    // Skinned meshes only (empty otherwise): up to four bones per vertex, as indices into the
    // renderer's bones, with weights summing to 1.
    std::vector<glm::u16vec4> joints;
    std::vector<glm::vec4> weights;

    Mesh() = default;
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    size_t vertexCount() const { return positions.size(); }
    size_t triangleCount() const { return indices.size() / 3; }
    bool skinned() const { return !joints.empty(); }
    const Bounds& bounds() const { return bounds_; }
    // Call after editing the arrays: recomputes the bounds and re-uploads on the next draw.
    void MarkChanged();
    // Counts MarkChanged calls: copies of this mesh (merged batches) notice an edit by it.
    uint64_t revision() const { return revision_; }

    // Primitives, centred on the origin, with their long axis on Y where they have one.
    static std::shared_ptr<Mesh> Box(const glm::vec3& size = glm::vec3(1));
    static std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 24, int rings = 16);
    static std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2, int segments = 24,
                                         int rings = 8);
    static std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2, int segments = 24);
    static std::shared_ptr<Mesh> Cone(float radius = 0.5f, float height = 1, int segments = 24);
    // Lies in XZ facing +Y.
    static std::shared_ptr<Mesh> Plane(float width = 10, float depth = 10);

    struct Part {
        const Mesh* mesh;
        glm::mat4 transform;
    };
    // One static mesh out of several placed ones (furniture made of boxes costs one draw).
    static std::shared_ptr<Mesh> Merge(const std::vector<Part>& parts);

    // ---- renderer internals ----
    struct Gpu {
        unsigned vao = 0, vbo = 0, ebo = 0;
        bool dirty = true;       // arrays changed since the last upload
        unsigned generation = 0; // the GL context the ids belong to
    };
    Gpu& gpu() const { return gpu_; }

private:
    Bounds bounds_;
    uint64_t revision_ = 0;
    mutable Gpu gpu_;
};

} // namespace nb
