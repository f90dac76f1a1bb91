/*
 * Checks two small behaviours in one scene: starting a right-hand interaction with a button, and
 * turning an object towards a target. SetUp rebuilds the scene before each test and its builder
 * refills the file-level references, so no test sees objects left by the one before. The
 * interaction test reads its result straight after the call, while the look test needs a frame to
 * run before the rotation changes.
 */
#include <gtest/gtest.h>

#include "engine/anim/InteractionSystem.h"
#include "engine/core/SceneManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/woman/LookTarget.h"
#include "game/woman/MainTaskInteractive.h"

using namespace nb;

namespace {

Ref<MainTaskInteractive> task;
Ref<InteractionSystem> hands;
Ref<InteractionObject> button;
Ref<LookTarget> spout;
Ref<Transform> mosquito;

class MainTaskInteractiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        SceneManager::Shutdown();
        SceneManager::Register("Hands", [](Scene& scene) {
            SceneObject& woman = scene.CreateObject("Woman");
            Transform* shoulder = &scene.CreateObject("UpperArm", &woman.transform()).transform();
            shoulder->SetLocalPosition({0.2f, 1.4f, 0});
            Transform* elbow = &scene.CreateObject("LowerArm", shoulder).transform();
            elbow->SetLocalPosition({0, -0.27f, 0});
            Transform* hand = &scene.CreateObject("Hand", elbow).transform();
            hand->SetLocalPosition({0, -0.24f, 0});
            auto& ik = woman.AddComponent<InteractionSystem>();
            // The segments give a reach of 0.27 + 0.24 = 0.51. The button is offset from the
            // shoulder by (0.1, -0.2, 0.4), about 0.46 away, so the arm can get to it.
            ik.rightArm = {*shoulder, *elbow, *hand, {}};
            auto& t = woman.AddComponent<MainTaskInteractive>();
            t.interactionSystem = ik;
            SceneObject& b = scene.CreateObject("Button");
            b.transform().SetPosition({0.3f, 1.2f, 0.4f});
            button = b.AddComponent<InteractionObject>();
            SceneObject& s = scene.CreateObject("Spout");
            spout = s.AddComponent<LookTarget>();
            mosquito = scene.CreateObject("Mosquito").transform();
            mosquito->SetPosition({3, 1, 0});
            task = t;
            hands = ik;
        });
        SceneManager::LoadSceneNow("Hands");
    }
    void TearDown() override { SceneManager::Shutdown(); }
};

TEST_F(MainTaskInteractiveTest, StartsTheRightHandOnlyWithATarget) {
    // No target has been set yet, so this call must leave the hands idle.
    task->InteractionTarget();
    EXPECT_FALSE(hands->IsInInteraction());
    task->target = button;
    task->InteractionTarget();
    EXPECT_TRUE(hands->IsInInteraction(FullBodyEffector::RightHand));
    EXPECT_EQ(hands->GetInteractionObject(FullBodyEffector::RightHand), button.get());
    task->InteractionTarget(); // interrupts and starts again rather than being refused
    EXPECT_TRUE(hands->IsInInteraction(FullBodyEffector::RightHand));
}

TEST_F(MainTaskInteractiveTest, LookTargetFacesItsTargetAndHoldsWithoutOne) {
    SceneManager::RunFrame(1.0f / 60, false);
    // Without a target the spout keeps its starting direction, which is +Z.
    EXPECT_NEAR(glm::length(spout->transform().forward() - glm::vec3(0, 0, 1)), 0, 1e-4f);
    spout->target = mosquito;
    SceneManager::RunFrame(1.0f / 60, false);
    glm::vec3 to = glm::normalize(mosquito->position() - spout->transform().position());
    EXPECT_NEAR(glm::dot(spout->transform().forward(), to), 1, 1e-4f);
    // The target is cleared before the mosquito moves, so a spout that still followed it would
    // turn away from the saved direction and fail the last check.
    spout->target = nullptr;
    mosquito->SetPosition({-3, 0, 0});
    SceneManager::RunFrame(1.0f / 60, false);
    EXPECT_NEAR(glm::dot(spout->transform().forward(), to), 1, 1e-4f);
}

} // namespace
