/*
 * Plays the game through a virtual SDL controller, from the main menu into a level and its pause
 * screen, and checks that a pad detached and attached again still steers. A button or axis set on
 * the virtual stick reaches the game only when SDL's queue is drained into Input, so the tests set
 * the stick, pump or run frames, and then read Input or the scene. The fixture sets up
 * process-wide state (clock, input, scenes, preferences, ad bridge) before each test and takes it
 * down afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <unistd.h>

#include <SDL.h>

#include "app/GameScenes.h"
#include "engine/ads/AdBridge.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Control.h"
#include "engine/ui/UiSystem.h"
#include "game/player/MobileVisionInput.h"
#include "game/player/PlayerController.h"

namespace nb {
namespace {

// A pad as SDL sees one: a virtual joystick attached through the game-controller subsystem the
// window opens, its events read from SDL's queue as the window's loop reads them.
class GamepadTest : public ::testing::Test {
protected:
    // The process id in the name keeps test processes running at the same time off each other's
    // store.
    std::filesystem::path prefs;
    // Borrowed from SDL, valid only while the pad is open; null tells TearDown there is no pad to
    // detach.
    SDL_Joystick* stick = nullptr;
    int index = -1; // the virtual pad's device index

    void SetUp() override {
        Time::Reset();
        Input::Reset();
        SceneManager::Shutdown();
        prefs = std::filesystem::temp_directory_path() / ("nb_gamepad_" + std::to_string(getpid()) + ".db");
        std::filesystem::remove(prefs);
        PreferenceStore::OpenGlobal(prefs.string());
        InstallAdBridge(std::make_unique<RecordingAdBridge>(AdRewardMode::Deny));
        RegisterGameScenes();
        std::string error;
        // Must come before the attach: SDL takes virtual joysticks only once its joystick
        // subsystem is running.
        ASSERT_TRUE(Input::OpenGamepads(&error)) << error;
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
        ASSERT_GE(index, 0) << SDL_GetError();
        // Handling the arrival event opens the pad; the instance lookup below finds only joysticks
        // already open.
        Pump();
        ASSERT_EQ(Input::gamepadCount(), 1) << "the pad arrives as a device event";
        stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
        ASSERT_NE(stick, nullptr);
    }
    void TearDown() override {
        // Scenes go first, while the store and the ad bridge they may use are still in place.
        SceneManager::Shutdown();
        if (stick) SDL_JoystickDetachVirtual(index);
        Pump();
        Input::CloseGamepads();
        SDL_Quit();
        PreferenceStore::Global().Close();
        InstallAdBridge(nullptr);
        std::filesystem::remove(prefs);
    }

    static void Pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) Input::HandleEvent(e);
    }
    // Events are pumped before the scene runs, so a frame sees the input set just ahead of it. The
    // step is fixed: 60 frames are one second of game time.
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Pump();
            DeliverAdRewards();
            SceneManager::RunFrame(1.0f / 60.0f);
        }
    }
    // SDL compares the button's state at each update, so a press and release with no frame between
    // them would produce no event at all.
    void Tap(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(stick, button, 1);
        Frames(2);
        SDL_JoystickSetVirtualButton(stick, button, 0);
        Frames(2);
    }
    static Control* Focused() {
        UiSystem* ui = EventSystem::Current();
        return ui ? ui->focused() : nullptr;
    }
};

TEST_F(GamepadTest, ThePadWalksTheMenuStartsTheGameFliesTheMosquitoAndLooksAround) {
    SceneManager::LoadSceneNow("MainMenu");
    Frames(2);
    EXPECT_EQ(Focused(), nullptr) << "no ring until the pad is used";
    // A with nothing focused shows the focus on the first button: 开始游戏.
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_NE(Focused(), nullptr);
    EXPECT_EQ(Focused()->object().name, "TaskModeButton");
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(Focused()->object().name, "BattleModeButton");
    Tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
    ASSERT_EQ(Focused()->object().name, "TaskModeButton");
    Tap(SDL_CONTROLLER_BUTTON_A);
    // Waits at most 600 frames, ten simulated seconds, for the scene to change.
    for (int i = 0; i < 600 && SceneManager::Active().name() != "TaskMode"; ++i) Frames(1);
    ASSERT_EQ(SceneManager::Active().name(), "TaskMode");

    // The level's task card covers the action button: A shows the focus on the card instead, the
    // d-pad goes down to its 开始吸血, and A closes it.
    Frames(150);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_NE(Focused(), nullptr);
    for (int i = 0; i < 4 && Focused()->object().name != "CloseButton"; ++i)
        Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    ASSERT_EQ(Focused()->object().name, "CloseButton");
    Tap(SDL_CONTROLLER_BUTTON_A);
    Frames(60);
    ASSERT_TRUE(SceneManager::Active().Find("LevelUI/GamePlayUI")->activeInHierarchy())
        << "the card is put away";
    EXPECT_EQ(Focused(), nullptr) << "with its button gone the ring goes, and A is the action button";

    auto* player = SceneManager::Active().FindComponent<PlayerController>();
    ASSERT_NE(player, nullptr);
    // Drift with the stick centred, measured over as many frames as the push, gives the baseline:
    // a drift of 0.05 would require a flight of more than 0.2.
    glm::vec3 still = player->object().transform().position();
    Frames(60);
    glm::vec3 from = player->object().transform().position();
    // SDL's vertical stick axis is negative upwards, hence -32767 for a Vertical of +1.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32767); // pushed forward
    Frames(60);
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);
    glm::vec3 to = player->object().transform().position();
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 0);
    Frames(2);
    EXPECT_EQ(Input::GetAxis("Vertical"), 0);
    EXPECT_GT(glm::length(to - from), 0.1f) << "a second of full stick flies the mosquito";
    EXPECT_GT(glm::length(to - from), 4 * glm::length(from - still)) << "it hovers without";

    // The right stick turns the view (the drag of a touch screen).
    auto* look = SceneManager::Active().FindComponent<MobileVisionInput>();
    ASSERT_NE(look, nullptr);
    float yaw = look->target->eulerAngles().y;
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_RIGHTX, 32767);
    Frames(30);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_RIGHTX, 0);
    Frames(2);
    // fmod keeps the sign of its dividend, so 720 is added first: from 350 to 20 degrees gives
    // -330 + 720 = 390, which wraps to 30. A turn of 30 the other way would give 330 and fail.
    float turned = std::fmod(look->target->eulerAngles().y - yaw + 720.0f, 360.0f);
    EXPECT_NEAR(turned, 30 * 0.5f * look->xSpeed, 3) << "half a drag step a frame at full push";

    // B pauses.
    Tap(SDL_CONTROLLER_BUTTON_B);
    Frames(30);
    EXPECT_TRUE(SceneManager::Active().Find("LevelUI/GamePauseUI")->activeInHierarchy());
}

TEST_F(GamepadTest, APadUnpluggedAndPluggedBackIsOpenedAgain) {
    SDL_JoystickDetachVirtual(index);
    // Closing the pad ends the old pointer's life, so it is dropped before the removal is handled.
    stick = nullptr;
    Pump();
    EXPECT_EQ(Input::gamepadCount(), 0);
    // The device index may differ this time, and TearDown detaches by it.
    index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
    Pump();
    EXPECT_EQ(Input::gamepadCount(), 1);
    stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(stick, nullptr);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    // Pumping alone is enough here: the axis can be read without running a scene frame.
    Pump();
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1);
}

} // namespace
} // namespace nb
