/*
 * Builds the menu scene and moves it frame by frame, with helpers that reach objects, components,
 * stored values and recorded ad calls by name. Clock, input, scenes, preferences, rewards and the
 * shop flag are shared by the whole process, so SetUp resets them before each test. A test calls
 * Open before looking into the scene, then advances it with Frame or Seconds.
 */
#pragma once
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "content/scenes/MainMenuScene.h"
#include "engine/ads/AdBridge.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/ScriptControl.h"
#include "game/frontend/MainMenuUIManager.h"
#include "game/frontend/RecommendState.h"

namespace nb::test {

// The real menu scene, with stand-in level scenes to leave for and a recording ad bridge.
class MenuTest : public ::testing::Test {
protected:
    // Not owned: it points into the bridge handed to InstallAdBridge and must not be used after
    // TearDown replaces that bridge.
    RecordingAdBridge* ads = nullptr;

    void SetUp() override {
        Time::Reset();
        Input::Reset();
        SceneManager::Shutdown();
        PreferenceStore::Global().Close();
        RecommendState::goPlayerShop = false;
        ClearAdRewards();
        auto bridge = std::make_unique<RecordingAdBridge>();
        // Taken before the move below, which leaves bridge empty.
        ads = bridge.get();
        InstallAdBridge(std::move(bridge));
        SceneManager::Register("MainMenu", BuildMainMenu);
        for (const char* name : {"TaskMode", "BattleMode"})
            SceneManager::Register(name, [](Scene& scene) { scene.CreateObject("LevelMarker"); });
    }
    void TearDown() override {
        SceneManager::Shutdown();
        PreferenceStore::Global().Close();
        InstallAdBridge(nullptr);
        ClearAdRewards();
        RecommendState::goPlayerShop = false;
        Time::Reset();
    }

    // Loads the scene at once and runs one frame so its components start. A second call acts as a
    // later visit, with the store kept.
    void Open() {
        SceneManager::LoadSceneNow("MainMenu");
        Frame();
    }
    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            // Rewards go out before the scene's frame, so components can react to them within that
            // same frame.
            DeliverAdRewards();
            SceneManager::RunFrame(1.0f / 60.0f);
        }
    }
    // The added half rounds to the nearest frame: 0.2 s gives 12.5, cut to 12. Without it a
    // product just under a whole number would lose a frame.
    static void Seconds(float s) { Frame(static_cast<int>(s * 60 + 0.5f)); }
    static SceneObject& Find(const std::string& path) {
        SceneObject* o = SceneManager::Active().Find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T> static T& Get(const std::string& path) {
        T* c = Find(path).GetComponent<T>();
        if (!c) throw std::runtime_error("no component on " + path);
        return *c;
    }
    // A failed assertion leaves this helper, not the calling test, which runs on.
    static void Click(const std::string& path) {
        std::string error = script::Click(Find(path));
        ASSERT_EQ(error, "") << path;
    }
    static MainMenuUIManager& Menu() { return *MainMenuUIManager::instance; }
    static PreferenceStore& Prefs() { return PreferenceStore::Global(); }
    // The odd fallback keeps a missing key from passing as 0, as -1 or as a level number.
    static int Pref(const std::string& key, int fallback = -99) { return Prefs().GetInt(key, fallback); }
    static bool Shown(const std::string& path) { return Find(path).activeInHierarchy(); }
    void Reward(const std::string& name) {
        PostAdReward(name);
        Frame();
    }
    // Counts from the start of the test, so a repeated request shows as 2.
    int RewardRequests(const std::string& name) const {
        int n = 0;
        for (const auto& call : ads->calls())
            if (call.method == kShowRewardAd && call.argument == name) ++n;
        return n;
    }
};

} // namespace nb::test
