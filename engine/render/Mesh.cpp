/*
 * Generates primitive shapes, merges placed meshes and keeps a mesh's derived data in step with
 * its arrays. Each generator appends vertices and indices in any winding, then passes the mesh to
 * Finish, which turns the triangles by their normals and calls MarkChanged for the bounds and the
 * upload flag. Normals must therefore be in place before Finish runs. GL is touched only when a
 * mesh that was uploaded is destroyed.
 */
#include "engine/render/Mesh.h"

#include "engine/render/GlApi.h"
#include <glm/gtc/constants.hpp>

#include "engine/render/Gl.h"

namespace nb {

namespace {

constexpr float kPi = glm::pi<float>();

void AddVertex(Mesh& m, const glm::vec3& p, const glm::vec3& n, const glm::vec2& uv) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    m.uvs.push_back(uv);
}

// Generators only list corners; each triangle is then turned to face along its normals.
void FixWinding(Mesh& m) {
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
        glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        glm::vec3 normal = m.normals[a] + m.normals[b] + m.normals[c];
        // With a (0,0,0), b (1,0,0) and c (0,0,1) the cross product points down, so under upward
        // normals b and c trade places. A triangle without area gives 0 and keeps its order.
        if (glm::dot(face, normal) < 0) std::swap(m.indices[i + 1], m.indices[i + 2]);
    }
}

// Joins consecutive rows of `columns + 1` vertices starting at `first` into quads.
void StitchRows(Mesh& m, uint32_t first, int rows, int columns) {
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // The stride is columns + 1 because the seam vertex is repeated. With 2 columns and
            // first 0, row 0 and column 1 give a 1, b 2, d 4, e 5: triangles 1-4-5 and 1-5-2.
            uint32_t a = first + r * (columns + 1) + c, b = a + 1;
            uint32_t d = a + (columns + 1), e = d + 1;
            m.indices.insert(m.indices.end(), {a, d, e, a, e, b});
        }
}

// `u` and `v` are half edges, from the centre to the sides, so the quad spans twice each.
void AddQuad(Mesh& m, const glm::vec3& center, const glm::vec3& normal, const glm::vec3& u,
             const glm::vec3& v) {
    uint32_t first = static_cast<uint32_t>(m.positions.size());
    AddVertex(m, center - u - v, normal, {0, 0});
    AddVertex(m, center + u - v, normal, {1, 0});
    AddVertex(m, center + u + v, normal, {1, 1});
    AddVertex(m, center - u + v, normal, {0, 1});
    m.indices.insert(m.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

void AddDisc(Mesh& m, float y, float radius, int segments, float normalY) {
    uint32_t center = static_cast<uint32_t>(m.positions.size());
    AddVertex(m, {0, y, 0}, {0, normalY, 0}, {0.5f, 0.5f});
    for (int s = 0; s <= segments; ++s) {
        float phi = 2 * kPi * s / segments;
        glm::vec2 dir(std::cos(phi), std::sin(phi));
        AddVertex(m, {radius * dir.x, y, radius * dir.y}, {0, normalY, 0}, 0.5f + 0.5f * dir);
        // Ring vertex s sits at center + 1 + s, so this joins the vertex just added to the one
        // before it; at s = 1 these are center + 2 and center + 1.
        if (s > 0) m.indices.insert(m.indices.end(), {center, center + s, center + s + 1});
    }
}

std::shared_ptr<Mesh> Finish(std::shared_ptr<Mesh> m) {
    FixWinding(*m);
    m->MarkChanged();
    return m;
}

} // namespace

Bounds Bounds::Transformed(const glm::mat4& m) const {
    Bounds out;
    for (int i = 0; i < 8; ++i) {
        // The bits of i choose the corner: 5 takes max x, min y and max z.
        glm::vec3 corner(i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z);
        glm::vec3 p = glm::vec3(m * glm::vec4(corner, 1));
        // The first corner seeds the box; growing the default box instead would always take in the
        // origin.
        if (i == 0)
            out.min = out.max = p;
        else
            out.Encapsulate(p);
    }
    return out;
}

Mesh::~Mesh() {
    // Ids from an earlier context may by now name other objects in the current one, so they are
    // dropped without a delete.
    if (!gl::contextAlive || !gpu_.vao || gpu_.generation != gl::contextGeneration) return;
    glDeleteVertexArrays(1, &gpu_.vao);
    glDeleteBuffers(1, &gpu_.vbo);
    glDeleteBuffers(1, &gpu_.ebo);
}

// Positions set the vertex count, and the other arrays are padded or cut to match it. An empty
// mesh ends with zero bounds.
void Mesh::MarkChanged() {
    ++revision_;
    bounds_ = Bounds{};
    for (size_t i = 0; i < positions.size(); ++i) {
        if (i == 0)
            bounds_.min = bounds_.max = positions[i];
        else
            bounds_.Encapsulate(positions[i]);
    }
    normals.resize(positions.size(), glm::vec3(0, 1, 0));
    uvs.resize(positions.size(), glm::vec2(0));
    // An empty second UV set stays empty, since that is how a mesh says it has none.
    if (!uvs2.empty()) uvs2.resize(positions.size(), glm::vec2(0));
    // Either skinning array brings in the other; added vertices follow bone 0 with full weight.
    if (!joints.empty() || !weights.empty()) {
        joints.resize(positions.size(), glm::u16vec4(0));
        weights.resize(positions.size(), glm::vec4(1, 0, 0, 0));
    }
    gpu_.dirty = true;
}

std::shared_ptr<Mesh> Mesh::Box(const glm::vec3& size) {
    auto m = std::make_shared<Mesh>();
    glm::vec3 h = size * 0.5f;
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f}) {
            // The other two axes follow in cyclic order: for Y, u runs along Z and v along X.
            // Faces share no vertices, 24 in all, so the edges stay hard.
            glm::vec3 n = axes[axis] * sign;
            glm::vec3 u = axes[(axis + 1) % 3] * h[(axis + 1) % 3];
            glm::vec3 v = axes[(axis + 2) % 3] * h[(axis + 2) % 3];
            AddQuad(*m, n * h[axis], n, u, v);
        }
    return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Sphere(float radius, int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    for (int r = 0; r <= rings; ++r) {
        float theta = kPi * r / rings;
        // The last column repeats the first position with u = 1, so the texture does not run
        // backwards across the seam. The default 24 segments and 16 rings make 17 * 25 = 425
        // vertices.
        for (int s = 0; s <= segments; ++s) {
            float phi = 2 * kPi * s / segments;
            glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            AddVertex(*m, n * radius, n, {float(s) / segments, 1 - float(r) / rings});
        }
    }
    StitchRows(*m, 0, rings + 1, segments);
    return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Capsule(float radius, float height, int segments, int rings) {
    auto m = std::make_shared<Mesh>();
    // Half the straight part: height 2 and radius 0.5 leave 0.5. A height below the diameter
    // leaves 0, and the shape is a sphere of the full radius.
    float half = std::max(0.0f, height * 0.5f - radius);
    int rows = 2 * (rings + 1);
    for (int k = 0; k < rows; ++k) {
        bool top = k <= rings;
        // The equator appears twice, once for each cap. With 8 rings, rows 0 to 8 go from the top
        // pole to the equator and rows 9 to 17 from the equator to the bottom pole; stitching rows
        // 8 and 9 makes the straight side.
        float theta = top ? 0.5f * kPi * k / rings : 0.5f * kPi * (1 + float(k - rings - 1) / rings);
        float offset = top ? half : -half;
        for (int s = 0; s <= segments; ++s) {
            float phi = 2 * kPi * s / segments;
            glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            glm::vec3 p = n * radius + glm::vec3(0, offset, 0);
            AddVertex(*m, p, n, {float(s) / segments, 0.5f + p.y / std::max(height, 1e-6f)});
        }
    }
    StitchRows(*m, 0, rows, segments);
    return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Cylinder(float radius, float height, int segments) {
    auto m = std::make_shared<Mesh>();
    float h = height * 0.5f;
    for (float y : {h, -h})
        for (int s = 0; s <= segments; ++s) {
            float phi = 2 * kPi * s / segments;
            glm::vec3 n(std::cos(phi), 0, std::sin(phi));
            AddVertex(*m, n * radius + glm::vec3(0, y, 0), n, {float(s) / segments, y > 0 ? 1.0f : 0.0f});
        }
    StitchRows(*m, 0, 2, segments);
    // The caps bring their own rim vertices, because the side's normals point outwards and the
    // caps' up or down.
    AddDisc(*m, h, radius, segments, 1);
    AddDisc(*m, -h, radius, segments, -1);
    return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Cone(float radius, float height, int segments) {
    auto m = std::make_shared<Mesh>();
    float h = height * 0.5f;
    // Each segment has its own tip vertex, since the tip needs a different normal on every side.
    for (int s = 0; s < segments; ++s) {
        float phi0 = 2 * kPi * s / segments, phi1 = 2 * kPi * (s + 1) / segments, mid = (phi0 + phi1) * 0.5f;
        auto slope = [&](float phi) {
            // The side falls by `height` while going out by `radius`, so (height, radius) in that
            // plane is perpendicular to it.
            return glm::normalize(glm::vec3(height * std::cos(phi), radius, height * std::sin(phi)));
        };
        uint32_t first = static_cast<uint32_t>(m->positions.size());
        AddVertex(*m, {0, h, 0}, slope(mid), {(s + 0.5f) / segments, 1});
        AddVertex(*m, {radius * std::cos(phi0), -h, radius * std::sin(phi0)}, slope(phi0),
                  {float(s) / segments, 0});
        AddVertex(*m, {radius * std::cos(phi1), -h, radius * std::sin(phi1)}, slope(phi1),
                  {float(s + 1) / segments, 0});
        m->indices.insert(m->indices.end(), {first, first + 1, first + 2});
    }
    AddDisc(*m, -h, radius, segments, -1);
    return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Plane(float width, float depth) {
    auto m = std::make_shared<Mesh>();
    AddQuad(*m, glm::vec3(0), {0, 1, 0}, {0, 0, depth * 0.5f}, {width * 0.5f, 0, 0});
    // The quad's u edge runs along Z here; the swap makes the texture's u follow X and its v
    // follow Z.
    for (auto& uv : m->uvs) std::swap(uv.x, uv.y);
    return Finish(m);
}

std::shared_ptr<Mesh> Mesh::Merge(const std::vector<Part>& parts) {
    auto out = std::make_shared<Mesh>();
    // Second UVs (lightmaps) come along when every part has them.
    bool second = !parts.empty();
    // One part without a full second set leaves the merged mesh with none, as a partial set would
    // not line up with the vertices.
    for (const Part& part : parts) second = second && part.mesh->uvs2.size() == part.mesh->positions.size();
    for (const Part& part : parts) {
        if (second) out->uvs2.insert(out->uvs2.end(), part.mesh->uvs2.begin(), part.mesh->uvs2.end());
        // Taken before this part's vertices are added: after a 24-vertex box, the next part's
        // index 0 becomes 24.
        uint32_t base = static_cast<uint32_t>(out->positions.size());
        // The inverse transpose keeps normals perpendicular under uneven scale: scaling x by 2
        // turns (1,1,0) into (0.5,1,0) before normalizing. A transform that flattens an axis has
        // no inverse.
        glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(part.transform)));
        // Normals and UVs are read by position index, so each part must hold as many of them as
        // positions, which MarkChanged ensures. Joints and weights are not carried over.
        for (size_t i = 0; i < part.mesh->positions.size(); ++i) {
            out->positions.push_back(glm::vec3(part.transform * glm::vec4(part.mesh->positions[i], 1)));
            out->normals.push_back(glm::normalize(normalMatrix * part.mesh->normals[i]));
            out->uvs.push_back(part.mesh->uvs[i]);
        }
        for (uint32_t index : part.mesh->indices) out->indices.push_back(base + index);
    }
    // A mirroring transform flips triangles; turn them back to face along their normals.
    return Finish(out);
}

} // namespace nb
