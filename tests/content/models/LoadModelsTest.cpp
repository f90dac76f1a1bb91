// The committed models read through the engine's loader without a fault, in the game's axes.
#include <string>

#include <gtest/gtest.h>

#include "engine/model/Model.h"

namespace nb {
namespace {

// Failures here are recorded without stopping the test, so a caller asserts on the result before
// using it.
std::shared_ptr<const Model> Load(const std::string& file) {
    std::string error;
    auto model = LoadModel("content/models/" + file, &error);
    EXPECT_TRUE(model) << error;
    EXPECT_EQ(error, "");
    return model;
}

// Climbs from the node to its root, turning the point by each node's rotation before adding its
// position; scale plays no part. A negative node skips the loop and gives the origin.
glm::vec3 WorldPosition(const Model& m, int node) {
    glm::vec3 p{0};
    for (; node >= 0; node = m.nodes[node].parent) p = m.nodes[node].position + m.nodes[node].rotation * p;
    return p;
}

TEST(LoadModels, WomanReadsWithHerRightHandOnPlusX) {
    auto m = Load("woman.glb");
    ASSERT_TRUE(m);
    int right = m->FindNode("RightHand"), left = m->FindNode("LeftHand");
    ASSERT_GE(right, 0);
    ASSERT_GE(left, 0);
    // Her right hand on +X shows that the loader flips the file's X, where her left arm lies on
    // the positive side.
    EXPECT_NEAR(WorldPosition(*m, right).x, 0.175f, 1e-4f);
    EXPECT_NEAR(WorldPosition(*m, left).x, -0.175f, 1e-4f);
    EXPECT_NEAR(WorldPosition(*m, m->FindNode("Head")).y, 1.47f, 1e-4f);
    for (const Model::Skin& s : m->skins) EXPECT_LE(s.joints.size(), 64u);
    for (const char* clip : {"Move", "Walk", "SleepUp", "HandAttack", "Hello", "Idel", "Dead"})
        EXPECT_TRUE(m->FindClip(clip)) << clip;
    int face = m->FindNode("Face");
    ASSERT_GE(face, 0);
    EXPECT_EQ(m->nodes[m->nodes[face].parent].name, "Head");
}

TEST(LoadModels, EveryMosquitoReadsWithItsWingsOnTheirSides) {
    for (int skin = 0; skin < 4; ++skin) {
        auto m = Load("mosquito" + std::to_string(skin) + ".glb");
        ASSERT_TRUE(m);
        // A negative index would give the origin, and its 0 fails each of these strict
        // comparisons.
        EXPECT_LT(WorldPosition(*m, m->FindNode("WingL")).x, 0) << skin;
        EXPECT_GT(WorldPosition(*m, m->FindNode("WingR")).x, 0) << skin;
        EXPECT_GT(WorldPosition(*m, m->FindNode("Proboscis")).z, 0) << skin;
        EXPECT_TRUE(m->FindClip("Move")) << skin;
    }
}

} // namespace
} // namespace nb
