/*
 * Checks the glTF model loader from file bytes through to posed scene objects. Most tests start
 * from the good file that Arm() builds, alter one thing in the builder, write it to a temporary
 * folder and read it back with LoadModel, or through the resource folders with FindModel. Tests of
 * instances then pass the model through Show, which builds a scene from it and runs one frame
 * before they look at the objects. The node, mesh and accessor numbers in the tests are positions
 * in Arm()'s push order, so adding something in the middle of Arm() shifts them. Scenes, cached
 * models, resource folders and the log sink are shared by the whole process, which is why the
 * fixture or the test itself puts them back.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/model/Model.h"
#include "engine/render/MeshRenderer.h"
#include "tests/engine/model/GlbBuilder.h"

using namespace nb;
using test::GlbBuilder;

namespace {

// A two-bone arm, "Rig/Upper/Lower", with a strip of six vertices skinned to it: the bottom pair
// on Upper, the middle pair half and half, the top pair on Lower. In the file's right-handed axes
// the strip lies on +X, so here it lies on -X. Two clips: "Bend" turns Lower 90 degrees about Z
// (looping, with an event and a "HitWeight" curve) and "Lift" moves the rig up in steps.
GlbBuilder Arm() {
    // Each Floats or UnsignedShorts call adds one accessor, numbered from 0 in call order:
    // positions are accessor 0 and the Lift steps are accessor 10. The broken-file cases quote
    // these numbers, so new data belongs at the end.
    GlbBuilder b;
    int positions =
        b.Floats({0.5f, 0, 0, 0.5f, 0, 0.2f, 0.5f, 1, 0, 0.5f, 1, 0.2f, 0.5f, 2, 0, 0.5f, 2, 0.2f}, "VEC3");
    int normals = b.Floats({1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0}, "VEC3");
    int uvs = b.Floats({0, 0, 1, 0, 0, 0.5f, 1, 0.5f, 0, 1, 1, 1}, "VEC2");
    // Four joint slots per vertex. The values index the skin's "joints" list, not the nodes: 0
    // means node 1 (Upper) and 1 means node 2 (Lower). Slots with weight 0 are unused.
    int joints =
        b.UnsignedShorts({0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
    int weights = b.Floats(
        {1, 0, 0, 0, 1, 0, 0, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
    // Each triangle is wound counter-clockwise seen from +X, in line with the normals: for 0, 2, 1
    // the edges (0, 1, 0) and (0, 0, 0.2) have the cross product (0.2, 0, 0).
    int indices = b.UnsignedShorts({0, 2, 1, 2, 3, 1, 2, 4, 3, 4, 5, 3}, "SCALAR");
    // Lower rests one unit above Upper, so its inverse bind matrix takes 1 off y. Upper rests at
    // the origin and gets the identity.
    glm::mat4 lowerInverse = glm::translate(glm::mat4(1), {0, -1, 0});
    std::vector<float> inverseBind(16, 0);
    // Elements 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix, which makes the first 16 floats
    // the identity for joint 0.
    for (int i : {0, 5, 10, 15}) inverseBind[size_t(i)] = 1;
    // glm indexes by column first and glTF stores matrices column by column, so the values can be
    // appended in this order without a transpose. The list ends at 32 floats, which makes two MAT4
    // elements, one per joint.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) inverseBind.push_back(lowerInverse[c][r]);
    int ibm = b.Floats(inverseBind, "MAT4");
    b.Push("materials",
           {{"name", "Skin"},
            {"pbrMetallicRoughness", {{"baseColorFactor", {1.0, 0.5, 0.25, 0.5}}, {"roughnessFactor", 0.8}}},
            {"alphaMode", "BLEND"},
            {"doubleSided", true}});
    b.Push("meshes", {{"name", "ArmMesh"},
                      {"primitives",
                       {{{"attributes",
                          {{"POSITION", positions},
                           {"NORMAL", normals},
                           {"TEXCOORD_0", uvs},
                           {"JOINTS_0", joints},
                           {"WEIGHTS_0", weights}}},
                         {"indices", indices},
                         {"material", 0}}}}});
    // The numbers at the ends of these lines are the node indices that children, skin joints and
    // animation targets refer to. Rig is the single top node, and its children are Upper (1) and
    // the skinned mesh node Arm (4).
    b.Push("nodes", {{"name", "Rig"}, {"children", {1, 4}}});                            // 0
    b.Push("nodes", {{"name", "Upper"}, {"children", {2}}});                             // 1
    b.Push("nodes", {{"name", "Lower"}, {"translation", {0, 1, 0}}, {"children", {3}}}); // 2
    b.Push("nodes", {{"name", "Eye"},
                     {"translation", {0.25, 0.5, 0}}, // 3
                     {"extras", {{"hold", "eye"}, {"size", {1, 2, 3}}}}});
    b.Push("nodes", {{"name", "Arm"}, {"mesh", 0}, {"skin", 0}}); // 4
    // The order of the joints must match the order of the matrices in the inverse bind accessor,
    // and it is also the order in which a renderer lists its bones.
    b.Push("skins", {{"joints", {1, 2}}, {"inverseBindMatrices", ibm}});
    b.gltf["scenes"] = {{{"nodes", {0}}}};
    b.gltf["scene"] = 0;

    // A quaternion holds the sine and cosine of half the angle. For 90 degrees both are sin 45 =
    // cos 45 = sqrt(0.5), so the key (0, 0, s, s), in x, y, z, w order, is a quarter turn about
    // +Z.
    const float s = std::sqrt(0.5f);
    int bendTimes = b.Floats({0, 1}, "SCALAR");
    int bendTurns = b.Floats({0, 0, 0, 1, 0, 0, s, s}, "VEC4");
    // The sampler gives no interpolation, so glTF's default, linear, applies. Looping, events and
    // parameter curves have no place in glTF itself and travel in "extras".
    b.Push("animations", {{"name", "Bend"},
                          {"samplers", {{{"input", bendTimes}, {"output", bendTurns}}}},
                          {"channels", {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}}}},
                          {"extras",
                           {{"loop", true},
                            {"events", {{{"time", 0.5}, {"name", "Hit"}}}},
                            {"parameters", {{"HitWeight", {{0, 0}, {1, 1}}}}}}}});
    // With STEP a key's value holds until the next key: y is 0 up to 0.5 s, 1 up to 2 s, then 3.
    // The last key also gives the clip its length of 2.
    int liftTimes = b.Floats({0, 0.5f, 2}, "SCALAR");
    int liftSteps = b.Floats({0, 0, 0, 0, 1, 0, 0, 3, 0}, "VEC3");
    b.Push("animations",
           {{"name", "Lift"},
            {"samplers", {{{"input", liftTimes}, {"output", liftSteps}, {"interpolation", "STEP"}}}},
            {"channels", {{{"sampler", 0}, {"target", {{"node", 0}, {"path", "translation"}}}}}}});
    return b;
}

// Gives each test a temporary folder of its own and a process without scenes or cached models,
// plus the helpers that turn a builder into a model and a model into a scene.
class ModelTest : public ::testing::Test {
protected:
    // State left by an earlier test in the same process would leak into this one, so it is cleared
    // here as well as in TearDown. The process id in the folder name keeps test programs running
    // side by side out of each other's files.
    void SetUp() override {
        Time::Reset();
        SceneManager::Shutdown();
        ForgetModels();
        dir_ = std::filesystem::temp_directory_path() / ("nb-model-test-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        SceneManager::Shutdown();
        ForgetModels();
        std::filesystem::remove_all(dir_);
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // Passing `error` says that the caller may expect a failure: the message is handed over and a
    // null model is accepted. Without it, a null model fails the test with the loader's message.
    // Each call overwrites the same arm.glb, so a test can load several variants in turn.
    std::shared_ptr<const Model> Load(const GlbBuilder& b, std::string* error = nullptr) {
        b.Write(Path("arm.glb"));
        std::string message;
        auto model = LoadModel(Path("arm.glb"), &message);
        if (error) *error = message;
        EXPECT_TRUE(model || error) << message;
        return model;
    }
    // Builds a scene holding the model under "Arm" and runs its first frame.
    SceneObject& Show(std::shared_ptr<const Model> model, std::function<void(SceneObject&)> more = {}) {
        // The lambda holds its own shared_ptr, so the model outlives the caller's copy for as long
        // as the scene stays registered, while InstantiateModel gets a bare pointer. A null model
        // is passed on as null. `more` runs while the scene is being built, so components it adds
        // are there for the first frame.
        SceneManager::Register("ModelTest", [model, more](Scene& s) {
            SceneObject& holder = s.CreateObject("Holder");
            SceneObject& root = InstantiateModel(s, model.get(), "Arm", &holder.transform());
            if (more) more(root);
        });
        SceneManager::LoadSceneNow("ModelTest");
        // A frame of zero seconds lets the scene start without moving any clip forward, so tests
        // that step time count from 0.
        SceneManager::RunFrame(0);
        return SceneManager::Active().Find("Holder")->Child(0);
    }
    std::filesystem::path dir_;
};

TEST_F(ModelTest, SkinnedFileWithTwoAnimationsRoundTrips) {
    auto model = Load(Arm());
    ASSERT_TRUE(model);

    // Nodes, names, hierarchy and our axes.
    ASSERT_EQ(model->nodes.size(), 5u);
    // Paths leave out the top node because clips and lookups start from the instance's root, which
    // is that node itself; its own path is therefore empty.
    EXPECT_EQ(model->NodePath(3), "Upper/Lower/Eye"); // below the one top node, "Rig"
    EXPECT_EQ(model->NodePath(0), "");
    // The change from right-handed to left-handed axes negates x: the file's 0.25 becomes -0.25,
    // while y and z stay as they are.
    EXPECT_EQ(model->nodes[3].position, glm::vec3(-0.25f, 0.5f, 0));
    EXPECT_EQ(model->nodes[3].extras["hold"], "eye");
    EXPECT_TRUE(model->nodes[1].extras.is_null());

    // Mesh: mirrored, wound to face along its normals, joints and weights kept.
    const Mesh& mesh = *model->nodes[4].primitives.at(0).mesh;
    ASSERT_EQ(mesh.vertexCount(), 6u);
    EXPECT_EQ(mesh.positions[5], glm::vec3(-0.5f, 2, 0.2f));
    EXPECT_EQ(mesh.normals[0], glm::vec3(-1, 0, 0));
    EXPECT_EQ(mesh.uvs[0], glm::vec2(0, 1)); // our rows run bottom first
    // Mirroring x turns every triangle inside out, so the loader has to reverse the corner order
    // as well. With the file's order kept, the cross product would point to +X against a normal of
    // -X and this dot product would be negative.
    for (size_t i = 0; i < mesh.indices.size(); i += 3) {
        glm::vec3 a = mesh.positions[mesh.indices[i]], b = mesh.positions[mesh.indices[i + 1]],
                  c = mesh.positions[mesh.indices[i + 2]];
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), mesh.normals[mesh.indices[i]]), 0)
            << "triangle " << i / 3;
    }
    EXPECT_EQ(mesh.joints[2], glm::u16vec4(0, 1, 0, 0));
    EXPECT_EQ(mesh.weights[2], glm::vec4(0.5f, 0.5f, 0, 0));

    // Material.
    const Material& material = *model->nodes[4].primitives[0].material;
    EXPECT_EQ(material.name, "Skin");
    EXPECT_EQ(material.color, glm::vec4(1, 0.5f, 0.25f, 0.5f));
    EXPECT_EQ(material.alphaMode, AlphaMode::Blend);
    EXPECT_TRUE(material.doubleSided);

    // Skin and clips.
    ASSERT_EQ(model->skins.size(), 1u);
    // These are node indices, as in the file, and not positions within the skin.
    EXPECT_EQ(model->skins[0].joints, (std::vector<int>{1, 2}));
    ASSERT_EQ(model->clips.size(), 2u);
    ClipPtr bend = model->FindClip("Bend"), lift = model->FindClip("Lift");
    ASSERT_TRUE(bend && lift);
    EXPECT_FLOAT_EQ(bend->length, 1);
    EXPECT_TRUE(bend->loop);
    EXPECT_FLOAT_EQ(lift->length, 2);
    EXPECT_FALSE(lift->loop);
    ASSERT_EQ(bend->events.size(), 1u);
    EXPECT_EQ(bend->events[0].name, "Hit");
    EXPECT_FLOAT_EQ(bend->events[0].time, 0.5f);
    // The rotation channel comes first, and the "HitWeight" curve from the extras follows it as a
    // second curve of the same clip.
    ASSERT_EQ(bend->curves.size(), 2u);
    EXPECT_EQ(bend->curves[0].path, "Upper/Lower");
    EXPECT_EQ(lift->curves[0].path, "");
    EXPECT_EQ(bend->curves[1].target, CurveTarget::Parameter);
    EXPECT_EQ(bend->curves[1].field, "HitWeight");
    EXPECT_EQ(lift->curves[0].interpolation, Interpolation::Constant);
    // 1.9 s lies between the keys at 0.5 and 2, so the step holds 1; a linear blend would give
    // about 2.87. A translation fills x, y and z and leaves w at 0.
    EXPECT_EQ(lift->curves[0].Sample(1.9f), glm::vec4(0, 1, 0, 0));
    // A turn about the file's +Z is the opposite turn about ours.
    glm::vec4 q = bend->curves[0].Sample(1);
    // Curves keep quaternions as x, y, z, w, while this constructor takes w first. q and -q are
    // the same rotation, so the dot product is compared by size: 1 means the same turn.
    EXPECT_NEAR(glm::abs(glm::dot(glm::quat(q.w, q.x, q.y, q.z),
                                  glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 0, 1)))),
                1, 1e-5f);
}

TEST_F(ModelTest, InstanceCarriesNamesExtrasAndBoundBones) {
    SceneObject& root = Show(Load(Arm()));
    EXPECT_EQ(root.name, "Rig"); // the one top node is the instance's root
    Transform* eye = root.transform().Find("Upper/Lower/Eye");
    ASSERT_TRUE(eye);
    auto* extras = eye->object().GetComponent<ModelExtras>();
    ASSERT_TRUE(extras);
    EXPECT_EQ(extras->extras["size"], nlohmann::json({1, 2, 3}));
    auto* renderer = root.transform().Find("Arm")->object().GetComponent<MeshRenderer>();
    ASSERT_TRUE(renderer && renderer->skinned());
    ASSERT_EQ(renderer->bones.size(), 2u);
    // bones follows the skin's joint list {1, 2}, so entry 1 has to be this instance's Lower. A
    // swapped order would skin vertices to the wrong bone.
    EXPECT_EQ(renderer->bones[1].get(), root.transform().Find("Upper/Lower"));
}

// A still mesh's second UV set and the lightmap its node names reach its renderer with the file's
// scale; a mesh without the second set takes no lightmap; a lightmap that is no texture is an error.
TEST_F(ModelTest, ALightmapRidesOnTheSecondUvSet) {
    // A 2 x 2 RGB picture: red, green / blue, white.
    const std::vector<uint8_t> png = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
        0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0xfd,
        0xd4, 0x9a, 0x73, 0x00, 0x00, 0x00, 0x12, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8,
        0xcf, 0xc0, 0xc0, 0x00, 0xc2, 0x0c, 0xff, 0x81, 0x00, 0x00, 0x1f, 0xee, 0x05, 0xfb, 0xf1,
        0xab, 0xba, 0x77, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // The lightmap value is a parameter, and is JSON rather than an int, so that the same file can
    // name texture 0, a texture that does not exist, or something that is no number.
    auto build = [&](nlohmann::json lightmap) {
        GlbBuilder b;
        int positions = b.Floats({0, 0, 0, 1, 0, 0, 0, 0, 1}, "VEC3");
        int uv0 = b.Floats({0, 0, 4, 0, 0, 4}, "VEC2");
        int uv1 = b.Floats({0.25f, 0.25f, 0.75f, 0.25f, 0.25f, 0.75f}, "VEC2");
        int indices = b.UnsignedShorts({0, 1, 2}, "SCALAR");
        b.Push("images", {{"bufferView", b.View(png)}, {"mimeType", "image/png"}});
        b.Push("textures", {{"source", 0}});
        b.Push("meshes",
               {{"primitives",
                 {{{"attributes", {{"POSITION", positions}, {"TEXCOORD_0", uv0}, {"TEXCOORD_1", uv1}}},
                   {"indices", indices}}}}});
        // Mesh 1 has positions but no texture coordinates. Its node Lamp names lightmap 0 just as
        // Floor does, so the missing UV set is what must keep the lightmap off it.
        b.Push("meshes",
               {{"primitives", {{{"attributes", {{"POSITION", positions}}}, {"indices", indices}}}}});
        b.Push("nodes", {{"name", "Room"}, {"children", {1, 2}}});
        b.Push("nodes", {{"name", "Floor"}, {"mesh", 0}, {"extras", {{"lightmap", lightmap}}}});
        b.Push("nodes", {{"name", "Lamp"}, {"mesh", 1}, {"extras", {{"lightmap", 0}}}});
        b.gltf["scenes"] = {{{"nodes", {0}}}};
        b.gltf["scene"] = 0;
        // The scale sits in the extras of the whole file, not of a node, and is copied to the
        // renderer that takes a lightmap.
        b.gltf["extras"] = {{"lightmapScale", 2.0}};
        return b;
    };
    std::shared_ptr<const Model> model = Load(build(0));
    ASSERT_TRUE(model);
    EXPECT_FLOAT_EQ(model->lightmapScale, 2);
    SceneObject& root = Show(model);
    auto* floor = root.transform().Find("Floor")->object().GetComponent<MeshRenderer>();
    ASSERT_TRUE(floor->lightmap);
    EXPECT_EQ(floor->lightmap->width(), 2);
    EXPECT_FLOAT_EQ(floor->lightmapScale, 2);
    ASSERT_EQ(floor->mesh->uvs2.size(), 3u);
    // Vertex 1 has (0.75, 0.25) in the file; u stays and v becomes 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(floor->mesh->uvs2[1].x, 0.75f); // v turned to our bottom-up pictures, as TEXCOORD_0
    EXPECT_FLOAT_EQ(floor->mesh->uvs2[1].y, 0.75f);
    // The first set runs up to 4 so that a texture repeats. It must come through unclamped and
    // must not be mixed up with the lightmap's set.
    EXPECT_FLOAT_EQ(floor->mesh->uvs[1].x, 4);
    auto* lamp = root.transform().Find("Lamp")->object().GetComponent<MeshRenderer>();
    EXPECT_FALSE(lamp->lightmap);

    std::string error;
    EXPECT_FALSE(Load(build("bright"), &error));
    EXPECT_NE(error.find("node \"Floor\": extras \"lightmap\" must name a texture"), std::string::npos)
        << error;
    // The file holds one texture, number 0, so 7 is a well-formed number that points at nothing.
    EXPECT_FALSE(Load(build(7), &error));
    EXPECT_NE(error.find("texture 7, which does not exist"), std::string::npos) << error;
}

// A mesh's lighter copy (extras "lod") rides on its renderer, and the copy's own node, outside the
// tree, is never built; a copy that is missing, on another skin or without its threshold is an error.
TEST_F(ModelTest, ALighterCopyRidesOnItsMesh) {
    // Builds the arm with a lighter copy, then lets `spoil` damage the finished JSON. An empty
    // function leaves the file good.
    auto withCopy = [](std::function<void(GlbBuilder&)> spoil) {
        GlbBuilder b = Arm();
        // Copying the mesh's JSON keeps the accessor numbers, so both meshes share their vertices,
        // joints and weights. The new index list joins the bottom pair straight to the top pair,
        // two triangles in place of four, which gives 6 indices against 12.
        nlohmann::json mesh = b.gltf["meshes"][0];
        mesh["name"] = "ArmLowMesh";
        mesh["primitives"][0]["indices"] = b.UnsignedShorts({0, 4, 1, 4, 5, 1}, "SCALAR");
        b.Push("meshes", mesh);
        b.Push("nodes", {{"name", "ArmLow"}, {"mesh", 1}, {"skin", 0}}); // 5: no node's child
        b.gltf["nodes"][4]["extras"] = {{"lod", {{"node", "ArmLow"}, {"belowPixelsPerMetre", 300}}}};
        if (spoil) spoil(b);
        return b;
    };
    SceneObject& root = Show(Load(withCopy(nullptr)));
    EXPECT_FALSE(root.transform().Find("ArmLow"));
    auto* renderer = root.transform().Find("Arm")->object().GetComponent<MeshRenderer>();
    ASSERT_TRUE(renderer && renderer->lowMesh);
    EXPECT_EQ(renderer->mesh->indices.size(), 12u);
    EXPECT_EQ(renderer->lowMesh->indices.size(), 6u);
    EXPECT_TRUE(renderer->lowMesh->skinned());
    EXPECT_FLOAT_EQ(renderer->lowMeshBelowPixelsPerMetre, 300);

    // Each entry breaks one condition of the link: the named node exists, it has a mesh and the
    // same skin as the original, and the threshold is a number above 0.
    const std::pair<std::function<void(GlbBuilder&)>, const char*> broken[] = {
        {[](GlbBuilder& b) { b.gltf["nodes"][4]["extras"]["lod"]["node"] = "Nope"; },
         "node \"Arm\": extras \"lod\" names node \"Nope\", which does not exist"},
        {[](GlbBuilder& b) { b.gltf["nodes"][5].erase("skin"); },
         "node \"Arm\": extras \"lod\": node \"ArmLow\" needs a mesh and the same skin"},
        {[](GlbBuilder& b) { b.gltf["nodes"][4]["extras"]["lod"]["belowPixelsPerMetre"] = "far"; },
         "node \"Arm\": extras \"lod\" must hold a \"node\" name and a \"belowPixelsPerMetre\" above 0"},
    };
    for (const auto& [spoil, expected] : broken) {
        std::string error;
        EXPECT_FALSE(Load(withCopy(spoil), &error));
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}

// A vertex follows its bones, in the skinning the shader does too: rigidly with one bone, halfway
// with two, however the clip (through the ordinary controller) or code poses them.
TEST_F(ModelTest, SkinnedVerticesFollowTheirBones) {
    auto model = Load(Arm());
    ASSERT_TRUE(model);
    // The Animator goes on the instance's root because the clip's path "Upper/Lower" is relative
    // to it. The controller declares "HitWeight" under the name the clip's curve uses, so that the
    // curve has a parameter to set.
    SceneObject& root = Show(model, [model](SceneObject& r) {
        auto controller = std::make_shared<AnimatorController>();
        controller->AddReal("HitWeight");
        controller->AddLayer("Base").AddState("Bend", model->FindClip("Bend"));
        r.AddComponent<Animator>(controller);
    });
    // Moving and turning the root away from the origin makes a mix-up of world and model space
    // show in the positions below.
    root.transform().SetPosition({3, 0, 1});
    root.transform().SetLocalEulerAngles({0, 30, 0});
    auto* renderer = root.transform().Find("Arm")->object().GetComponent<MeshRenderer>();
    Transform* upper = root.transform().Find("Upper");
    Transform* lower = root.transform().Find("Upper/Lower");
    auto* animator = root.GetComponent<Animator>();
    ASSERT_TRUE(renderer && upper && lower && animator);

    // Three steps of 0.25 s bring the one-second clip to 0.75, so Lower stands at 0.75 x 90 = 67.5
    // degrees afterwards. The half-degree tolerance below is tight enough to notice a blend that
    // merely normalises the mixed quaternion, which would give about 68.4.
    for (int frame = 0; frame < 3; ++frame) {
        SceneManager::RunFrame(0.25f);
        // "Bend" has no curve for Upper, so code is free to pose it. It is turned after the frame
        // has run, so the skinned positions must come from the bones as they stand now and not as
        // the frame left them.
        upper->SetLocalEulerAngles({10.0f * frame, 0, 5});
        SCOPED_TRACE(frame);
        for (size_t v = 0; v < 6; ++v) {
            // Works out the answer without the skinning code: the bind position is put into each
            // bone's space (Upper's is unchanged, Lower's loses 1 in y) and carried to the world
            // by the bone. The vertex number then picks the weights: 0 and 1 Upper, 2 and 3 half
            // each, 4 and 5 Lower.
            glm::vec3 bind = renderer->mesh->positions[v];
            glm::vec3 onUpper = upper->TransformPoint(bind);
            glm::vec3 onLower = lower->TransformPoint(bind - glm::vec3(0, 1, 0));
            glm::vec3 expected = v < 2 ? onUpper : v < 4 ? (onUpper + onLower) * 0.5f : onLower;
            glm::vec3 got = renderer->SkinnedPosition(v);
            EXPECT_NEAR(glm::distance(got, expected), 0, 1e-4f) << "vertex " << v;
        }
    }
    // Three quarters into "Bend": Lower has turned 67.5 degrees, and the curve has set "HitWeight".
    EXPECT_NEAR(glm::degrees(glm::angle(lower->localRotation())), 67.5f, 0.5f);
    EXPECT_NEAR(animator->GetFloat("HitWeight"), 0.75f, 1e-4f);
    // The box the renderer culls with holds every skinned vertex.
    Bounds box = renderer->worldBounds();
    // The bounds have to follow the current pose, not the bind pose, or a bent arm could be culled
    // while it is in view. The margin of 1e-4 allows for rounding.
    for (size_t v = 0; v < 6; ++v) {
        glm::vec3 p = renderer->SkinnedPosition(v);
        EXPECT_TRUE(glm::all(glm::greaterThanEqual(p, box.min - 1e-4f)) &&
                    glm::all(glm::lessThanEqual(p, box.max + 1e-4f)))
            << "vertex " << v;
    }
}

// One way to damage a good file, together with the message it must give. The damage can be done at
// three stages, in this order: `spoil` on the builder's JSON values and buffer, `editJson` on the
// written JSON text, `bytes` on the finished file.
struct BrokenCase {
    const char* name;
    std::function<void(GlbBuilder&)> spoil; // null: the bytes below instead
    // Takes the finished file and returns what is written in its place; null keeps the file as
    // built.
    std::function<std::vector<uint8_t>(std::vector<uint8_t>)> bytes;
    const char* expected; // in the error, after the file's path
    // Runs before the chunk lengths are computed, so the header still agrees with the edited text.
    // It comes last, with a default, so that entries may leave it out.
    std::function<void(std::string&)> editJson = {};
};

// The JSON of a file nested `depth` arrays deep where the builder wrote "DEEP".
std::function<void(std::string&)> NestedDeep(size_t depth) {
    // The six characters replaced are the word and its two quotes, so the brackets become JSON
    // structure rather than a string. "DEEP" must be in the text: if it is not found, replace
    // throws.
    return [depth](std::string& json) {
        json.replace(json.find("\"DEEP\""), 6, std::string(depth, '[') + std::string(depth, ']'));
    };
}

TEST_F(ModelTest, BrokenFilesNameTheFileAndTheFault) {
    // Accessor 0 owns 72 bytes. A count of 600 asks for 600 x 12 = 7200, more than the whole
    // 576-byte binary chunk. In the last case 2^62 elements of 12 bytes make 3 x 2^64, which wraps
    // to 0 in 64 bits, so a check that simply multiplied would let it through.
    const BrokenCase cases[] = {
        {"not glTF", nullptr,
         [](std::vector<uint8_t>) {
             return std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'};
         },
         "not a readable glTF 2.0 file"},
        {"cut short", nullptr,
         [](std::vector<uint8_t> b) {
             b.resize(b.size() / 2);
             return b;
         },
         "not a readable glTF 2.0 file"},
        {"accessor past its buffer", [](GlbBuilder& b) { b.gltf["accessors"][0]["count"] = 600; }, nullptr,
         "mesh 0 \"ArmMesh\" part 0 POSITION (accessor 0) reads past the end of its buffer"},
        {"index past the vertices",
         [](GlbBuilder& b) {
             // The other attributes still count six vertices and would disagree with the shortened
             // POSITION, so they are removed to let the index check be reached. With three
             // vertices the valid indices are 0 to 2, and the list's first one beyond them is 3.
             auto& attributes = b.gltf["meshes"][0]["primitives"][0]["attributes"];
             for (const char* name : {"NORMAL", "TEXCOORD_0", "JOINTS_0", "WEIGHTS_0"})
                 attributes.erase(name);
             b.gltf["accessors"][0]["count"] = 3;
         },
         nullptr, "mesh 0 \"ArmMesh\" part 0 indices name vertex 3 of 3"},
        {"animation of a missing node",
         [](GlbBuilder& b) { b.gltf["animations"][1]["channels"][0]["target"]["node"] = 9; }, nullptr,
         "animation \"Lift\" animates node 9, which does not exist"},
        {"joint that is no node", [](GlbBuilder& b) { b.gltf["skins"][0]["joints"][1] = 12; }, nullptr,
         "skin 0 names joint node 12, which does not exist"},
        {"keys that go back in time",
         [](GlbBuilder& b) {
             b.gltf["animations"][1]["samplers"][0]["input"] = b.Floats({0, 2, 1}, "SCALAR");
         },
         nullptr, "animation \"Lift\" key times do not rise"},
        {"lines instead of triangles",
         [](GlbBuilder& b) { b.gltf["meshes"][0]["primitives"][0]["mode"] = 1; }, nullptr,
         "mesh 0 \"ArmMesh\" part 0 is not made of triangles"},
        {"bad parameter curve",
         [](GlbBuilder& b) {
             b.gltf["animations"][0]["extras"]["parameters"]["HitWeight"] = {0, 1, 2};
         },
         nullptr, "animation \"Bend\" extras: parameter \"HitWeight\" needs time, value pairs"},
        // What a hostile or damaged file could do to the glTF library or through it.
        {"JSON nested 20000 deep (the library's parser would overflow the stack)",
         [](GlbBuilder& b) { b.gltf["nodes"][3]["extras"]["size"] = "DEEP"; }, nullptr,
         "not a readable glTF 2.0 file: its JSON nests deeper than 64 levels", NestedDeep(20000)},
        {"empty file (the library would throw)", nullptr,
         [](std::vector<uint8_t>) { return std::vector<uint8_t>{}; },
         "not a readable glTF 2.0 file: the file is empty"},
        {"empty buffer (the library would throw)", nullptr, nullptr, "buffer 0 has a byteLength of 0",
         [](std::string& json) {
             // Bytes() fills in buffer 0's true length itself, so a 0 can be put there only in the
             // text. The replaced span stops before the closing brace, which stays.
             size_t at = json.find("\"buffers\":[{\"byteLength\":");
             size_t end = json.find('}', at);
             json.replace(at, end - at, "\"buffers\":[{\"byteLength\":0");
         }},
        {"header longer than the file", nullptr,
         [](std::vector<uint8_t> b) {
             // The file's total length is in bytes 8 to 11, lowest byte first. 0x10 in byte 9
             // makes the header claim at least 16 x 256 = 4096 bytes, more than the arm's file
             // holds.
             b[9] = 0x10;
             return b;
         },
         "not a readable glTF 2.0 file: the file is cut short: its header says"},
        {"two nodes parented to each other",
         [](GlbBuilder& b) {
             // Arm() ends at node 4, so these become nodes 5 and 6, each the other's child. No
             // scene node leads to them, so the check has to cover nodes outside the tree too.
             b.Push("nodes", {{"name", "RingA"}, {"children", {6}}});
             b.Push("nodes", {{"name", "RingB"}, {"children", {5}}});
         },
         nullptr, "node \"RingA\" is its own ancestor (its parents form a ring)"},
        {"buffer uri stepping out",
         [](GlbBuilder& b) {
             // Bytes() overwrites slot 0 with the binary chunk's entry, so the null there is not
             // written out and the entry after it is buffer 1.
             b.gltf["buffers"] = {nullptr, {{"uri", "../../../../etc/passwd"}, {"byteLength", 4}}};
         },
         nullptr, "buffer 1 uri \"../../../../etc/passwd\" steps out with \"..\""},
        {"image uri stepping out in escapes",
         [](GlbBuilder& b) {
             // %2e and %2E are both an escaped dot, so the path has to be unescaped before it is
             // checked, while the message quotes the uri as the file wrote it.
             b.Push("images", {{"uri", "%2e%2e/%2E%2E/secret.png"}});
         },
         nullptr, "image 0 uri \"%2e%2e/%2E%2E/secret.png\" steps out with \"..\""},
        {"absolute image uri",
         [](GlbBuilder& b) {
             b.Push("images", {{"uri", "/etc/passwd"}});
         },
         nullptr, "image 0 uri \"/etc/passwd\" is an absolute path"},
        {"image uri with a scheme",
         [](GlbBuilder& b) {
             b.Push("images", {{"uri", "file:///etc/passwd"}});
         },
         nullptr, "image 0 uri \"file:///etc/passwd\" names a scheme or drive other than \"data:\""},
        {"huge node matrix",
         [](GlbBuilder& b) {
             // glTF does not allow a node to have both a matrix and a separate translation, so
             // Lower's translation goes first. 1e30 still fits in a float, so a test for infinity
             // alone would not catch it.
             b.gltf["nodes"][2].erase("translation");
             b.gltf["nodes"][2]["matrix"] = {1e30, 0, 0, 0, 0, 1e30, 0, 0, 0, 0, 1e30, 0, 0, 0, 0, 1};
         },
         nullptr, "node \"Lower\" has a placement value beyond ±100000"},
        {"huge translation",
         [](GlbBuilder& b) {
             b.gltf["nodes"][0]["translation"] = {0, 3e38, 0};
         },
         nullptr, "node \"Rig\" has a placement value beyond ±100000"},
        {"huge vertex",
         [](GlbBuilder& b) {
             // The replacement positions are the twelfth accessor, hence number 11 in the message.
             // There are still six vertices, so the counts agree and the value itself is what gets
             // reported.
             b.gltf["meshes"][0]["primitives"][0]["attributes"]["POSITION"] =
                 b.Floats({0, 0, 0, 1e30f, 0, 0, 0, 1, 0, 1, 1, 0, 0, 2, 0, 1, 2, 0}, "VEC3");
         },
         nullptr, "POSITION (accessor 11) holds the value 1e+30, beyond ±100000"},
        {"every accessor counting 0",
         [](GlbBuilder& b) {
             for (auto& accessor : b.gltf["accessors"]) accessor["count"] = 0;
         },
         nullptr, "(accessor 0) holds no elements"},
        {"a count that would wrap round", [](GlbBuilder& b) { b.gltf["accessors"][0]["count"] = 1ull << 62; },
         nullptr, "POSITION (accessor 0) reads past the end of its buffer"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh arm, so one case's damage does not carry over into the
        // next.
        GlbBuilder b = Arm();
        if (c.spoil) c.spoil(b);
        std::vector<uint8_t> bytes = b.Bytes(c.editJson);
        if (c.bytes) bytes = c.bytes(bytes);
        GlbBuilder::WriteBytes(Path("broken.glb"), bytes);
        std::string error;
        EXPECT_FALSE(LoadModel(Path("broken.glb"), &error));
        // rfind with position 0 can match only at the start, so this checks that the message
        // begins with the file's path.
        EXPECT_EQ(error.rfind(Path("broken.glb") + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(LoadModel(Path("absent.glb"), &error));
    EXPECT_EQ(error, Path("absent.glb") + ": file not found");
}

// Files a model names are read from its own folder only: a file there loads, a link there that
// leads out of it does not.
TEST_F(ModelTest, AModelReadsOnlyFilesInItsOwnFolder) {
    // The model goes one level below the test's folder, so that outside.bin can lie outside the
    // model's folder and still be removed with the rest in TearDown.
    std::filesystem::create_directories(dir_ / "models");
    std::ofstream(dir_ / "models/extra.bin") << "1234";
    std::ofstream(dir_ / "outside.bin") << "5678";
    std::filesystem::create_symlink(dir_ / "outside.bin", dir_ / "models/link.bin");
    for (const char* uri : {"extra.bin", "link.bin"}) {
        SCOPED_TRACE(uri);
        GlbBuilder b = Arm();
        // Both names are plain and have no "..", so the text of the uri cannot tell them apart:
        // the link has to be followed to see where it leads.
        b.gltf["buffers"] = {nullptr, {{"uri", uri}, {"byteLength", 4}}};
        b.Write(Path("models/arm.glb"));
        std::string error;
        auto model = LoadModel(Path("models/arm.glb"), &error);
        if (std::string(uri) == "extra.bin") {
            EXPECT_TRUE(model) << error;
        } else {
            EXPECT_FALSE(model);
            EXPECT_NE(error.find("lies outside the model's folder"), std::string::npos) << error;
        }
    }
}

// A model that cannot be read is logged once by name and leaves a visible stand-in in the scene.
TEST_F(ModelTest, UnreadableModelLeavesAPlaceholder) {
    std::vector<std::string> logged;
    // The sink writes to a local vector, so the previous one must be restored before this function
    // returns. Keep ASSERT checks out of the stretch in between, since a failing one returns at
    // once and would leave the sink behind.
    LogSink previous = SetLogSink([&](std::string_view line) { logged.emplace_back(line); });
    EXPECT_FALSE(FindModel("models/no-such-model.glb"));
    // The second request must remember the failure: it gives null again but adds no second line to
    // the log.
    EXPECT_FALSE(FindModel("models/no-such-model.glb"));
    SetLogSink(previous);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("models/no-such-model.glb: file not found"), std::string::npos) << logged[0];
    EXPECT_EQ(ModelError("models/no-such-model.glb").rfind("models/no-such-model.glb: file not found", 0),
              0u);

    // With no model there is no top node to take a name from, so the root keeps the name asked
    // for, "Arm", and carries the visible box as its one child.
    SceneObject& root = Show(nullptr);
    EXPECT_EQ(root.name, "Arm");
    ASSERT_EQ(root.ChildCount(), 1);
    auto* box = root.Child(0).GetComponent<MeshRenderer>();
    ASSERT_TRUE(box && box->mesh && box->sharedMaterial());
    EXPECT_EQ(box->sharedMaterial()->name, "MissingModel");
    EXPECT_GT(box->worldBounds().size().y, 1.5f);
}

// Models read ahead on other threads come out as FindModel would read them, a broken one is
// logged once when it is asked for, and the resource folders keep their order.
TEST_F(ModelTest, PreloadedModelsAreTheModelsFindModelReads) {
    std::filesystem::create_directories(dir_ / "first/models");
    std::filesystem::create_directories(dir_ / "second/models");
    Arm().Write(Path("second/models/arm.glb"));
    // Both folders hold models/arm.glb. Renaming Eye in the first folder's copy shows which of the
    // two was read.
    GlbBuilder small = Arm();
    small.gltf["nodes"][3]["name"] = "FirstEye";
    small.Write(Path("first/models/arm.glb"));
    GlbBuilder::WriteBytes(Path("second/models/broken.glb"), {'n', 'o'});
    // The folder list belongs to the whole process, so it is saved here and put back below, before
    // the first ASSERT that could end the test early.
    std::vector<std::string> folders = Resources::Folders();
    Resources::SetFolders({Path("first"), Path("second")});

    std::vector<std::string> logged;
    LogSink previous = SetLogSink([&](std::string_view line) { logged.emplace_back(line); });
    PreloadModels("models");
    PreloadModels("models"); // twice reads nothing twice
    // A name appears once even though two folders hold the file. It stays listed until FindModel
    // collects it, however soon the reading thread finishes, so this check does not depend on
    // timing.
    EXPECT_EQ(ModelsBeingRead(), (std::vector<std::string>{"models/arm.glb", "models/broken.glb"}));
    auto arm = FindModel("models/arm.glb");
    EXPECT_EQ(ModelsBeingRead(), std::vector<std::string>{"models/broken.glb"});
    // The broken file may already have been read by now, but its error is held back until somebody
    // asks for that model.
    EXPECT_TRUE(logged.empty());
    EXPECT_FALSE(FindModel("models/broken.glb"));
    EXPECT_FALSE(FindModel("models/broken.glb"));
    SetLogSink(previous);
    Resources::SetFolders(folders);

    ASSERT_TRUE(arm);
    EXPECT_EQ(arm->path, Path("first/models/arm.glb"));
    EXPECT_EQ(arm->FindNode("FirstEye"), 3);
    EXPECT_EQ(arm->clips.size(), 2u);
    // The folders have been put back by now, so the temporary ones are no longer searched; the
    // same pointer can come only from the models already kept.
    EXPECT_EQ(FindModel("models/arm.glb"), arm); // shared, not read again
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("broken.glb: not a readable glTF 2.0 file"), std::string::npos) << logged[0];
}

} // namespace
