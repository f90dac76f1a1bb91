/*
 * Drives the main menu as a player would, by pressing its buttons or calling its manager, and then
 * reads back the panels' animation, the stored preferences and the active scene. The sub-screen
 * tests run once for each row of a table; the rest set up one situation each. What a test stores
 * before Open() is what the menu starts with, so the order of those lines matters. Time moves on
 * through Frame() and Seconds(), and a check made right after a press sees only what that press
 * did at once.
 */
#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include "engine/audio/AudioSource.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/frontend/AsyncLoadScene.h"
#include "game/frontend/MainMenuUI.h"
#include "game/shared/AudioManager.h"
#include "tests/game/frontend/MenuFixture.h"

namespace nb::test {
namespace {

// One row per sub-screen: the call that opens and closes it, the object whose animator moves it,
// the animation state that must be playing, and the query that tells whether it is open. The name
// becomes the test's suffix, so it has to be unique and made of letters, digits or underscores.
struct SubScreen {
    const char* name;
    void (MainMenuUIManager::*toggle)();
    const char* panel;
    const char* state;
    bool (MainMenuUIManager::*open)() const;
};

const SubScreen kSubScreens[] = {
    {"PlayerShop", &MainMenuUIManager::ShowPlayerShop, "MenuUI/PlayerShopUI", "UIShowPlayerShop",
     &MainMenuUIManager::playerShopOpen},
    {"WomanShop", &MainMenuUIManager::ShowWomanShop, "MenuUI/WomanShopUI", "UIWomanShop",
     &MainMenuUIManager::womanShopOpen},
    {"SelectLevel", &MainMenuUIManager::SelectLevel, "MenuUI/SelectLevelUI", "UIShowSelectLevel",
     &MainMenuUIManager::selectLevelOpen},
};

class SubScreenTest : public MenuTest, public ::testing::WithParamInterface<SubScreen> {
protected:
    AnimatorStateInfo PanelState() { return Get<Animator>(GetParam().panel).GetCurrentStateInfo(0); }
    glm::vec2 MenuPlace() { return Get<RectTransform>("MenuUI/MainMenuUI").anchoredPosition; }
};

TEST_P(SubScreenTest, FirstPressOpensAndTheNextCloses) {
    Open();
    (Menu().*GetParam().toggle)();
    EXPECT_TRUE((Menu().*GetParam().open)());
    Seconds(1);
    EXPECT_TRUE(PanelState().IsName(GetParam().state));
    // The clock is not held at the end of the clip: a finished opening reads more than 1, and a
    // finished closing, played backward, reads less than 0.
    EXPECT_GT(PanelState().normalizedTime, 1);
    EXPECT_LT(MenuPlace().x, -1000); // the menu has left

    (Menu().*GetParam().toggle)();
    EXPECT_FALSE((Menu().*GetParam().open)());
    Seconds(1);
    EXPECT_LT(PanelState().normalizedTime, 0);
    EXPECT_NEAR(MenuPlace().x, 0, 1e-3f); // and is back
}

TEST_P(SubScreenTest, BackWhileOpeningTurnsRoundWhereItIs) {
    Open();
    (Menu().*GetParam().toggle)();
    Seconds(0.2f);
    float reached = PanelState().normalizedTime;
    // Both bounds are asserted because the rest means nothing unless the panel was caught partway.
    ASSERT_GT(reached, 0.2f);
    ASSERT_LT(reached, 0.8f);
    (Menu().*GetParam().toggle)(); // back, before the opening has finished
    EXPECT_FALSE((Menu().*GetParam().open)());
    // Closing has to take over from the point reached. Starting from either end would jump to 0 or
    // 1, far outside the 0.02 allowed.
    EXPECT_NEAR(PanelState().normalizedTime, reached, 0.02f);
    Frame();
    EXPECT_LT(PanelState().normalizedTime, reached); // running backward, not opening again
    Seconds(0.3f);
    EXPECT_LE(PanelState().normalizedTime, 0);
    EXPECT_NEAR(MenuPlace().x, 0, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Menu, SubScreenTest, ::testing::ValuesIn(kSubScreens),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuTest, GoToShopRequestOpensTheShopOnceOnTheNextMenu) {
    // The flag is static and outlives the scene, so the menu has to clear it when it acts on it;
    // otherwise the second Open() would show the shop again.
    RecommendState::goPlayerShop = true;
    Open();
    Frame();
    EXPECT_TRUE(Menu().playerShopOpen());
    EXPECT_FALSE(RecommendState::goPlayerShop);
    Open(); // a later visit opens on the plain menu
    Frame(3);
    EXPECT_FALSE(Menu().playerShopOpen());
}

TEST_F(MenuTest, StartWithNothingUnlockedPlaysLevelZero) {
    Open();
    Prefs().SetInt("UnlockLevel0", 0); // as if level select had never started
    Prefs().SetInt("SelectLevel", 3);
    Get<MainMenuUI>("MenuUI/MainMenuUI").StartTaskMode();
    // Checked before a frame runs: the call itself replaces the selected 3 with 0, so TaskMode
    // finds 0 when it loads.
    EXPECT_EQ(Pref("SelectLevel"), 0);
    Seconds(1);
    EXPECT_EQ(SceneManager::Active().name(), "TaskMode");
}

TEST_F(MenuTest, AnUnknownSceneGivesTheMenuBack) {
    Open();
    Menu().StartGame("NoSuchScene");
    // No frame runs before these checks, so the menu's panels must be back by the time StartGame
    // returns.
    EXPECT_FALSE(Shown("MenuUI/LoadSceneUI"));
    EXPECT_TRUE(Shown("MenuUI/MainMenuUI"));
    EXPECT_TRUE(Shown("MenuUI/SelectLevelUI"));
    Seconds(1);
    EXPECT_EQ(SceneManager::Active().name(), "MainMenu");
    Click("MenuUI/MainMenuUI/BattleModeButton"); // and it still works
    Seconds(1);
    EXPECT_EQ(SceneManager::Active().name(), "BattleMode");
}

TEST_F(MenuTest, MusicSwitchedOnInASilentMenuStartsItsTune) {
    Prefs().SetInt("Music", 0);
    Open();
    AudioSource& music = Get<AudioSource>("MainMenu");
    EXPECT_FALSE(music.isPlaying());
    EXPECT_EQ(Get<Image>("MenuUI/MainMenuUI/MusicButton").sprite->name, "ui/switchOff");
    Click("MenuUI/MainMenuUI/MusicButton");
    EXPECT_TRUE(music.isPlaying());
    // Asserted rather than expected, because the next line reads through the clip.
    ASSERT_TRUE(music.clip);
    EXPECT_EQ(music.clip->name, "BGM");
    EXPECT_EQ(Get<Image>("MenuUI/MainMenuUI/MusicButton").sprite->name, "ui/switchOn");
    Click("MenuUI/MainMenuUI/MusicButton");
    EXPECT_FALSE(music.isPlaying());
    Click("MenuUI/MainMenuUI/MusicButton"); // paused, not restarted
    EXPECT_TRUE(music.isPlaying());
}

TEST_F(MenuTest, SwitchesAreSavedOnEachToggle) {
    std::string path =
        (std::filesystem::temp_directory_path() / ("nb-menu-switches-" + std::to_string(::getpid()) + ".db"))
            .string();
    std::filesystem::remove(path);
    // The store is opened on the file before the menu, so both presses below write to it.
    Prefs().Open(path);
    Prefs().SetInt("Sound", 7); // not 1: counts as off
    Open();
    EXPECT_EQ(Get<Image>("MenuUI/MainMenuUI/SoundButton").sprite->name, "ui/switchOff");
    Click("MenuUI/MainMenuUI/SoundButton");
    Click("MenuUI/MainMenuUI/MusicButton");
    // 7 counted as off, so one press turns the sound on and stores 1, not 0.
    EXPECT_EQ(AudioManager::instance->sound, 1);
    // Another store on the same file, as after a kill, reads both.
    PreferenceStore after;
    after.Open(path);
    EXPECT_EQ(after.GetInt("Sound", -1), 1);
    // Music had no value set here, and one press left it at 0, so the menu opened with it on. The
    // default of -1 would give away a key that was not saved.
    EXPECT_EQ(after.GetInt("Music", -1), 0);
    after.Close();
    Prefs().Close();
    std::filesystem::remove(path);
}

} // namespace
} // namespace nb::test
