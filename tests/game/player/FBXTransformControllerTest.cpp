#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UiSystem.h"
#include "game/player/FBXTransformController.h"

namespace nb {
namespace {

// A model that starts turned 135 degrees and tilted 10, with the turn held to ±30 and the tilt to
// ±12 of that pose.
class ModelTurnTest : public ::testing::Test {
protected:
    Transform* model = nullptr;
    glm::vec2 finger{640, 360};

    void SetUp() override {
        Time::Reset();
        SceneManager::Shutdown();
        Input::Reset();
        SceneManager::Register("ModelTurn", [this](Scene& scene) {
            scene.System<UiSystem>();
            SceneObject& o = scene.CreateObject("Model");
            o.transform().SetEulerAngles({10, 135, 0});
            model = &o.transform();
            auto& turner = scene.CreateObject("Turner").AddComponent<FBXTransformController>();
            turner.target = o;
            turner.xLimet = {-30, 30};
            turner.yLimet = {-12, 12};
        });
        SceneManager::LoadSceneNow("ModelTurn");
        SceneManager::RunFrame(1.0f / 60);
        Input::InjectTouch(0, TouchPhase::Began, finger);
        SceneManager::RunFrame(1.0f / 60);
    }
    void TearDown() override {
        SceneManager::Shutdown();
        Input::Reset();
    }
    void Drag(glm::vec2 by, int frames) {
        for (int i = 0; i < frames; ++i) {
            finger += by;
            Input::InjectTouch(0, TouchPhase::Moved, finger);
            SceneManager::RunFrame(1.0f / 60);
        }
    }
    float tilt() const { return model->eulerAngles().x; }
    float turn() const { return model->eulerAngles().y; }
};

TEST_F(ModelTurnTest, TurnStopsAtTheRangeAroundTheStartTurn) {
    Drag({20, 5}, 8); // 6 degrees a step: five steps reach +30, the rest are refused
    EXPECT_NEAR(turn(), 165, 1e-3f);
    EXPECT_NEAR(tilt(), 10, 1e-3f);
    Drag({-20, 5}, 20);
    EXPECT_NEAR(turn(), 105, 1e-3f);
}

TEST_F(ModelTurnTest, TiltStopsAtTheRangeAroundTheStartTilt) {
    Drag({5, -20}, 5); // finger moving down the screen tilts forward: two steps fit in +12
    EXPECT_NEAR(tilt(), 22, 1e-3f);
    Drag({5, 20}, 10);
    EXPECT_NEAR(tilt(), 358, 1e-3f); // 10 - 12, read back in [0, 360)
    EXPECT_NEAR(turn(), 135, 1e-3f);
}

TEST_F(ModelTurnTest, DiagonalDragMovesOnlyTheLargerAxis) {
    Drag({12, 11}, 1);
    EXPECT_NEAR(turn(), 141, 1e-3f);
    EXPECT_NEAR(tilt(), 10, 1e-3f);
}

} // namespace
} // namespace nb
