#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <unistd.h>

#include <glm/gtc/quaternion.hpp>

#include "content/player/MosquitoLean.h"
#include "engine/audio/AudioSource.h"
#include "engine/model/Model.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "tests/game/player/PlayerTestScene.h"

namespace nb::test {
namespace {

TEST_F(PlayerTest, PrefabCarriesWhatTheLevelExpects) {
    Load(-1);
    EXPECT_EQ(player->name, "Player");
    EXPECT_EQ(player->tag, "Player");
    EXPECT_FALSE(body->useGravity);
    auto* capsule = player->GetComponent<CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_LT(capsule->height / 2, PlayerManager::kMouthRay); // the mouth reaches past the body
    EXPECT_NE(player->GetComponent<AudioSource>(), nullptr);
    ASSERT_EQ(manager->FBX.size(), static_cast<size_t>(MosquitoModelCount()));
    for (int i = 0; i < MosquitoModelCount(); ++i) {
        SceneObject& model = player->Child(i);
        EXPECT_EQ(model.name, std::to_string(i));
        EXPECT_EQ(manager->FBX[i].get(), &model);
        EXPECT_EQ(model.activeSelf(), i == 0);
        auto* animator = model.GetComponent<Animator>();
        ASSERT_NE(animator, nullptr);
        const AnimatorController& c = *animator->controller();
        // Each skin is its own model file, and its states play that file's clips.
        auto file = FindModel("models/mosquito" + std::to_string(i) + ".glb");
        ASSERT_TRUE(file) << ModelError("models/mosquito" + std::to_string(i) + ".glb");
        EXPECT_NE(model.transform().Find("Lean/Body/Abdomen/Blood"), nullptr);
        EXPECT_EQ(model.GetComponent<MosquitoLean>()->lean.get(), model.transform().Find("Lean"));
        for (const char* state : {"Move", "BeAttack", "Dead", "Attack", "Smoking"}) {
            int index = c.layers[0].FindState(state);
            ASSERT_GE(index, 0) << state;
            EXPECT_EQ(c.layers[0].states[size_t(index)].clip, file->FindClip(state)) << state;
        }
        for (const char* parameter : {"Forward", "Turn", "Smoking"}) EXPECT_GE(c.FindParameter(parameter), 0);
    }
    EXPECT_EQ(manager->backCamera->object().tag, "MainCamera");
    EXPECT_EQ(Camera::main(), manager->backCamera.get());
    RenderTexture* picture = MosquitoCloseUpTexture(*player);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->colorTextureId(), 0u); // headless: no GL made
    Frames(1);
    EXPECT_EQ(controller->animator.get(), player->Child(0).GetComponent<Animator>());
    EXPECT_FALSE(manager->upCamera->object().activeSelf());
    EXPECT_TRUE(manager->attackEffectAnima->GetCurrentStateInfo(0).IsName("Idle"));
}

TEST_F(PlayerTest, ModelsLeanIntoTheFlight) {
    Load(-1);
    Input::SetScriptAxis("Vertical", 1);
    // A full second of forward stick gives the Forward parameter and the lean time to build up.
    // The checks are lower bounds, not exact values.
    Frames(60);
    auto* lean = player->Child(0).GetComponent<MosquitoLean>();
    EXPECT_GT(controller->animator->GetFloat("Forward"), 0.9f);
    EXPECT_GT(lean->lean->localEulerAngles().x, 10);
}

TEST_F(PlayerTest, SkinsDifferAndApplyToTheMosquito) {
    std::vector<PlayerAttr> skins = LoadMosquitoSkins();
    ASSERT_EQ(skins.size(), static_cast<size_t>(MosquitoModelCount()));
    std::set<std::string> names;
    std::set<float> speeds;
    std::set<int> hps;
    for (const PlayerAttr& s : skins) names.insert(s.name), speeds.insert(s.speed), hps.insert(s.maxHp);
    EXPECT_EQ(names.size(), skins.size());
    EXPECT_EQ(speeds.size(), skins.size());
    EXPECT_EQ(hps.size(), skins.size());
    EXPECT_EQ(skins[0].speed, .01f);

    Load(-1);
    Frames(1);
    const PlayerAttr& skin = skins[2];
    skin.InitPlayer(*player);
    EXPECT_EQ(manager->maxHp, skin.maxHp);
    EXPECT_EQ(manager->hp(), skin.maxHp);
    EXPECT_EQ(manager->attack, skin.attack);
    EXPECT_EQ(controller->forwardSpeed, skin.speed);
    EXPECT_EQ(controller->turnSpeed, skin.speed);
    EXPECT_EQ(manager->smokingTime, skin.smokingTime);
    for (int i = 0; i < MosquitoModelCount(); ++i) EXPECT_EQ(player->Child(i).activeSelf(), i == skin.id);
    EXPECT_EQ(controller->animator.get(), player->Child(skin.id).GetComponent<Animator>());
    // A model number that does not exist shows the first model.
    PlayerAttr broken = skin;
    broken.id = 9;
    broken.InitPlayer(*player);
    EXPECT_TRUE(player->Child(0).activeSelf());
    EXPECT_FALSE(player->Child(2).activeSelf());
}

// Six times the volume each closed piece of a mesh encloses, signed by the way its faces turn.
std::vector<double> SignedVolumes(const Mesh& mesh) {
    std::vector<uint32_t> piece(mesh.positions.size());
    for (uint32_t i = 0; i < piece.size(); ++i) piece[i] = i;
    auto root = [&](uint32_t i) {
        while (piece[i] != i) i = piece[i] = piece[piece[i]];
        return i;
    };
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
        for (size_t k = 1; k < 3; ++k) piece[root(mesh.indices[i + k])] = root(mesh.indices[i]);
    std::map<uint32_t, double> volumes;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const glm::vec3 &a = mesh.positions[mesh.indices[i]], &b = mesh.positions[mesh.indices[i + 1]],
                        &c = mesh.positions[mesh.indices[i + 2]];
        volumes[root(mesh.indices[i])] += double(glm::dot(a, glm::cross(b, c)));
    }
    std::vector<double> out;
    for (const auto& [piece, volume] : volumes) out.push_back(volume);
    return out;
}

// Whether every vertex of `inner` lies within the box round `outer`, `margin` short of its sides.
bool Encloses(const Mesh& outer, const Mesh& inner, float margin) {
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const glm::vec3& p : outer.positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
    for (const glm::vec3& p : inner.positions)
        if (glm::any(glm::lessThan(p, lo + margin)) || glm::any(glm::greaterThan(p, hi - margin)))
            return false;
    return true;
}

TEST_F(PlayerTest, EverySkinIsOutlinedByShellsTurnedInsideOut) {
    Load(-1);
    // Faces that turn out, as every one-sided mesh the renderer culls.
    const double outward = SignedVolumes(*Mesh::Sphere()).at(0);
    for (int i = 0; i < MosquitoModelCount(); ++i) {
        Transform& model = player->Child(i).transform();
        const std::pair<const char*, const char*> shells[] = {
            {"Lean/Body/Outline", "Lean/Body/Thorax"},
            {"Lean/Body/Abdomen/AbdomenOutline", "Lean/Body/Abdomen/Belly"}};
        for (const auto& [shellPath, partPath] : shells) {
            Transform* shell = model.Find(shellPath);
            Transform* part = model.Find(partPath);
            ASSERT_TRUE(shell && part) << i << " " << shellPath;
            auto* outline = shell->object().GetComponent<MeshRenderer>();
            auto* body = part->object().GetComponent<MeshRenderer>();
            ASSERT_TRUE(outline && outline->mesh && body && body->mesh) << i << " " << shellPath;
            // Each piece turned in, one-sided: only its far side is drawn, as a line round the silhouette.
            for (double volume : SignedVolumes(*outline->mesh))
                EXPECT_LT(volume * outward, 0) << i << " " << shellPath;
            const Material& look = *outline->sharedMaterial();
            EXPECT_FALSE(look.doubleSided) << i;
            EXPECT_FALSE(look.blended()) << i;
            // The same pale line in any light: it takes no light and no moonlit edge, only its glow.
            EXPECT_EQ(glm::vec3(look.color), glm::vec3(0)) << i;
            EXPECT_GT(std::min({look.emissionColor.r, look.emissionColor.g, look.emissionColor.b}), 0.8f)
                << i;
            EXPECT_EQ(look.rimColor, glm::vec3(0)) << i;
            // It stands off the part it wraps, the same way along every axis.
            EXPECT_TRUE(Encloses(*outline->mesh, *body->mesh, 0.0004f)) << i << " " << shellPath;
        }
    }
}

TEST_F(PlayerTest, WingsBlurWhileItFliesAndFoldStillWhileItDraws) {
    Load();
    Transform& model = player->Child(0).transform();
    Transform *blur = model.Find("Lean/Body/WingBlurL"), *blade = model.Find("Lean/Body/WingL/BladeL"),
              *wing = model.Find("Lean/Body/WingL");
    ASSERT_TRUE(blur && blade && wing);
    // Flying, the blur shows, swaying toward the beating wing (up is a negative roll on the left),
    // and the still blade is hidden.
    Frames(10);
    for (int frame = 0; frame < 12; ++frame) {
        Frames(1, 0.01f);
        EXPECT_GT(blur->localScale().x, 0.9f);
        EXPECT_LT(blade->localScale().x, 0.01f);
        float wingRoll = glm::roll(wing->localRotation()) * 57.3f,
              blurRoll = glm::roll(blur->localRotation()) * 57.3f;
        // Away from the middle of the stroke (-15 degrees) the two lean the same way.
        if (std::abs(wingRoll + 15) > 20) {
            EXPECT_GT((wingRoll + 15) * blurRoll, 0) << frame;
        }
    }
    // Drawing, the wings lie still and crisp over its back, with no blur.
    HoldButton(30);
    ASSERT_TRUE(manager->inSmoking);
    EXPECT_LT(blur->localScale().x, 0.01f);
    EXPECT_GT(blade->localScale().x, 0.9f);
}

struct BadSkins {
    const char* json;
    const char* message; // part of the error
};

class SkinFileTest : public ::testing::TestWithParam<BadSkins> {};

TEST_P(SkinFileTest, BadEntriesNameFileEntryAndField) {
    // ctest runs the cases side by side: each writes its own file.
    std::string path = ::testing::TempDir() + "skins_test_" + std::to_string(getpid()) + ".json";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded.
    std::ofstream(path) << GetParam().json;
    try {
        // With 4 models the valid ids are 0 to 3, so the case with id 4 is the first one out of
        // range.
        LoadPlayerAttrs(path, 4);
        FAIL() << "accepted " << GetParam().json;
    } catch (const FieldError& e) {
        // Every message must name the file, whatever the fault; the next line looks for the part
        // that belongs to this case.
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
    std::remove(path.c_str());
}

// A complete, valid entry with `extra` pasted in before the closing brace, so each case has one
// fault. #id turns the number into text and the neighbouring literals join into one string. An
// `extra` that repeats a key comes after the valid value, and the later one is expected to count:
// SKIN(1, ", \"speed\": 0") holds speed 0.01 and then 0, and the message says "got 0".
#define SKIN(id, extra)                                                                                      \
    "{\"id\": " #id ", \"name\": \"蚊\", \"maxHp\": 10, \"speed\": 0.01, \"attack\": 1" extra "}"
INSTANTIATE_TEST_SUITE_P(
    Files, SkinFileTest,
    ::testing::Values(BadSkins{"{\"skins\": [", "not valid JSON"}, BadSkins{"{\"skins\": []}", "non-empty"},
                      BadSkins{"{\"skins\": [" SKIN(4, "") "]}", "skins[0].id"},
                      BadSkins{"{\"skins\": [" SKIN(0, "") ", " SKIN(0, "") "]}",
                               "skins[1].id: model 0 is used twice"},
                      BadSkins{"{\"skins\": [" SKIN(1, ", \"speed\": 0") "]}",
                               "skins[0]: speed: expected 0.001 to 0.02, got 0"},
                      BadSkins{"{\"skins\": [{\"id\": 0, \"maxHp\": 10, \"speed\": 0.01, \"attack\": 1}]}",
                               "skins[0].name: missing"},
                      BadSkins{"{\"skins\": [" SKIN(0, ", \"colour\": 1") "]}", "unknown field \"colour\""},
                      BadSkins{"{\"skins\": [" SKIN(0, ", \"maxHp\": \"lots\"") "]}", "maxHp"}),
    [](const ::testing::TestParamInfo<BadSkins>& info) { return "case" + std::to_string(info.index); });
#undef SKIN

} // namespace
} // namespace nb::test
