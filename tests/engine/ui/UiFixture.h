#pragma once
#include <functional>

#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiSystem.h"

namespace nb::test {

// A scene with one 1920x1080 canvas matched by height, on a 1280x720 screen (2/3 pixel per unit).
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        SceneManager::Shutdown();
        Screen::width = 1280;
        Screen::height = 720;
    }
    void TearDown() override {
        SceneManager::Shutdown();
        Input::Reset();
        Screen::width = 1280;
        Screen::height = 720;
    }
    // Builds the scene; `build` gets the scene and the canvas object.
    void Build(const std::function<void(Scene&, SceneObject&)>& build) {
        SceneManager::Register("UiTest", [build](Scene& scene) {
            Canvas& canvas = ui::CreateCanvas(scene, "Canvas");
            build(scene, canvas.object());
        });
        SceneManager::LoadSceneNow("UiTest");
    }
    Scene& scene() { return SceneManager::Active(); }
    UiSystem& system() { return scene().System<UiSystem>(); }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) SceneManager::RunFrame(1.0f / 60);
    }
    // A finger event, seen by the controls in the next frame.
    void Touch(int finger, TouchPhase phase, glm::vec2 p) {
        Input::InjectTouch(finger, phase, p);
        Frame();
    }
};

} // namespace nb::test
