#pragma once
#include <gtest/gtest.h>

#include <functional>

#include "engine/anim/Animator.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace nb::test {

// A scene built by the test, stepped at a frame time that adds up exactly in binary.
class AnimScene : public ::testing::Test {
protected:
    static constexpr float kFrame = 0.25f;
    void SetUp() override {
        Time::Reset();
        SceneManager::Shutdown();
    }
    void TearDown() override {
        SceneManager::Shutdown();
        Time::Reset();
    }
    void Load(std::function<void(Scene&)> build) {
        SceneManager::Register("AnimTest", std::move(build));
        SceneManager::LoadSceneNow("AnimTest");
    }
    void Frame(int n = 1, float dt = kFrame) {
        for (int i = 0; i < n; ++i) SceneManager::RunFrame(dt);
    }
    Scene& scene() { return SceneManager::Active(); }
};

} // namespace nb::test
