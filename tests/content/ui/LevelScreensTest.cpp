#include <gtest/gtest.h>

#include "content/ui/LevelScreens.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/ScriptControl.h"
#include "engine/ui/UiSystem.h"
#include "game/levelflow/GamePlayUIManager.h"
#include "game/levelflow/OnButtonPressed.h"
#include "game/shared/AudioManager.h"
#include "game/shared/GameEvent.h"

using namespace nb;

namespace {

void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) SceneManager::RunFrame(1.0f / 60);
}
SceneObject& Find(const char* path) {
    SceneObject* o = SceneManager::Active().Find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
}

TEST(LevelScreens, WiredEndToEnd) {
    Time::Reset();
    Input::Reset();
    SceneManager::Shutdown();
    SceneManager::Register("MainMenu", [](Scene& s) { s.CreateObject("Menu"); });
    SceneManager::Register("Level", [](Scene& s) {
        s.CreateObject("Audio").AddComponent<AudioManager>();
        BuildLevelScreens(s, {});
    });
    SceneManager::LoadSceneNow("Level");
    Frame();
    GamePlayUIManager& m = *GamePlayUIManager::instance;
    m.ShowTaskUI();
    Frame(40);
    EXPECT_FALSE(Find("LevelUI/GamePlayUI").activeSelf());
    EXPECT_EQ(script::Click(Find("LevelUI/GameTaskUI/Card/CloseButton")), "");
    Frame(40);
    EXPECT_TRUE(Find("LevelUI/GamePlayUI").activeSelf());
    // Action button held through the Space key path
    EXPECT_EQ(script::Press(Find("LevelUI/GamePlayUI/SmokingButton")), "");
    Frame();
    EXPECT_TRUE(Find("LevelUI/GamePlayUI/SmokingButton").GetComponent<OnButtonPressed>()->isDown);
    EXPECT_EQ(script::Release(Find("LevelUI/GamePlayUI/SmokingButton")), "");
    Frame();
    EXPECT_FALSE(Find("LevelUI/GamePlayUI/SmokingButton").GetComponent<OnButtonPressed>()->isDown);

    EXPECT_EQ(script::Click(Find("LevelUI/GamePlayUI/PauseButton")), "");
    Frame(40);
    EXPECT_EQ(Time::timeScale, 0);
    EXPECT_EQ(script::Click(Find("LevelUI/GamePauseUI/Card/MusicButton")), "");
    Frame();
    EXPECT_EQ(AudioManager::instance->music, 0);
    EXPECT_EQ(script::Click(Find("LevelUI/GamePauseUI/Card/CloseButton")), "");
    Frame();
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_TRUE(Find("LevelUI/GamePlayUI").activeSelf());

    m.GameLose();
    Frame(60);
    EXPECT_TRUE(Find("LevelUI/RecommendUI").activeSelf());
    EXPECT_EQ(script::Click(Find("LevelUI/RecommendUI/Card/BackButton")), "");
    Frame();
    EXPECT_FALSE(Find("LevelUI/RecommendUI").activeSelf());
    EXPECT_EQ(script::Click(Find("LevelUI/GameLoseUI/Card/MainMenuButton")), "");
    for (int i = 0; i < 60 && SceneManager::Active().name() == "Level"; ++i) Frame();
    EXPECT_EQ(SceneManager::Active().name(), "MainMenu");
    SceneManager::Shutdown();
}

} // namespace
