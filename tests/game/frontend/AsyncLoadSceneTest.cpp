#include <gtest/gtest.h>

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "game/frontend/AsyncLoadScene.h"

using namespace nb;

namespace {

class AsyncLoadSceneTest : public ::testing::Test {
protected:
    Ref<AsyncLoadScene> loader;

    void SetUp() override {
        Time::Reset();
        SceneManager::Shutdown();
        SceneManager::Register("Next", [](Scene& s) { s.CreateObject("NextRoot"); });
    }
    void TearDown() override { SceneManager::Shutdown(); }
    void Open(float delay, bool autoConfirm) {
        SceneManager::Register("Here", [this, delay, autoConfirm](Scene& s) {
            auto& panel = s.CreateObject("Loading");
            auto& l = panel.AddComponent<AsyncLoadScene>();
            l.delayTime = delay;
            l.autoConfirm = autoConfirm;
            loader = l;
        });
        SceneManager::LoadSceneNow("Here");
        Frame(); // the component starts
    }
    static void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) SceneManager::RunFrame(1.0f / 60.0f);
    }
    static bool Arrived() { return SceneManager::Active().name() == "Next"; }
};

TEST_F(AsyncLoadSceneTest, NoDelayComesInOnTheFirstReadyFrame) {
    Open(0, true);
    loader->Load("Next");
    Frame(); // built at the end of this frame: ready
    EXPECT_FALSE(Arrived());
    Frame(); // allowed in this frame, switched at its end
    EXPECT_TRUE(Arrived());
}

TEST_F(AsyncLoadSceneTest, WaitsAtNinetyPercentUntilTheDelayHasPassed) {
    Open(0.5f, true);
    loader->Load("Next");
    Frame(20);
    EXPECT_FALSE(Arrived());
    EXPECT_FLOAT_EQ(loader->progress, 0.9f);
    Frame(15); // past 0.5 s since the panel started
    EXPECT_TRUE(Arrived());
}

TEST_F(AsyncLoadSceneTest, ConfirmOnlyCountsOnceReadyAndCallsItsAction) {
    Open(0, false);
    int confirms = 0, loads = 0;
    loader->SetConfirmCode([&] { ++confirms; });
    loader->SetLoadCode([&] { ++loads; });
    loader->Load("Next");
    loader->Confirm(); // not ready: forgotten
    EXPECT_EQ(confirms, 0);
    Frame(10);
    EXPECT_FALSE(Arrived());
    EXPECT_GE(loads, 9); // every frame between readiness and the change
    loader->Confirm();
    EXPECT_EQ(confirms, 1);
    Frame(2);
    EXPECT_TRUE(Arrived());
}

TEST_F(AsyncLoadSceneTest, AnUnknownSceneLoadsNothingAndTakesItsPanelDown) {
    Open(0, true);
    EXPECT_FALSE(loader->Load("Nowhere"));
    EXPECT_FALSE(loader->object().activeSelf()); // not left up for good
    Frame(5);
    EXPECT_EQ(SceneManager::Active().name(), "Here");
    loader->object().SetActive(true); // the panel still works for a scene that exists
    Frame();
    EXPECT_TRUE(loader->Load("Next"));
    Frame(3);
    EXPECT_TRUE(Arrived());
}

} // namespace
