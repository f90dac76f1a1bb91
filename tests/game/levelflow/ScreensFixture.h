/*
 * Builds a small level in code, loads it at once and steps it in fixed frames of 1/60 s, as a base
 * for the level screen tests. SetUp resets the global services and registers the scenes; a test
 * then calls Build, which creates the screens and hands them to the manager, and Frame to advance.
 * The object pointers are null until Build and belong to the loaded scene, so they must not be
 * used once that scene is gone.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/frontend/AsyncLoadScene.h"
#include "game/levelflow/GamePlayUIManager.h"
#include "game/shared/AudioManager.h"
#include "game/shared/GameEvent.h"

namespace nb::test {

// One non-looping state per clip, the first one the default; each clip lasts `length` seconds.
inline ControllerPtr Timeline(std::initializer_list<const char*> states, float length = 0.5f) {
    auto controller = std::make_shared<AnimatorController>();
    AnimatorLayer& layer = controller->AddLayer("Base");
    for (const char* s : states) layer.AddState(s, std::make_shared<AnimationClip>(s, length));
    return controller;
}

// A level's screens reduced to what the manager touches: plain objects with the controllers and
// components it reads, plus stand-in "TaskMode", "BattleMode" and "MainMenu" scenes.
class ScreensTest : public ::testing::Test {
protected:
    GamePlayUIManager* manager = nullptr;
    SceneObject *hud = nullptr, *pause = nullptr, *win = nullptr, *lose = nullptr, *task = nullptr,
                *recommend = nullptr, *loading = nullptr;

    // ScreensListenTest calls this again in the middle of a test, so it has to cope with a level
    // that is already loaded.
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        SceneManager::Shutdown();
        PreferenceStore::Global().Close();
        GameEvent::Clear();
        for (const char* name : {"TaskMode", "BattleMode", "MainMenu"})
            SceneManager::Register(name, [](Scene& scene) { scene.CreateObject("Marker"); });
    }
    void TearDown() override {
        SceneManager::Shutdown();
        PreferenceStore::Global().Close();
        Time::Reset();
    }

    // Builds the level; `extra` adds to it before it wakes.
    void Build(const std::function<void(Scene&)>& extra = {}) {
        // The builder is stored under the scene's name, so it takes `extra` by copy: a reference
        // to the caller's temporary could dangle in a later load. The members are filled in when
        // the builder runs.
        SceneManager::Register("Level", [this, extra](Scene& scene) {
            scene.CreateObject("Audio").AddComponent<AudioManager>();
            SceneObject& root = scene.CreateObject("Screens");
            // Silent from the start, so a playing source means that something triggered a sound.
            root.AddComponent<AudioSource>().playOnAwake = false;
            manager = &root.AddComponent<GamePlayUIManager>();
            hud = &scene.CreateObject("HUD", &root.transform());
            task = &scene.CreateObject("Task", &root.transform());
            // The hidden state comes first in the list, which makes it the one the animator starts
            // in.
            task->AddComponent<Animator>(Timeline({"UITaskUIHidden", "UIShowTaskUI"}));
            pause = &scene.CreateObject("Pause", &root.transform());
            pause->AddComponent<Animator>(Timeline({"UIPauseUI"}));
            // Pause, like the win, lose, recommend and loading screens below, starts inactive, so
            // activeSelf() turning true tells a test that the screen was opened.
            pause->SetActive(false);
            win = &scene.CreateObject("Win", &root.transform());
            win->SetActive(false);
            lose = &scene.CreateObject("Lose", &root.transform());
            lose->AddComponent<Animator>(Timeline({"UIGameLose"}));
            lose->SetActive(false);
            recommend = &scene.CreateObject("Recommend", &root.transform());
            recommend->SetActive(false);
            loading = &scene.CreateObject("Loading", &root.transform());
            loading->AddComponent<AsyncLoadScene>().delayTime = 0;
            loading->SetActive(false);
            manager->gamePlayUI = hud;
            manager->gamePauseUI = pause;
            manager->gameWinUI = win;
            manager->gameLoseUI = lose;
            manager->gameTaskUI = task;
            manager->recommendUI = recommend;
            manager->loadSceneUI = loading;
            // Runs last, so `extra` can attach objects to hud, recommend and the other pointers
            // set above.
            if (extra) extra(scene);
        });
        SceneManager::LoadSceneNow("Level");
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) SceneManager::RunFrame(1.0f / 60);
    }
    // The object must carry an Animator, as task, pause and lose do after Build. Layer 0 is the
    // single layer that Timeline makes.
    static AnimatorStateInfo StateOf(SceneObject* o) {
        return o->GetComponent<Animator>()->GetCurrentStateInfo(0);
    }
};

} // namespace nb::test
