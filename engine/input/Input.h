#pragma once
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

union SDL_Event;

namespace nb {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    glm::vec2 position{0};      // screen pixels, origin bottom left
    glm::vec2 deltaPosition{0}; // since the last frame
};

// Keys the game reads. Escape is also the Android back key and the gamepad's B / Back; the Pad
// keys are the gamepad's d-pad, which moves the menus' focus.
enum class Key {
    Escape,
    Space,
    Return,
    W,
    A,
    S,
    D,
    Up,
    Down,
    Left,
    Right,
    F11,
    PadUp,
    PadDown,
    PadLeft,
    PadRight,
    Count
};

// Touches, pointer, keyboard, gamepad and named axes, as the game reads them each frame.
//
// The window loop passes every SDL event to HandleEvent; events are queued and take effect at the
// next BeginFrame, so a phase (Began, Ended, a key going down) is seen for exactly one whole frame.
// BeginFrame runs once per frame (it is keyed on Time::frameCount): the UI system calls it first
// thing in its BeforeFrame, and a loop without a UI system may call it too.
class Input {
public:
    // ---- touches and pointer ----
    static int touchCount();
    static const Touch& GetTouch(int index);
    static const std::vector<Touch>& touches();
    // Finds the touch of a finger; null if that finger is not down.
    static const Touch* FindTouch(int fingerId);
    // The pointer: the mouse, or the most recent finger put down that is still touching.
    static glm::vec2 mousePosition();

    // ---- keys ----
    static bool GetKey(Key key);     // held
    static bool GetKeyDown(Key key); // went down this frame
    // Went down this frame and nobody took it yet: one press reaches one taker (the back key
    // closing a screen must not also reopen the one under it).
    static bool TakeKeyDown(Key key);
    static bool GetKeyUp(Key key); // went up this frame

    // ---- the on-screen action button (Space, gamepad A) ----
    static bool actionHeld();
    static bool actionPressedThisFrame();
    static bool actionReleasedThisFrame();

    // ---- named axes: "Horizontal", "Vertical" in [-1, 1] ----
    // The largest magnitude of the joystick, the keys, the gamepad's left stick and the script wins.
    static float GetAxis(std::string_view name);
    static bool IsAxisName(std::string_view name);
    // The on-screen joystick writes its axes here.
    static void SetJoystickAxis(std::string_view name, float value);

    // ---- gamepads ----
    // Starts SDL's game-controller subsystem: its built-in mapping database, with the mappings in
    // SDL_GAMECONTROLLERCONFIG (or the file SDL_GAMECONTROLLERCONFIG_FILE names) on top. Pads
    // present now and plugged in later arrive as events through HandleEvent. False and `error`
    // set when SDL cannot start it; the game then goes on without pads.
    static bool OpenGamepads(std::string* error = nullptr);
    // Closes the open pads and the subsystem (before the window's SDL goes).
    static void CloseGamepads();
    static int gamepadCount();
    // The right stick, dead-zoned, x to the right and y up, each in [-1, 1]: where the player looks.
    static glm::vec2 gamepadLook();

    // ---- driven by the platform and by scripts ----
    static void HandleEvent(const SDL_Event& event);
    static void BeginFrame();
    // Queues a finger event for the next frame, like a real touch screen would.
    static void InjectTouch(int fingerId, TouchPhase phase, glm::vec2 screenPoint);
    // Holds a named axis at a value until set again (0 releases it).
    static void SetScriptAxis(std::string_view name, float value);
    // Clears every touch, key, axis and queued event (scene tests, app start).
    static void Reset();

    static constexpr float kGamepadDeadZone = 0.2f;
};

} // namespace nb
