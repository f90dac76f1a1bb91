#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "content/scenes/LevelScenes.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Camera.h"
#include "game/levelflow/LossReaction.h"
#include "game/player/CameraRig.h"
#include "game/player/PlayerManager.h"
#include "game/shared/HumanSkin.h"
#include "game/woman/Woman.h"

using namespace nb;

namespace {

void Frames(int n) {
    for (int i = 0; i < n; ++i) SceneManager::RunFrame(1.0f / 60.0f, false);
}

glm::vec3 At(const std::string& path) {
    SceneObject* o = SceneManager::Active().Find(path);
    EXPECT_NE(o, nullptr) << path;
    return o ? o->transform().position() : glm::vec3(0);
}

// The nearest of her hit zones of `part` to `from`.
glm::vec3 HerZone(BloodType part) {
    for (HumanSkin* skin : SceneManager::Active().FindComponents<HumanSkin>())
        if (skin->bloodType == part) return skin->transform().position();
    ADD_FAILURE() << "no hit zone";
    return glm::vec3(0);
}

// Puts the mosquito at `at` facing `facing` (flat), and lets a few frames run.
void PlaceMosquito(glm::vec3 at, glm::vec3 facing) {
    PlayerManager& mosquito = *PlayerManager::instance;
    mosquito.transform().SetPosition(at);
    glm::vec3 flat = glm::normalize(glm::vec3(facing.x, 0, facing.z));
    mosquito.transform().SetRotation(glm::quatLookAtLH(flat, glm::vec3(0, 1, 0)));
    if (auto* body = mosquito.GetComponent<Rigidbody>()) body->SetVelocity(glm::vec3(0));
    Frames(3);
    mosquito.transform().SetPosition(at); // wherever the flight or a push moved it
    Frames(1);
}

// The colliders the view must stay out of that hold `p`: anything solid, or one of her hit zones.
std::vector<std::string> BlockersAt(const glm::vec3& p) {
    std::vector<std::string> found;
    Transform& mosquito = PlayerManager::instance->transform();
    for (Collider* collider : SceneManager::Active().FindComponents<Collider>()) {
        if (!collider->enabled() || collider->transform().IsChildOf(mosquito)) continue;
        if (collider->isTrigger && !collider->object().CompareTag("Human")) continue;
        if (collider->ContainsPoint(p)) found.push_back(collider->object().name);
    }
    return found;
}

// What the view is inside of: any point of the camera's near plane (corners and centre), or any
// point on the line from the mosquito to the eye (the view would be taken from behind a wall).
std::vector<std::string> ViewBlockedBy() {
    Camera& camera = *PlayerManager::instance->backCamera;
    glm::vec3 eye = camera.eyePosition(), mosquito = PlayerManager::instance->transform().position();
    Transform& t = camera.transform();
    float halfHeight = camera.nearClipPlane * std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    float halfWidth = halfHeight * camera.aspect();
    std::vector<glm::vec3> points;
    for (glm::vec2 c : {glm::vec2(0), glm::vec2(1, 1), glm::vec2(-1, 1), glm::vec2(1, -1), glm::vec2(-1, -1)})
        points.push_back(eye + t.forward() * camera.nearClipPlane + t.right() * (c.x * halfWidth) +
                         t.up() * (c.y * halfHeight));
    for (float along = 0.005f; along < 1; along += 0.005f) points.push_back(glm::mix(mosquito, eye, along));
    std::vector<std::string> inside;
    for (const glm::vec3& p : points)
        for (const std::string& name : BlockersAt(p)) inside.push_back(name);
    return inside;
}

class CameraRigTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        SceneManager::Shutdown();
        PreferenceStore::Global().Close();
        PreferenceStore::Global().DeleteAll();
        RegisterLevelScenes();
    }
    void TearDown() override {
        SceneManager::Shutdown();
        PreferenceStore::Global().DeleteAll();
    }
};

// Tight spots where the camera, 24 cm behind the mosquito, would sit inside the furniture, a wall or
// her: at each the rig keeps the whole near plane in the open.
TEST_F(CameraRigTest, TheNearPlaneStaysOutOfEveryColliderInTightSpots) {
    struct Spot {
        const char* name;
        const char* scene;
        std::function<void()> place; // none: the scene's own start
    } spots[] = {
        {"beside the bed, low, facing away from it", "TaskMode",
         [] {
             glm::vec3 bed = At("Home/Colliders/Bed");
             PlaceMosquito(bed + glm::vec3(0, 0.1f, -1.1f), glm::vec3(0, 0, -1));
         }},
        {"behind the television, facing it", "TaskMode",
         [] {
             glm::vec3 tv = At("Home/Colliders/Tv");
             PlaceMosquito(tv + glm::vec3(0, 0, -0.11f), glm::vec3(0, 0, 1));
         }},
        {"behind the television, facing the wall", "TaskMode",
         [] {
             glm::vec3 tv = At("Home/Colliders/Tv");
             PlaceMosquito(tv + glm::vec3(0, 0, -0.11f), glm::vec3(0, 0, -1));
         }},
        {"against her arm, facing away", "TaskMode",
         [] {
             glm::vec3 arm = HerZone(BloodType::Arm);
             PlaceMosquito(arm + glm::vec3(0.06f, 0.05f, 0), glm::vec3(1, 0, 0));
         }},
        {"at her head while she lies, facing away", "TaskMode",
         [] {
             glm::vec3 face = HerZone(BloodType::Face);
             PlaceMosquito(face + glm::vec3(0.18f, 0.02f, 0), glm::vec3(1, 0, 0));
         }},
        {"inside the shower, its glass behind", "TaskMode",
         [] {
             glm::vec3 glass = At("Home/Colliders/ShowerGlassWest");
             PlaceMosquito(glass + glm::vec3(-0.1f, 0.2f, 0), glm::vec3(-1, 0, 0));
         }},
        {"the battle's start", "BattleMode", nullptr},
        {"her spray from the bed, the can behind", "TaskMode",
         [] {
             Woman& her = *SceneManager::Active().FindComponent<Woman>();
             her.human()->animator->Play("SleepUpAttack", 0, 0);
             Frames(3);
             ASSERT_NE(her.weapon.get(), nullptr) << "she holds no can";
             glm::vec3 can = her.weapon->transform().TransformPoint({0, 0.04f, 0});
             // The camera hangs 24 cm behind the mosquito and 4.5 cm above it: there is the can.
             glm::vec3 away(1, 0, 0);
             PlaceMosquito(can + away * 0.24f - glm::vec3(0, 0.045f, 0), away);
             her.human()->animator->Play("SleepUpAttack", 0, 0);
             Frames(1);
         }},
    };
    for (const Spot& spot : spots) {
        SCOPED_TRACE(spot.name);
        SceneManager::LoadSceneNow(spot.scene);
        Frames(2);
        if (spot.place) spot.place();
        std::vector<std::string> inside = ViewBlockedBy();
        std::string names;
        for (const std::string& n : inside) names += n + " ";
        EXPECT_TRUE(inside.empty()) << "the view is inside or behind: " << names;
        SceneManager::Shutdown();
    }
}

// Lost, the view leaves the fallen mosquito for her face, framed where the loss card leaves room and
// seen along a clear line: standing (she cheers), lying in bed or the bath, and facing a wall close
// by (the view takes a side of her that is open).
TEST_F(CameraRigTest, ALossTurnsTheViewToHerFaceAlongAClearLine) {
    struct Case {
        const char* name;
        const char* scene;
        const char* plays; // her reaction, still playing once the view has turned; null: not checked
        std::function<void(Woman&)> place; // none: where the scene has her
        int level = -1;                    // the task level played; -1: the first
        float settle = 0;                  // seconds played before the loss
    } cases[] = {
        {"the battle, standing", "BattleMode", "Cheer", nullptr},
        {"asleep in bed", "TaskMode", nullptr, nullptr},
        {"in the bath (level 4), once she lies in it", "TaskMode", "BathCheer", nullptr, 4, 3},
        {"standing, facing the wall behind the television", "BattleMode", "Cheer",
         [](Woman& her) {
             glm::vec3 tv = At("Home/Colliders/Tv");
             her.transform().SetPosition({tv.x, 0, tv.z + 0.45f});
             her.transform().SetRotation(glm::quatLookAtLH(glm::vec3(0, 0, -1), glm::vec3(0, 1, 0)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.level >= 0) {
            PreferenceStore::Global().SetInt("UnlockLevel" + std::to_string(c.level), 1);
            PreferenceStore::Global().SetInt("SelectLevel", c.level);
        }
        SceneManager::LoadSceneNow(c.scene);
        Frames(2 + static_cast<int>(c.settle * 60));
        Woman& her = *SceneManager::Active().FindComponent<Woman>();
        if (c.place) c.place(her);
        PlayerManager::instance->SetHp(0);
        Frames(1);
        EXPECT_TRUE(her.isTriumphant());
        auto* rig = PlayerManager::instance->backCamera->GetComponent<CameraRig>();
        ASSERT_NE(rig, nullptr);
        ASSERT_TRUE(rig->turning());
        // She keeps still while the view turns; seconds of it, and a little more.
        glm::vec3 standsAt = her.transform().position();
        auto* reaction = SceneManager::Active().FindComponent<LossReaction>();
        ASSERT_NE(reaction, nullptr);
        Frames(static_cast<int>(reaction->shot.seconds * 60) + 30);
        EXPECT_LT(glm::distance(her.transform().position(), standsAt), 0.05f);

        Camera& camera = *PlayerManager::instance->backCamera;
        glm::vec3 face = her.eye()->transform().position();
        glm::vec3 onScreen = camera.WorldToViewportPoint(face);
        EXPECT_GT(onScreen.z, 0.3f) << "her face is behind the view or on top of it";
        // Near where the shot puts it (her gaze turns her head a little), in the left half the card
        // leaves free.
        EXPECT_NEAR(onScreen.x, reaction->shot.screenAt.x, 0.12f);
        EXPECT_LT(onScreen.x, 0.45f);
        EXPECT_NEAR(onScreen.y, reaction->shot.screenAt.y, 0.12f);
        // Nothing solid between her face and the view (her own hit zones aside).
        glm::vec3 eye = camera.eyePosition();
        std::string blockers;
        for (float along = 0.2f; along <= 1; along += 0.02f)
            for (const std::string& name : BlockersAt(glm::mix(face, eye, along)))
                if (!SceneManager::Active().Find(name) ||
                    !SceneManager::Active().Find(name)->transform().IsChildOf(her.transform()))
                    blockers += name + " ";
        EXPECT_EQ(blockers, "");
        if (c.plays) {
            EXPECT_TRUE(her.human()->animator->GetCurrentStateInfo(0).IsName(c.plays));
        }
        PreferenceStore::Global().DeleteAll();
        SceneManager::Shutdown();
    }
}

} // namespace
