/*
 * Tests the level's screens through their manager: pausing and resuming, the task panel, the offer
 * after a loss, the sound switches and the ways out of the level. Most of it is about timing,
 * since the manager acts at once on some things and waits for an animation to play through before
 * others. The tests therefore check right after a call, and again after enough frames for the
 * animation to end. The time scale, the preference store and the shop request are global, so tests
 * that change them set them first and put them back or close them where the next one could notice.
 */
#include <cstdio>
#include <filesystem>

#include "engine/core/Application.h"
#include "engine/ui/Control.h"
#include "game/frontend/RecommendState.h"
#include "game/levelflow/GameLoseUI.h"
#include "game/levelflow/GameManager.h"
#include "game/levelflow/GamePauseUI.h"
#include "tests/game/levelflow/ScreensFixture.h"

using namespace nb;
using namespace nb::test;

namespace {

// Frames until the time scale reads 0, at most `limit`.
int FramesUntilStopped(int limit) {
    // Counts from 1, so a result of 1 means the first frame stopped time. A scale that never
    // reaches 0 gives -1, which fails the callers' checks for a positive count.
    for (int i = 1; i <= limit; ++i) {
        SceneManager::RunFrame(1.0f / 60);
        if (Time::timeScale == 0) return i;
    }
    return -1;
}

TEST_F(ScreensTest, PauseStopsTimeOnlyAfterItsAnimationHasPlayedThrough) {
    Build();
    Frame();
    manager->GamePause();
    EXPECT_TRUE(pause->activeSelf());
    EXPECT_FALSE(hud->activeSelf());
    // 0.5 s at 60 frames a second: past 1 after frame 31, time stops in the frame after.
    int frames = FramesUntilStopped(60);
    // The opening lasts 0.5 s, or 30 frames. The range leaves room for rounding in the summed
    // frame times and for the frame in which the routine notices the end.
    EXPECT_GE(frames, 31);
    EXPECT_LE(frames, 33);
    EXPECT_GT(StateOf(pause).normalizedTime, 1);

    manager->GamePlay();
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_FALSE(pause->activeSelf());
    EXPECT_TRUE(hud->activeSelf());
}

TEST_F(ScreensTest, LosingTheFocusPausesAsEscDoesButNotOverAnotherScreen) {
    Build();
    Frame();
    Application::focusLost().Emit();
    EXPECT_TRUE(pause->activeSelf());
    EXPECT_FALSE(hud->activeSelf());
    // Only checks that time does stop; the exact frame is covered by the test above.
    EXPECT_GT(FramesUntilStopped(60), 0);
    // Already paused: the screen stays where it is rather than playing its opening again.
    float shown = StateOf(pause).normalizedTime;
    Application::focusLost().Emit();
    // No frame runs between the two readings, so they must be equal. A restarted opening would
    // read 0 here.
    EXPECT_EQ(StateOf(pause).normalizedTime, shown);
    manager->GamePlay();

    // With the play screen away (an end screen over it), nothing opens the pause screen.
    hud->SetActive(false);
    Application::focusLost().Emit();
    EXPECT_FALSE(pause->activeSelf());
}

TEST_F(ScreensTest, PauseClosedEarlyResumesAndTheWaitingRoutineActsOnlyAfterTheNextOpening) {
    Build();
    Frame();
    manager->GamePause();
    // Ten frames are too few for the opening to finish, so the routine that stops time is still
    // waiting when the screen is closed.
    Frame(10);
    manager->GamePlay();
    EXPECT_EQ(Time::timeScale, 1);
    // The hidden screen's animation does not run on, so the left-over routine keeps waiting.
    Frame(120);
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_FALSE(pause->activeSelf());

    // Reopened, the animation starts over; both routines see it play through.
    manager->GamePause();
    Frame(20);
    // Time still runs after twenty frames, so the routine left from the first opening has not
    // taken that opening's ten frames as part of this one.
    EXPECT_EQ(Time::timeScale, 1);
    int frames = FramesUntilStopped(60);
    EXPECT_GT(frames, 0);
    manager->GamePlay();
    // A routine still waiting after the resume would set the scale back to 0 within these frames.
    Frame(5);
    EXPECT_EQ(Time::timeScale, 1) << "every waiting routine has ended";
}

TEST_F(ScreensTest, TaskPanelRunsInAndOutWithTheHudHiddenAndShown) {
    Build();
    Frame();
    Animator* anim = task->GetComponent<Animator>();

    manager->ShowTaskUI(); // in, from the start
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_EQ(anim->speed, 1);
    Frame(10);
    manager->ShowTaskUI(); // still running in: starts over instead of going out
    EXPECT_FALSE(hud->activeSelf());
    // A press while the panel is still running in plays the same state again from 0. Only a press
    // after the time has passed 1 sends it out.
    EXPECT_TRUE(StateOf(task).IsName("UIShowTaskUI"));
    EXPECT_FLOAT_EQ(StateOf(task).normalizedTime, 0);

    Frame(40); // fully in
    EXPECT_GT(StateOf(task).normalizedTime, 1);
    manager->ShowTaskUI(); // out, backward from the end
    // The play screen returns as soon as the panel starts to leave, not once it is gone.
    EXPECT_TRUE(hud->activeSelf());
    EXPECT_EQ(anim->speed, -1);
    Frame(40);
    // Running backward from the end, the time goes below 0. The next press takes that as fully out
    // and plays the panel in again, from exactly 0.
    EXPECT_LT(StateOf(task).normalizedTime, 0);

    manager->ShowTaskUI(); // out again: in
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_EQ(anim->speed, 1);
    EXPECT_FLOAT_EQ(StateOf(task).normalizedTime, 0);
}

TEST_F(ScreensTest, RepeatedLossesOfferTheRecommendationOnce) {
    Build([](Scene&) {});
    lose->AddComponent<GameLoseUI>();
    Frame();
    manager->GameLose();
    // The second loss comes before any frame has run, while the first is still waiting for the
    // opening to play through.
    manager->GameLose();
    EXPECT_TRUE(lose->activeSelf());
    EXPECT_FALSE(hud->activeSelf());
    EXPECT_FALSE(recommend->activeSelf()) << "not before the opening has played through";
    Frame(40);
    EXPECT_TRUE(recommend->activeSelf());

    manager->Recommend(); // its back button
    EXPECT_FALSE(recommend->activeSelf());
    // Five more losses with twenty frames each leave 100 frames in which a second offer could
    // appear.
    for (int i = 0; i < 5; ++i) {
        manager->GameLose();
        Frame(20);
    }
    EXPECT_FALSE(recommend->activeSelf());
    EXPECT_TRUE(lose->activeSelf());
}

// One press of one switch. Only a stored 1 counts as on, so 1 goes to 0, while 0 and odd values
// such as 7 go to 1.
struct SwitchCase {
    const char* name;
    bool music;   // the music toggle, else the sound toggle
    int stored;   // the switch as the store held it when the level woke
    int expected; // after one press
};

class SwitchTest : public ScreensTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTest, TogglesStoreAndSaveTheSwitchAndShowItsPicture) {
    const SwitchCase& c = GetParam();
    // The case name is part of the file name, so cases running side by side do not share a store.
    std::string path =
        (std::filesystem::temp_directory_path() / ("nb_switch_" + std::string(c.name) + ".db")).string();
    std::filesystem::remove(path);
    const char* key = c.music ? "Music" : "Sound";
    PreferenceStore::Global().Open(path);
    PreferenceStore::Global().SetInt(key, c.stored);
    auto off = std::make_shared<Sprite>(), on = std::make_shared<Sprite>();
    off->name = "off", on->name = "on";
    // Filled in by the callback that Build runs, since the button can only be made once the scene
    // exists.
    Button* button = nullptr;
    Build([&](Scene& scene) {
        GamePauseUI& screen = pause->AddComponent<GamePauseUI>();
        button = &scene.CreateObject("Toggle", &pause->transform()).AddComponent<Button>();
        button->object().AddComponent<Image>();
        (c.music ? screen.musicClickButton : screen.soundClickButton) = button;
        (c.music ? screen.musicImg : screen.soundImg) = {off, on};
    });
    pause->SetActive(true);
    Frame();
    AudioSource& source = *manager->audioSource;
    // With the clip taken away, the check on the source further down rests on its paused flag and
    // not on a tune playing.
    source.clip = nullptr;
    c.music ? manager->Music() : manager->Sound();

    EXPECT_EQ(c.music ? AudioManager::instance->music : AudioManager::instance->sound, c.expected);
    // The default of -5 matches neither expected value, so a missing key fails instead of passing
    // as off.
    EXPECT_EQ(PreferenceStore::Global().GetInt(key, -5), c.expected);
    EXPECT_EQ(button->GetComponent<Image>()->sprite, c.expected == 1 ? on : off);
    if (c.music) {
        EXPECT_EQ(source.isPaused(), c.expected == 0);
    }

    // A second store opened while the first is still open sees only what has reached the file, so
    // the toggle itself must have saved.
    PreferenceStore saved;
    saved.Open(path);
    EXPECT_EQ(saved.GetInt(key, -5), c.expected) << "the toggle saves, so a killed app keeps it";
    PreferenceStore::Global().Close();
    std::filesystem::remove(path);
}

INSTANTIATE_TEST_SUITE_P(Switches, SwitchTest,
                         ::testing::Values(SwitchCase{"MusicOnToOff", true, 1, 0},
                                           SwitchCase{"MusicOffToOn", true, 0, 1},
                                           SwitchCase{"MusicOddValueCountsAsOff", true, 7, 1},
                                           SwitchCase{"SoundOnToOff", false, 1, 0},
                                           SwitchCase{"SoundOffToOn", false, 0, 1},
                                           SwitchCase{"SoundOddValueCountsAsOff", false, 7, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// One way out of the level, with the scene it must end in and whether the menu is asked to open
// the shop. The call is a plain function pointer, so the lambdas in the table cannot capture
// anything.
struct LeaveCase {
    const char* name;
    void (*leave)(GamePlayUIManager&);
    GameMode mode;
    const char* scene;
    bool toShop;
};

class LeaveTest : public ScreensTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeaveTest, LeavingResetsTimeAndLoadsThroughTheLoadingPanel) {
    const LeaveCase& c = GetParam();
    // Cleared before and after each case, because the flag survives scene changes and would carry
    // over into the next test.
    RecommendState::goPlayerShop = false;
    Build([&](Scene& scene) {
        GameManager& game = scene.CreateObject("Game").AddComponent<GameManager>();
        // The mode picks the scene a restart loads: Task gives TaskMode and Battle gives
        // BattleMode.
        game.gameMode = c.mode;
        game.level = 0;
    });
    Frame();
    Time::timeScale = 0; // left from the pause screen
    c.leave(*manager);
    EXPECT_EQ(Time::timeScale, 1);
    EXPECT_TRUE(loading->activeSelf());
    EXPECT_EQ(RecommendState::goPlayerShop, c.toShop);
    // Loading takes a number of frames that is not fixed, so this waits until the level is no
    // longer the active scene, for 60 frames at most. If it never leaves, the next check fails
    // with the name Level.
    for (int i = 0; i < 60 && SceneManager::Active().name() == "Level"; ++i) Frame();
    EXPECT_EQ(SceneManager::Active().name(), c.scene);
    RecommendState::goPlayerShop = false;
}

INSTANTIATE_TEST_SUITE_P(
    Leaving, LeaveTest,
    ::testing::Values(
        LeaveCase{"RestartTask", [](GamePlayUIManager& m) { m.RestartGame(); }, GameMode::Task, "TaskMode",
                  false},
        LeaveCase{"RestartBattle", [](GamePlayUIManager& m) { m.RestartGame(); }, GameMode::Battle,
                  "BattleMode", false},
        LeaveCase{"NextTask", [](GamePlayUIManager& m) { m.NextLevel(); }, GameMode::Task, "TaskMode", false},
        LeaveCase{"MainMenu", [](GamePlayUIManager& m) { m.MainMenu(); }, GameMode::Task, "MainMenu", false},
        LeaveCase{"GoPlayerShop", [](GamePlayUIManager& m) { m.GoPlayerShop(); }, GameMode::Task, "MainMenu",
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
