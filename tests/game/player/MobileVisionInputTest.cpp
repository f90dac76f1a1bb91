/*
 * Checks how dragging a finger turns the look target: in fixed steps of 4 degrees for the turn and
 * 2 for the tilt, with the tilt held within 60 degrees either way. Load builds the scene, Press
 * puts a finger down and Drag moves it; each runs one frame, so one Drag is at most one step. Load
 * has to come first, as it sets the pointers, and Press before Drag.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"
#include "game/player/MobileVisionInput.h"

namespace nb {
namespace {

class LookTest : public ::testing::Test {
protected:
    Transform* target = nullptr;
    MobileVisionInput* look = nullptr;
    // Shared by all finger ids. Drag adds to it, so each drag goes on from where the last one
    // ended.
    glm::vec2 finger{640, 360};

    void SetUp() override {
        Time::Reset();
        SceneManager::Shutdown();
        Input::Reset();
    }
    void TearDown() override {
        SceneManager::Shutdown();
        Input::Reset();
    }
    void Load(glm::vec3 startAngles = glm::vec3(0)) {
        SceneManager::Register("LookTest", [this, startAngles](Scene& scene) {
            scene.System<UiSystem>(); // advances the input each frame
            SceneObject& mosquito = scene.CreateObject("Mosquito");
            mosquito.transform().SetEulerAngles(startAngles);
            target = &mosquito.transform();
            look = &scene.CreateObject("Look").AddComponent<MobileVisionInput>();
            look->target = target;
        });
        SceneManager::LoadSceneNow("LookTest");
        // By the end of this frame the component must have taken over the target's starting tilt,
        // since a test reads tiltAccumulator() straight after Load.
        Frame();
    }
    void Frame() { SceneManager::RunFrame(1.0f / 60); }
    void Press(int fingerId = 0) {
        Input::InjectTouch(fingerId, TouchPhase::Began, finger);
        Frame();
    }
    void Drag(glm::vec2 by, int fingerId = 0) {
        finger += by;
        Input::InjectTouch(fingerId, TouchPhase::Moved, finger);
        Frame();
    }
    float tilt() const { return target->eulerAngles().x; }
    float turn() const { return target->eulerAngles().y; }
};

struct StepCase {
    const char* name;
    glm::vec2 drag;
    // Angles read back in [0, 360): one step left is 0 − 4, read as 356, and one step up is 0 − 2,
    // read as 358.
    float tilt, turn; // after one step, as the platform reads them back
};

// One step per moved frame on the axis the finger moved more along; screen y grows upward.
const StepCase kSteps[] = {
    {"Right", {30, 10}, 0, 4},
    {"Left", {-30, 10}, 0, 356},
    {"UpLooksUp", {10, 30}, 358, 0},
    {"DownLooksDown", {-10, -30}, 2, 0},
    {"TieTakesTheTilt", {20, 20}, 358, 0},
    {"NoMovement", {0, 0}, 0, 0},
};

class LookStepTest : public LookTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(LookStepTest, OneStepOnTheLargerAxis) {
    Load();
    Press();
    Drag(GetParam().drag);
    EXPECT_NEAR(tilt(), GetParam().tilt, 1e-3f);
    EXPECT_NEAR(turn(), GetParam().turn, 1e-3f);
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Drags, LookStepTest, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LookTest, StepsDoNotDependOnHowFarTheFingerMoved) {
    Load();
    Press();
    // 300 pixels and then 1 pixel count the same: 4 + 4 = 8 degrees.
    Drag({300, 0});
    Drag({1, 0});
    EXPECT_NEAR(turn(), 8, 1e-3f);
}

TEST_F(LookTest, TiltStopsAtSixtyDegreesEitherWay) {
    Load();
    Press();
    // Forty steps of 2 degrees would make 80; the limit is met after 30.
    for (int i = 0; i < 40; ++i) Drag({0, -5}); // down the screen: nose down
    EXPECT_NEAR(tilt(), 60, 1e-3f);
    EXPECT_FLOAT_EQ(look->tiltAccumulator(), 60);
    // Going from 60 to −60 takes 60 steps, and the other 20 are refused.
    for (int i = 0; i < 80; ++i) Drag({0, 5});
    EXPECT_NEAR(tilt(), 300, 1e-3f); // −60 read back in [0, 360)
    EXPECT_FLOAT_EQ(look->tiltAccumulator(), -60);
    Drag({5, 0}); // turning is never limited
    EXPECT_NEAR(turn(), 4, 1e-3f);
}

TEST_F(LookTest, TargetStartingTiltedUpwardTiltsWithinTheLimit) {
    Load({-10, 0, 0}); // read back as 350, taken as −10
    // Kept as 350, the start would lie far outside the ±60 range.
    EXPECT_FLOAT_EQ(look->tiltAccumulator(), -10);
    Press();
    for (int i = 0; i < 5; ++i) Drag({0, -5}); // nose down, two degrees a step
    EXPECT_NEAR(tilt(), 0, 1e-3f);
    for (int i = 0; i < 80; ++i) Drag({0, 5});
    EXPECT_NEAR(tilt(), 300, 1e-3f); // stops at −60 all the same
    Drag({5, 0});
    EXPECT_NEAR(turn(), 4, 1e-3f);
}

TEST_F(LookTest, SecondFingerLooksWhileTheFirstHoldsTheStick) {
    Load();
    // Finger 0 goes down and never moves, so the turn below can only come from finger 1.
    Press(0);
    Press(1);
    finger += glm::vec2(20, 0);
    Input::InjectTouch(1, TouchPhase::Moved, finger);
    Frame();
    EXPECT_NEAR(turn(), 4, 1e-3f);
}

TEST_F(LookTest, RunsWhilePaused) {
    Load();
    // A step scaled by game time would come out as zero here; the full 4 degrees are expected.
    Time::timeScale = 0;
    Press();
    Drag({20, 0});
    EXPECT_NEAR(turn(), 4, 1e-3f);
}

} // namespace
} // namespace nb
