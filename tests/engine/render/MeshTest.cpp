/*
 * Checks generated meshes for exact counts, bounds and outward faces, then merging, copying of
 * material properties and rejection of bad texture sizes. ExpectWellFormed is the shared geometric
 * check, used for the closed primitives and again for a mirrored merge. It validates the arrays
 * before it indexes into them, so its order matters.
 */
#include <functional>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace nb {
namespace {

void ExpectVec(const glm::vec3& actual, const glm::vec3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Every generated mesh: consistent arrays, unit normals, and (all primitives are convex) every
// triangle facing away from the centre.
void ExpectWellFormed(const Mesh& m, const std::string& what) {
    ASSERT_EQ(m.normals.size(), m.positions.size()) << what;
    ASSERT_EQ(m.uvs.size(), m.positions.size()) << what;
    ASSERT_EQ(m.indices.size() % 3, 0u) << what;
    // Has to pass before the triangle loop reads positions through these indices. A failed ASSERT
    // leaves only this helper, so the calling test carries on.
    for (uint32_t i : m.indices) ASSERT_LT(i, m.vertexCount()) << what;
    for (const glm::vec3& n : m.normals) ASSERT_NEAR(glm::length(n), 1, 1e-4f) << what;
    glm::vec3 center = m.bounds().center();
    int outward = 0, area = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        glm::vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]],
                  c = m.positions[m.indices[i + 2]];
        // The cross product points to the side from which the corners run clockwise in this
        // left-handed space. For (0,0,0), (0,1,0), (1,0,0) it is (0,0,-1), towards a viewer on the
        // negative z side.
        glm::vec3 face = glm::cross(b - a, c - a);
        if (glm::length(face) < 1e-9f) continue; // the poles' slivers
        ++area;
        // In a convex mesh an outward face points the same way as the line from the centre to its
        // centroid. The small negative limit allows for rounding.
        if (glm::dot(face, (a + b + c) / 3.0f - center) >= -1e-6f) ++outward;
    }
    // Without this, a mesh made only of slivers would pass with 0 == 0.
    EXPECT_GT(area, 0) << what;
    EXPECT_EQ(outward, area) << what;
}

TEST(Mesh, PrimitivesHaveTheirCountsBoundsAndOutwardFaces) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<Mesh>()> make;
        size_t vertices, triangles;
        glm::vec3 min, max;
    };
    // Counts are written as their derivation. The sphere with 24 segments and 16 bands has 17 rows
    // of 25 vertices, one more than the segments in each row, and two triangles per cell: 425 and
    // 768. The box needs 24 vertices, four for each of its six faces.
    const Case cases[] = {
        {"box",
         [] {
             return Mesh::Box({1, 2, 3});
         },
         24,
         12,
         {-0.5f, -1, -1.5f},
         {0.5f, 1, 1.5f}},
        {"sphere", [] { return Mesh::Sphere(0.5f, 24, 16); }, 17 * 25, 16 * 24 * 2, glm::vec3(-0.5f),
         glm::vec3(0.5f)},
        {"capsule",
         [] { return Mesh::Capsule(0.3f, 1.4f, 24, 8); },
         18 * 25,
         17 * 24 * 2,
         {-0.3f, -0.7f, -0.3f},
         {0.3f, 0.7f, 0.3f}},
        {"cylinder",
         [] { return Mesh::Cylinder(0.35f, 0.9f, 24); },
         2 * 25 + 2 * 26,
         24 * 2 + 2 * 24,
         {-0.35f, -0.45f, -0.35f},
         {0.35f, 0.45f, 0.35f}},
        {"cone",
         [] { return Mesh::Cone(0.4f, 1, 24); },
         24 * 3 + 26,
         24 * 2,
         {-0.4f, -0.5f, -0.4f},
         {0.4f, 0.5f, 0.4f}},
        {"plane", [] { return Mesh::Plane(8, 6); }, 4, 2, {-4, 0, -3}, {4, 0, 3}},
    };
    for (const Case& c : cases) {
        auto m = c.make();
        EXPECT_EQ(m->vertexCount(), c.vertices) << c.name;
        EXPECT_EQ(m->triangleCount(), c.triangles) << c.name;
        ExpectVec(m->bounds().min, c.min, std::string(c.name) + " min");
        ExpectVec(m->bounds().max, c.max, std::string(c.name) + " max");
        // A flat mesh has its centre in its own plane, so the outward test would give 0 whichever
        // way it faced. The normals are checked instead.
        if (std::string(c.name) == "plane") {
            for (const glm::vec3& n : m->normals) ExpectVec(n, {0, 1, 0}, "plane normal");
        } else {
            ExpectWellFormed(*m, c.name);
        }
    }
}

TEST(Mesh, MergePlacesPartsAndKeepsFacesOutwardUnderMirroring) {
    auto box = Mesh::Box();
    auto sphere = Mesh::Sphere(0.5f, 8, 6);
    // The scale applies first: the sphere's x range of -0.5 to 0.5 becomes -1 to 1, then 2 to 4,
    // hence the merged maximum of 4.
    glm::mat4 moved = glm::translate(glm::mat4(1), {3, 0, 0}) * glm::scale(glm::mat4(1), {2, 1, 1});
    auto merged = Mesh::Merge({{box.get(), glm::mat4(1)}, {sphere.get(), moved}});
    EXPECT_EQ(merged->vertexCount(), box->vertexCount() + sphere->vertexCount());
    EXPECT_EQ(merged->indices.size(), box->indices.size() + sphere->indices.size());
    ExpectVec(merged->bounds().min, {-0.5f, -0.5f, -0.5f}, "merged min");
    ExpectVec(merged->bounds().max, {4, 0.5f, 0.5f}, "merged max");
    // The uneven scale would stretch the sphere's normals, so this fails unless the merge brings
    // them back to unit length.
    for (const glm::vec3& n : merged->normals) ASSERT_NEAR(glm::length(n), 1, 1e-4f);

    // A mirrored copy is still a closed box seen from outside.
    auto mirrored = Mesh::Merge({{box.get(), glm::scale(glm::mat4(1), {-1, 1, 1})}});
    ExpectWellFormed(*mirrored, "mirrored box");
}

TEST(Material, CopyPropertiesTakesEverythingButTheName) {
    Material face({1, 0, 0, 1}, "Face");
    Material frame({0.2f, 0.3f, 0.4f, 0.5f}, "Frame 3");
    frame.emissionColor = {0.1f, 0.2f, 0.3f};
    frame.texture = Texture::FromPixels(1, 1, {255, 255, 255, 255});
    frame.shininess = 8;
    frame.specular = 0.5f;
    face.CopyPropertiesFromMaterial(frame);
    EXPECT_EQ(face.name, "Face");
    EXPECT_EQ(face.color, frame.color);
    EXPECT_EQ(face.emissionColor, frame.emissionColor);
    // Compares pointers: both materials share one texture.
    EXPECT_EQ(face.texture, frame.texture);
    EXPECT_EQ(face.shininess, 8);
    EXPECT_EQ(face.specular, 0.5f);
}

TEST(Texture, FromPixelsRejectsAWrongByteCount) {
    // 2 x 2 pixels at four bytes each need 16 bytes, so 15 is one short.
    EXPECT_THROW(Texture::FromPixels(2, 2, std::vector<uint8_t>(15)), std::invalid_argument);
    // Zero width matches an empty buffer in size, so the dimension itself has to be refused.
    EXPECT_THROW(Texture::FromPixels(0, 2, {}), std::invalid_argument);
    EXPECT_EQ(Texture::FromPixels(2, 1, std::vector<uint8_t>(8))->width(), 2);
}

} // namespace
} // namespace nb
