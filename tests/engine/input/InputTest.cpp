/*
 * Feeds hand-made SDL events into the input layer and checks what a game would read. Events go in
 * through HandleEvent, then Frame() opens the next frame, and after that the touch phases and key
 * presses of that frame are read. Input, time and screen size are global state, so the fixture
 * sets them before each test.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

using namespace nb;

namespace {

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Input::Reset();
        // Round sizes make SDL's fractions easy to follow: 0.25 across is pixel 250, and 0.2 down
        // is 100 from the top.
        Screen::width = 1000;
        Screen::height = 500;
    }
    void TearDown() override {
        Input::Reset();
        Screen::width = 1280;
        Screen::height = 720;
    }
    void Frame() {
        // Raised first, so that BeginFrame already works under the new frame's number.
        ++Time::frameCount;
        Input::BeginFrame();
    }
    // Takes positions as SDL reports touches: fractions of the window from 0 to 1, measured from
    // the top left.
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        Input::HandleEvent(e);
    }
    static void Key(Uint32 type, SDL_Scancode code, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat;
        Input::HandleEvent(e);
    }
    static void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, and motion and button events lay out their fields differently, so
        // only the member that belongs to the type may be filled.
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.which = which;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = x;
            e.button.y = y;
        }
        Input::HandleEvent(e);
    }
};

TEST_F(InputTest, FingerPhasesIdsAndPixels) {
    Finger(SDL_FINGERDOWN, 7001, 0.25f, 0.2f);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // 0.25 * 1000 = 250 across, and (1 - 0.2) * 500 = 400 up.
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(250, 400)); // y flipped: origin bottom left

    Finger(SDL_FINGERDOWN, 42, 0.5f, 0.5f); // a second finger takes the lowest free id
    Finger(SDL_FINGERMOTION, 7001, 0.3f, 0.2f);
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(50, 0));
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    // Latest means the last to go down, not the last to move: finger 7001 moved after this one was
    // pressed, yet the pointer stays here.
    EXPECT_EQ(Input::mousePosition(), glm::vec2(500, 250)) << "the pointer follows the latest finger";

    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);

    Finger(SDL_FINGERUP, 7001, 0.3f, 0.2f);
    Frame();
    // A lifted finger is still reported for one frame as Ended and is gone in the next. FindTouch
    // searches by finger id, whereas GetTouch takes a position in the list.
    EXPECT_EQ(Input::FindTouch(0)->phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::FindTouch(0), nullptr);
    // A bad index throws, while an unknown id above just gives null.
    EXPECT_THROW(Input::GetTouch(3), std::out_of_range);

    Finger(SDL_FINGERDOWN, 99, 0.1f, 0.1f); // id 0 is free again
    Frame();
    EXPECT_NE(Input::FindTouch(0), nullptr);
}

TEST_F(InputTest, TapWithinOneFrameStillShowsEveryPhase) {
    Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
    Finger(SDL_FINGERUP, 5, 0.5f, 0.5f);
    Finger(SDL_FINGERDOWN, 6, 0.7f, 0.5f); // the same small id, reused at once
    // All three events arrived before this frame, but a touch shows one phase per frame. The lift
    // waits for the second frame, and the new finger, which needs the same id, for the third.
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position.x, 500);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position.x, 700);
}

TEST_F(InputTest, MouseIsFingerZeroAndTouchMiceAreIgnored) {
    Mouse(SDL_MOUSEMOTION, 100, 100); // no window: points are pixels
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::mousePosition(), glm::vec2(100, 400));

    Mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_TOUCH_MOUSEID);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0) << "SDL's mouse made from a touch is not a second finger";

    Mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    Mouse(SDL_MOUSEMOTION, 120, 100);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    // A move in the same frame as the press is merged into it: the phase stays Began, but the
    // position is already the later one.
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(120, 400));
    Mouse(SDL_MOUSEBUTTONUP, 120, 100);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
}

TEST_F(InputTest, KeysAndAxes) {
    Key(SDL_KEYDOWN, SDL_SCANCODE_W);
    Key(SDL_KEYDOWN, SDL_SCANCODE_LEFT);
    Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    Frame();
    EXPECT_EQ(Input::GetAxis("Vertical"), 1);
    EXPECT_EQ(Input::GetAxis("Horizontal"), -1);
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    // Taking uses the press up, unlike GetKeyDown, which only looks. The second taker gets nothing
    // although the key is still down.
    EXPECT_TRUE(Input::TakeKeyDown(Key::Escape)); // one press reaches one taker
    EXPECT_FALSE(Input::TakeKeyDown(Key::Escape));
    Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, true); // auto-repeat is not a new press
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKey(Key::Escape));

    Key(SDL_KEYDOWN, SDL_SCANCODE_S); // W and S together cancel
    Key(SDL_KEYUP, SDL_SCANCODE_LEFT);
    Frame();
    EXPECT_EQ(Input::GetAxis("Vertical"), 0);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0);

    // The largest magnitude wins among keys, joystick, gamepad and script.
    Input::SetJoystickAxis("Horizontal", 0.4f);
    Input::SetScriptAxis("Horizontal", -0.6f);
    // The sign is kept: -0.6 beats 0.4 because its magnitude is larger.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.6f);
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERAXISMOTION;
    pad.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    pad.caxis.value = 32767;
    // No Frame() is needed here: stick values count as soon as the event is handled.
    Input::HandleEvent(pad);
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), 1);
    pad.caxis.value = 5000; // inside the dead zone
    Input::HandleEvent(pad);
    // 5000 of 32767 is about 0.15 and is read as zero, so the script's -0.6 is the largest again.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.6f);
    pad.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
    // SDL's vertical stick axis grows downward, so full up is negative here and has to come out as
    // +1.
    pad.caxis.value = -32767; // stick pushed up
    Input::HandleEvent(pad);
    Key(SDL_KEYUP, SDL_SCANCODE_W);
    Key(SDL_KEYUP, SDL_SCANCODE_S);
    Frame();
    EXPECT_FLOAT_EQ(Input::GetAxis("Vertical"), 1);
    EXPECT_EQ(Input::GetAxis("Sideways"), 0);
}

TEST_F(InputTest, SpaceAndPadAHoldTheActionButton) {
    Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    Frame();
    EXPECT_TRUE(Input::actionPressedThisFrame());
    Frame();
    EXPECT_TRUE(Input::actionHeld());
    EXPECT_FALSE(Input::actionPressedThisFrame());
    SDL_Event a{};
    a.type = SDL_CONTROLLERBUTTONDOWN;
    a.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    Input::HandleEvent(a);
    // The pad's button goes down before the space key comes up, so there is no moment without a
    // holder. The release is reported only when the last of the two lets go.
    Key(SDL_KEYUP, SDL_SCANCODE_SPACE);
    Frame();
    EXPECT_TRUE(Input::actionHeld()) << "the pad's A still holds it";
    a.type = SDL_CONTROLLERBUTTONUP;
    Input::HandleEvent(a);
    Frame();
    EXPECT_TRUE(Input::actionReleasedThisFrame());

    // A tap shorter than a frame is a press in one frame and a release in the next.
    Key(SDL_KEYDOWN, SDL_SCANCODE_SPACE);
    Key(SDL_KEYUP, SDL_SCANCODE_SPACE);
    Frame();
    EXPECT_TRUE(Input::actionPressedThisFrame());
    Frame();
    EXPECT_TRUE(Input::actionReleasedThisFrame());
}

TEST_F(InputTest, LosingFocusLetsGoOfEverything) {
    Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    Key(SDL_KEYDOWN, SDL_SCANCODE_D);
    Frame();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    Input::HandleEvent(e);
    Frame();
    // No finger-up or key-up event ever arrives. The touch ends as Canceled, not Ended, so a game
    // can tell it from a real lift, and the D key no longer counts.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0);
}

} // namespace
