// Her prefab built from a model file: a small generated one that carries every kind of named node
// and extra the prefab turns into components, and the committed woman.glb once it is there.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "content/woman/WomanPrefab.h"
#include "engine/anim/Animator.h"
#include "engine/core/DataFile.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/model/Model.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "game/shared/HumanSkin.h"
#include "game/shared/WardrobeCatalogue.h"
#include "game/woman/ChangingClothes.h"
#include "game/woman/ChangingFace.h"
#include "game/woman/HumanWeapon.h"
#include "game/woman/Mosaic.h"
#include "tests/engine/model/GlbBuilder.h"

using namespace nb;
using nlohmann::json;
using test::GlbBuilder;

namespace {

const char* const kBones[] = {
    "Pelvis",       "Spine",    "Chest",         "Neck",          "Head",      "LeftUpperArm",
    "LeftLowerArm", "LeftHand", "RightUpperArm", "RightLowerArm", "RightHand", "LeftUpperLeg",
    "LeftLowerLeg", "LeftFoot", "RightUpperLeg", "RightLowerLeg", "RightFoot"};

// Every state name of her controller, on every layer.
std::set<std::string> StateNames() {
    std::set<std::string> names;
    for (const AnimatorLayer& layer : WomanController()->layers)
        for (const AnimatorState& state : layer.states) names.insert(state.name);
    return names;
}

// "Model" with her bones, a skinned body, the catalogue's first `tops` tops and all its bottoms
// (written in reverse so only the catalogue can order them), bare feet, a cover, three hit zones,
// her eye, hand holds and hitting hand, a face plane, and one clip per state turning the chest.
GlbBuilder WomanFile(int tops = WardrobeCatalogue::Get().topCount(), const char* skipBone = nullptr) {
    GlbBuilder b;
    std::map<std::string, int> node;
    auto add = [&](const std::string& name, const std::string& parent, json extra = json::object()) {
        extra["name"] = name;
        int index = b.Push("nodes", extra);
        node[name] = index;
        if (!parent.empty()) b.gltf["nodes"][node.at(parent)]["children"].push_back(index);
        return index;
    };
    add("Model", "");
    for (const char* bone : kBones) {
        if (skipBone && std::string(bone) == skipBone) continue;
        std::string path = WomanBonePath(bone);
        size_t slash = path.rfind('/');
        std::string above = slash == std::string::npos ? "Model" : path.substr(0, slash);
        add(bone, above.substr(above.rfind('/') + 1), {{"translation", {0, 0.1, 0}}});
    }
    int positions = b.Floats({0, 0, 0, 0.1f, 0, 0, 0, 0.1f, 0}, "VEC3");
    int joints = b.UnsignedShorts({2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0}, "VEC4");
    int weights = b.Floats({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, "VEC4");
    b.Push("materials", {{"name", "Cloth"}});
    b.Push("materials", {{"name", "FacePlane"}, {"alphaMode", "BLEND"}});
    b.Push("meshes",
           {{"primitives",
             {{{"attributes", {{"POSITION", positions}, {"JOINTS_0", joints}, {"WEIGHTS_0", weights}}},
               {"material", 0}}}}});
    b.Push("meshes", {{"primitives", {{{"attributes", {{"POSITION", positions}}}, {"material", 1}}}}});
    json skinJoints = json::array();
    for (const char* bone : kBones)
        if (node.count(bone)) skinJoints.push_back(node[bone]);
    b.Push("skins", {{"joints", skinJoints}});
    auto skinned = [&](json extras = nullptr) {
        json n = {{"mesh", 0}, {"skin", 0}};
        if (!extras.is_null()) n["extras"] = extras;
        return n;
    };
    add("Body", "Model", skinned());
    const WardrobeCatalogue& wardrobe = WardrobeCatalogue::Get();
    for (int i = tops - 1; i >= 0; --i)
        add(wardrobe.tops[size_t(i)].name, "Model", skinned({{"garment", "top"}}));
    for (int i = wardrobe.bottomCount() - 1; i >= 0; --i)
        add(wardrobe.bottoms[size_t(i)].name, "Model", skinned({{"garment", "bottom"}}));
    add("BareFeet", "Model", skinned());
    add("ChestCover", "Model", skinned({{"cover", true}}));
    if (node.count("Chest"))
        add("HitChest", "Chest",
            {{"translation", {0, 0.09, 0.05}},
             {"extras",
              {{"collider", "box"},
               {"size", {0.3, 0.26, 0.1}},
               {"center", {0.01, 0.09, 0.05}},
               {"tag", "Human"},
               {"bloodType", "Chest"}}}});
    add("HitThigh", "LeftUpperLeg",
        {{"extras",
          {{"collider", "capsule"},
           {"radius", 0.07},
           {"height", 0.48},
           {"tag", "Human"},
           {"bloodType", "Leg"}}}});
    add("HitFace", "Head",
        {{"extras", {{"collider", "sphere"}, {"radius", 0.11}, {"tag", "Human"}, {"bloodType", "Face"}}}});
    add("Eye", "Head", {{"translation", {0, 0.1, 0.1}}});
    add("Face", "Head", {{"mesh", 1}});
    add("LeftHandHold", "LeftHand");
    add("RightHandHold", "RightHand");
    add("HandWeapon", "RightHand", {{"extras", {{"collider", "sphere"}, {"radius", 0.06}}}});
    b.gltf["scenes"] = {{{"nodes", {0}}}};

    int times = b.Floats({0, 1}, "SCALAR");
    int turns = b.Floats({0, 0, 0, 1, 0, 0.7071068f, 0, 0.7071068f}, "VEC4");
    for (const std::string& state : StateNames()) {
        if (!node.count("Chest")) break;
        b.Push("animations",
               {{"name", state},
                {"samplers", {{{"input", times}, {"output", turns}}}},
                {"channels", {{{"sampler", 0}, {"target", {{"node", node["Chest"]}, {"path", "rotation"}}}}}},
                {"extras", {{"parameters", {{"HitWeight", {0, 0, 1, 1}}}}}}});
    }
    return b;
}

class WomanModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        SceneManager::Shutdown();
        folders_ = Resources::Folders();
        dir_ = std::filesystem::temp_directory_path() / ("nb-woman-model-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir_ / "models");
    }
    void TearDown() override {
        SceneManager::Shutdown();
        Resources::SetFolders(folders_);
        ForgetModels();
        std::filesystem::remove_all(dir_);
    }
    // Her prefab, built from `file` as models/woman.glb, after its first frame.
    SceneObject& Build(const GlbBuilder& file) {
        file.Write((dir_ / "models" / "woman.glb").string());
        Resources::SetFolders({dir_.string()});
        ForgetModels();
        SceneManager::Register("WomanModelTest", [](Scene& s) { s.Instantiate(BuildWoman, nullptr); });
        SceneManager::LoadSceneNow("WomanModelTest");
        SceneManager::RunFrame(1.0f / 60);
        return *SceneManager::Active().Find("Woman");
    }
    std::vector<std::string> folders_;
    std::filesystem::path dir_;
};

TEST_F(WomanModelTest, PrefabTurnsTheFilesNodesIntoHerParts) {
    SceneObject& woman = Build(WomanFile());
    Transform& model = *woman.transform().Find("Model");
    EXPECT_TRUE(model.Find("Body")->object().GetComponent<MeshRenderer>()->skinned());

    // Garments in the catalogue's order, all hidden but the worn ones; bare feet only without a bottom.
    const WardrobeCatalogue& wardrobe = WardrobeCatalogue::Get();
    auto* clothes = woman.GetComponent<ChangingClothes>();
    ASSERT_TRUE(clothes);
    ASSERT_EQ(clothes->clothes.size(), wardrobe.tops.size());
    ASSERT_EQ(clothes->trousers.size(), wardrobe.bottoms.size());
    for (size_t i = 0; i < wardrobe.tops.size(); ++i)
        EXPECT_EQ(clothes->clothes[i]->name, wardrobe.tops[i].name);
    for (size_t i = 0; i < wardrobe.bottoms.size(); ++i)
        EXPECT_EQ(clothes->trousers[i]->name, wardrobe.bottoms[i].name);
    const int towel = wardrobe.TopIndex("BathTowel");
    clothes->SetClothes(towel);
    clothes->SetTrousers(WardrobeCatalogue::kNone);
    for (int i = 0; i < wardrobe.topCount(); ++i)
        EXPECT_EQ(clothes->clothes[size_t(i)]->activeSelf(), i == towel) << i;
    EXPECT_TRUE(clothes->foot->activeSelf());
    EXPECT_EQ(clothes->foot.get(), &model.Find("BareFeet")->object());

    auto* mosaic = woman.GetComponent<Mosaic>();
    ASSERT_TRUE(mosaic && mosaic->mosaic.size() == 1);
    EXPECT_EQ(mosaic->mosaic[0]->name, "ChestCover");
    EXPECT_FALSE(mosaic->mosaic[0]->activeSelf());

    // Hit zones: tagged colliders of their body part on their bones.
    Transform* chest = model.Find(WomanBonePath("Chest"));
    SceneObject& hitChest = chest->Find("HitChest")->object();
    EXPECT_EQ(hitChest.tag, "Human");
    EXPECT_EQ(hitChest.GetComponent<HumanSkin>()->bloodType, BloodType::Chest);
    auto* box = hitChest.GetComponent<BoxCollider>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->size, glm::vec3(0.3f, 0.26f, 0.1f));
    EXPECT_FLOAT_EQ(box->center.x, -0.01f); // the file's X is mirrored
    SceneObject& thigh = model.Find(WomanBonePath("LeftUpperLeg") + "/HitThigh")->object();
    EXPECT_EQ(thigh.GetComponent<HumanSkin>()->bloodType, BloodType::Leg);
    EXPECT_FLOAT_EQ(thigh.GetComponent<CapsuleCollider>()->height, 0.48f);
    SceneObject& hand = model.Find(WomanBonePath("RightHand") + "/HandWeapon")->object();
    EXPECT_TRUE(hand.GetComponent<HumanWeapon>());
    EXPECT_FLOAT_EQ(hand.GetComponent<SphereCollider>()->radius, 0.06f);
    EXPECT_TRUE(model.Find(WomanBonePath("Head") + "/Eye"));
    EXPECT_TRUE(model.Find(WomanBonePath("LeftHand") + "/LeftHandHold"));

    // The face plane shows the drawn face frames, keeping the plane's blending.
    auto* face = woman.GetComponent<ChangingFace>();
    ASSERT_TRUE(face && face->faceSkinMeshRenderer);
    EXPECT_EQ(&face->faceSkinMeshRenderer->object(), &model.Find(WomanBonePath("Head") + "/Face")->object());
    EXPECT_EQ(face->faceSkinMeshRenderer->sharedMaterial()->texture, face->faceMaterial[0]->texture);
    EXPECT_EQ(face->faceMaterial[0]->alphaMode, AlphaMode::Blend);

    // Her states play the file's clips, and the clips move her bones and the hit zones with them.
    auto* animator = model.object().GetComponent<Animator>();
    ASSERT_TRUE(animator);
    glm::vec3 before = hitChest.transform().position();
    animator->Play("SleepUp", 0, 0.5f);
    SceneManager::RunFrame(1.0f / 60);
    EXPECT_NEAR(glm::degrees(glm::angle(chest->localRotation())), 46.5f, 1); // half a second and a frame
    EXPECT_GT(glm::distance(hitChest.transform().position(), before), 0.01f);
    EXPECT_NEAR(animator->GetFloat("HitWeight"), 0.5f, 0.02f);
}

// A file that lacks a bone she needs is a content error naming the file and the bone; one that
// lacks a garment is named in the log, and she is built with the garments she has keeping their
// numbers.
TEST_F(WomanModelTest, FaultsInTheFileAreNamed) {
    try {
        Build(WomanFile(WardrobeCatalogue::Get().topCount(), "LeftFoot"));
        ADD_FAILURE() << "built without her left foot";
    } catch (const DataFileError& e) {
        EXPECT_NE(std::string(e.what()).find("models/woman.glb: needs the bone \"LeftFoot\""),
                  std::string::npos)
            << e.what();
    }
    SceneManager::Shutdown();

    std::vector<std::string> lines;
    LogSink previous = SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
    SceneObject& woman = Build(WomanFile(3));
    SetLogSink(previous);
    std::string logged = "models/woman.glb: has no top \"" + WardrobeCatalogue::Get().tops[3].name +
                         "\" of data/wardrobe.json";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(logged) != std::string::npos;
    })) << logged;
    auto* clothes = woman.GetComponent<ChangingClothes>();
    EXPECT_EQ(clothes->clothes.size(), WardrobeCatalogue::Get().tops.size());
    EXPECT_EQ(clothes->clothes[2]->name, WardrobeCatalogue::Get().tops[2].name);
    SceneManager::Shutdown();
}

// The committed model has a clip for every state her controller plays, on every layer, and her
// controller plays the file's clips.
TEST(WomanModelFile, HasAClipForEveryStateSheCanPlay) {
    ForgetModels();
    auto model = FindModel("models/woman.glb");
    ASSERT_TRUE(model) << ModelError("models/woman.glb");
    ControllerPtr played = WithModelClips(WomanController(), *model);
    for (const AnimatorLayer& layer : WomanController()->layers)
        for (const AnimatorState& state : layer.states)
            EXPECT_TRUE(ClipForState(*model, state)) << layer.name << " / " << state.name << " (clip \""
                                                     << (state.clip ? state.clip->name : "") << "\")";
    for (const AnimatorLayer& layer : played->layers)
        for (const AnimatorState& state : layer.states)
            EXPECT_EQ(state.clip, ClipForState(*model, state)) << state.name;
    ForgetModels();
}

} // namespace
