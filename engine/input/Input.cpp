/*
 * Turns SDL events and injected touches into input state that holds still for a frame. HandleEvent
 * and InjectTouch put touches, keys and mouse moves in a queue; BeginFrame, which acts once per
 * Time::frameCount, ages the old state and applies that queue, and the getters read the result. An
 * event that would cut short a press or release waits for a later frame. Stick and axis values
 * skip the queue and take effect at once. Everything lives in the one State that S() returns.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include <SDL.h>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"

namespace nb {
namespace {

// Internal keys after the public ones: the gamepad's A button presses the action button too.
constexpr int kPadA = static_cast<int>(Key::Count);
// One slot more than the public keys, so that kPadA is a valid index into the key arrays of State.
constexpr int kKeySlots = kPadA + 1;

struct QueuedEvent {
    // The finger types must stay first, with FingerCancel last among them: IsFingerEvent tells
    // them apart by comparing order.
    enum Type { FingerDown, FingerMove, FingerUp, FingerCancel, MouseMove, KeyDown, KeyUp } type;
    int id = 0; // finger id or key slot
    glm::vec2 point{0};
};

struct State {
    std::vector<Touch> touches;
    std::vector<QueuedEvent> queue;
    // Starts at a value no frame count from 0 up can equal, so the first BeginFrame does its work.
    int lastFrame = -1;
    int pointerFinger = -1; // the most recent finger put down
    glm::vec2 mouse{0};
    // `held` lasts from press to release, while `down` and `up` are cleared at the next
    // BeginFrame.
    std::array<bool, kKeySlots> held{}, down{}, up{};
    bool actionWasHeld = false, actionNow = false;
    glm::vec2 joystick{0}, pad{0}, script{0};
    glm::vec2 look{0}; // the pad's right stick
    // Queue-time bookkeeping: which small ids SDL's fingers and the mouse hold.
    std::map<SDL_FingerID, int> sdlFingers;
    // While the left button is down the mouse acts as finger 0.
    bool mouseDown = false;
    std::vector<SDL_GameController*> pads;
};

State& S() {
    static State s;
    return s;
}

// The result doubles as the vec2 component to use: 0 is x, 1 is y, and -1 means no such axis.
int AxisIndex(std::string_view name) {
    if (name == "Horizontal") return 0;
    if (name == "Vertical") return 1;
    return -1;
}

int KeySlot(SDL_Scancode code) {
    switch (code) {
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:
        return static_cast<int>(Key::Escape);
    case SDL_SCANCODE_SPACE:
        return static_cast<int>(Key::Space);
    case SDL_SCANCODE_RETURN:
        return static_cast<int>(Key::Return);
    case SDL_SCANCODE_W:
        return static_cast<int>(Key::W);
    case SDL_SCANCODE_A:
        return static_cast<int>(Key::A);
    case SDL_SCANCODE_S:
        return static_cast<int>(Key::S);
    case SDL_SCANCODE_D:
        return static_cast<int>(Key::D);
    case SDL_SCANCODE_UP:
        return static_cast<int>(Key::Up);
    case SDL_SCANCODE_DOWN:
        return static_cast<int>(Key::Down);
    case SDL_SCANCODE_LEFT:
        return static_cast<int>(Key::Left);
    case SDL_SCANCODE_RIGHT:
        return static_cast<int>(Key::Right);
    case SDL_SCANCODE_F11:
        return static_cast<int>(Key::F11);
    default:
        return -1;
    }
}

// Buttons may share a slot: with B and Back both down, the second press changes nothing and the
// first release lets the slot go.
int PadButtonSlot(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return kPadA;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK:
        return static_cast<int>(Key::Escape);
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return static_cast<int>(Key::PadUp);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return static_cast<int>(Key::PadDown);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return static_cast<int>(Key::PadLeft);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return static_cast<int>(Key::PadRight);
    default:
        return -1;
    }
}

// Rescales what lies beyond the dead zone so the output starts from 0 at its edge instead of
// jumping. With a zone of 0.2, an input of 0.6 would give (0.6 - 0.2) / 0.8 = 0.5. The clamp
// matters for -32768, which divides to slightly less than -1.
float DeadZoned(Sint16 raw) {
    float v = std::clamp(raw / 32767.0f, -1.0f, 1.0f);
    float magnitude = std::abs(v);
    if (magnitude < Input::kGamepadDeadZone) return 0;
    return std::copysign((magnitude - Input::kGamepadDeadZone) / (1 - Input::kGamepadDeadZone), v);
}

// Ids are reused from the bottom: with 0 and 2 taken, the next finger gets 1. It looks at
// queue-time holders, not at the touches already applied.
int LowestFreeFinger() {
    std::set<int> used;
    if (S().mouseDown) used.insert(0);
    for (auto& [sdl, id] : S().sdlFingers) used.insert(id);
    int id = 0;
    while (used.count(id)) ++id;
    return id;
}

// Window points to drawable pixels, flipped so the origin is bottom left.
glm::vec2 MousePixels(Uint32 windowId, int x, int y) {
    // The scale stays 1 when the window is unknown or has no size. A 640x360 window on a 1280x720
    // screen scales by 2, so the point (100, 90) becomes (200, 540).
    float sx = 1, sy = 1;
    if (SDL_Window* window = SDL_GetWindowFromID(windowId)) {
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (w > 0 && h > 0) sx = float(Screen::width) / w, sy = float(Screen::height) / h;
    }
    return {x * sx, Screen::height - y * sy};
}

// SDL gives finger positions as fractions of the window with y down: (0.25, 0.25) on a 1280x720
// screen becomes (320, 540).
glm::vec2 FingerPixels(float x, float y) {
    return {x * Screen::width, (1 - y) * Screen::height};
}

// The pointer is good only until `touches` next gains or loses an element.
Touch* Find(int finger) {
    for (Touch& t : S().touches)
        if (t.fingerId == finger) return &t;
    return nullptr;
}

// Applies one event; false when it must wait for the next frame so each phase lasts a frame.
bool Apply(const QueuedEvent& e) {
    State& s = S();
    switch (e.type) {
    case QueuedEvent::FingerDown: {
        if (Find(e.id)) return false; // its previous touch is still ending
        s.touches.push_back(Touch{e.id, TouchPhase::Began, e.point, glm::vec2(0)});
        s.pointerFinger = e.id;
        return true;
    }
    case QueuedEvent::FingerMove: {
        Touch* t = Find(e.id);
        // True means used up, not that anything changed: a move for a finger that is gone or
        // ending is dropped, as waiting would not help it.
        if (!t || t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) return true;
        // Several moves in one frame add up: from x 10 to 14 to 20 leaves a delta of 10, measured
        // from the frame's start.
        t->deltaPosition += e.point - t->position;
        t->position = e.point;
        // A touch that began this frame keeps Began, or a quick move would hide its start from the
        // game.
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        return true;
    }
    case QueuedEvent::FingerUp:
    case QueuedEvent::FingerCancel: {
        Touch* t = Find(e.id);
        if (!t) return true;
        // A finger put down and lifted within one frame shows Began now; the lift waits for the
        // next frame.
        if (t->phase == TouchPhase::Began) return false;
        t->deltaPosition += e.point - t->position;
        t->position = e.point;
        t->phase = e.type == QueuedEvent::FingerUp ? TouchPhase::Ended : TouchPhase::Canceled;
        return true;
    }
    case QueuedEvent::MouseMove:
        s.mouse = e.point;
        return true;
    case QueuedEvent::KeyDown:
        if (s.held[e.id]) return true;
        // Released in this same frame: the new press waits, so `up` and `down` are not both set
        // for one slot.
        if (s.up[e.id]) return false;
        s.held[e.id] = s.down[e.id] = true;
        return true;
    case QueuedEvent::KeyUp:
        if (!s.held[e.id]) return true;
        // For a tap within one frame, `down` shows in this frame and `up` in the next.
        if (s.down[e.id]) return false;
        s.held[e.id] = false;
        s.up[e.id] = true;
        return true;
    }
    return true;
}

bool IsFingerEvent(const QueuedEvent& e) {
    return e.type <= QueuedEvent::FingerCancel;
}

void Queue(QueuedEvent e) {
    S().queue.push_back(e);
}

// Works through the queue, so presses still waiting there are also ended, in order. A KeyUp goes
// to every slot because Apply drops those for keys not held. Clearing sdlFingers makes later SDL
// events for these fingers find no entry and be ignored.
void CancelEverything() {
    State& s = S();
    for (auto& [sdl, id] : s.sdlFingers) Queue({QueuedEvent::FingerCancel, id, glm::vec2(0)});
    s.sdlFingers.clear();
    if (s.mouseDown) Queue({QueuedEvent::FingerCancel, 0, s.mouse});
    s.mouseDown = false;
    for (int k = 0; k < kKeySlots; ++k) Queue({QueuedEvent::KeyUp, k, glm::vec2(0)});
}

} // namespace

int Input::touchCount() {
    return static_cast<int>(S().touches.size());
}
const Touch& Input::GetTouch(int index) {
    if (index < 0 || index >= touchCount())
        throw std::out_of_range("no touch " + std::to_string(index) + " (" + std::to_string(touchCount()) +
                                " fingers down)");
    return S().touches[index];
}
const std::vector<Touch>& Input::touches() {
    return S().touches;
}
const Touch* Input::FindTouch(int fingerId) {
    return Find(fingerId);
}

// Follows the finger put down last, which may be the mouse as finger 0, and falls back to the last
// mouse point when that touch is gone.
glm::vec2 Input::mousePosition() {
    if (const Touch* t = Find(S().pointerFinger)) return t->position;
    return S().mouse;
}

bool Input::GetKey(Key key) {
    return S().held[static_cast<int>(key)];
}
bool Input::GetKeyDown(Key key) {
    return S().down[static_cast<int>(key)];
}
// Consumes the press: later callers in the same frame see no key down, while GetKey still reports
// it held.
bool Input::TakeKeyDown(Key key) {
    bool& down = S().down[static_cast<int>(key)];
    bool was = down;
    down = false;
    return was;
}
bool Input::GetKeyUp(Key key) {
    return S().up[static_cast<int>(key)];
}

bool Input::actionHeld() {
    return S().actionNow;
}
// Compares two states that BeginFrame saved, so pressing pad A while Space is already held is not
// a new press.
bool Input::actionPressedThisFrame() {
    return S().actionNow && !S().actionWasHeld;
}
bool Input::actionReleasedThisFrame() {
    return !S().actionNow && S().actionWasHeld;
}

bool Input::IsAxisName(std::string_view name) {
    return AxisIndex(name) >= 0;
}

// The source with the largest magnitude wins; they are not summed. A joystick at 0.3 against a
// left key at -1 gives -1, and opposite keys cancel to 0. On a tie the earlier source in the list
// is kept. An unknown name reads as 0.
float Input::GetAxis(std::string_view name) {
    int i = AxisIndex(name);
    if (i < 0) return 0;
    const State& s = S();
    auto held = [&](Key k) { return s.held[static_cast<int>(k)]; };
    float keys = i == 0 ? float(held(Key::D) || held(Key::Right)) - float(held(Key::A) || held(Key::Left))
                        : float(held(Key::W) || held(Key::Up)) - float(held(Key::S) || held(Key::Down));
    float best = 0;
    for (float v : {s.joystick[i], keys, s.pad[i], s.script[i]})
        if (std::abs(v) > std::abs(best)) best = v;
    return std::clamp(best, -1.0f, 1.0f);
}

// The value stays until it is set again or Reset runs, so the caller must send 0 on release. It is
// clamped only when GetAxis reads it.
void Input::SetJoystickAxis(std::string_view name, float value) {
    if (int i = AxisIndex(name); i >= 0) S().joystick[i] = value;
}

void Input::SetScriptAxis(std::string_view name, float value) {
    if (int i = AxisIndex(name); i >= 0) S().script[i] = value;
}

// The caller chooses the finger id, which goes into the queue as given. Moved and Stationary both
// become a FingerMove.
void Input::InjectTouch(int fingerId, TouchPhase phase, glm::vec2 screenPoint) {
    QueuedEvent::Type type = phase == TouchPhase::Began      ? QueuedEvent::FingerDown
                             : phase == TouchPhase::Ended    ? QueuedEvent::FingerUp
                             : phase == TouchPhase::Canceled ? QueuedEvent::FingerCancel
                                                             : QueuedEvent::FingerMove;
    Queue({type, fingerId, screenPoint});
}

void Input::HandleEvent(const SDL_Event& e) {
    State& s = S();
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL also reports touches as mouse events marked SDL_TOUCH_MOUSEID; taking those would
        // count a finger twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
        {
            glm::vec2 p = MousePixels(e.button.windowID, e.button.x, e.button.y);
            Queue({QueuedEvent::MouseMove, 0, p});
            bool pressing = e.type == SDL_MOUSEBUTTONDOWN;
            // Drops a release whose press was ignored or already cancelled, as well as a second
            // press.
            if (pressing == s.mouseDown) return;
            // A finger already holds id 0: the mouse waits its turn.
            if (pressing && LowestFreeFinger() != 0) return;
            s.mouseDown = pressing;
            Queue({pressing ? QueuedEvent::FingerDown : QueuedEvent::FingerUp, 0, p});
        }
        return;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) return;
        {
            glm::vec2 p = MousePixels(e.motion.windowID, e.motion.x, e.motion.y);
            Queue({QueuedEvent::MouseMove, 0, p});
            if (s.mouseDown) Queue({QueuedEvent::FingerMove, 0, p});
        }
        return;
    case SDL_FINGERDOWN: {
        int id = LowestFreeFinger();
        s.sdlFingers[e.tfinger.fingerId] = id;
        Queue({QueuedEvent::FingerDown, id, FingerPixels(e.tfinger.x, e.tfinger.y)});
        return;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        auto it = s.sdlFingers.find(e.tfinger.fingerId);
        // A finger unknown here was cancelled earlier, for example on loss of focus, so the rest
        // of its events are dropped.
        if (it == s.sdlFingers.end()) return;
        bool up = e.type == SDL_FINGERUP;
        Queue({up ? QueuedEvent::FingerUp : QueuedEvent::FingerMove, it->second,
               FingerPixels(e.tfinger.x, e.tfinger.y)});
        // The id is free as soon as the lift is queued. A new finger may take it at once, and its
        // FingerDown then waits in Apply until the old touch has been removed.
        if (up) s.sdlFingers.erase(it);
        return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (e.key.repeat) return;
        if (int slot = KeySlot(e.key.keysym.scancode); slot >= 0)
            Queue({e.type == SDL_KEYDOWN ? QueuedEvent::KeyDown : QueuedEvent::KeyUp, slot, glm::vec2(0)});
        return;
    case SDL_CONTROLLERDEVICEADDED: {
        // `which` is a device index here; a pad already open (listed twice at start-up) stays one.
        SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(e.cdevice.which);
        for (SDL_GameController* pad : s.pads)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad)) == id) return;
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) s.pads.push_back(pad);
        return;
    }
    // Here `which` is an instance id, not a device index as in the added event, so it is compared
    // directly.
    case SDL_CONTROLLERDEVICEREMOVED:
        for (auto it = s.pads.begin(); it != s.pads.end(); ++it)
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                SDL_GameControllerClose(*it);
                s.pads.erase(it);
                // A closed pad sends no more axis events, so a stick held at that moment would
                // otherwise stay pushed. The values are shared by all open pads.
                s.pad = s.look = glm::vec2(0);
                break;
            }
        return;
    case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) s.pad.x = DeadZoned(e.caxis.value);
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            s.pad.y = -DeadZoned(e.caxis.value); // SDL's y points down
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTX) s.look.x = DeadZoned(e.caxis.value);
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY) s.look.y = -DeadZoned(e.caxis.value);
        return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (int slot = PadButtonSlot(e.cbutton.button); slot >= 0)
            Queue({e.type == SDL_CONTROLLERBUTTONDOWN ? QueuedEvent::KeyDown : QueuedEvent::KeyUp, slot,
                   glm::vec2(0)});
        return;
    case SDL_WINDOWEVENT:
        // Keys let go while another window has the focus may send no release here and would stay
        // held.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) CancelEverything();
        return;
    case SDL_APP_WILLENTERBACKGROUND:
        CancelEverything();
        return;
    default:
        return;
    }
}

void Input::BeginFrame() {
    State& s = S();
    // Safe to call from several places in a frame: only the first call for a given frameCount does
    // anything.
    if (s.lastFrame == Time::frameCount) return;
    s.lastFrame = Time::frameCount;

    // Ended touches go before the queue is applied, so a waiting FingerDown with the same id can
    // start in this frame.
    std::erase_if(s.touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : s.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = glm::vec2(0);
    }
    s.down.fill(false);
    s.up.fill(false);

    // Once a finger's or key's event waits, its later events wait behind it.
    std::vector<QueuedEvent> queue = std::move(s.queue), waiting;
    s.queue.clear();
    std::set<int> waitingFingers, waitingKeys;
    for (const QueuedEvent& e : queue) {
        // Finger ids and key slots overlap as numbers, so each kind has its own set: a waiting
        // finger 0 must not hold back key slot 0.
        std::set<int>& blocked = IsFingerEvent(e) ? waitingFingers : waitingKeys;
        bool isTracked = e.type != QueuedEvent::MouseMove;
        // The blocked test comes first so Apply does not see events out of turn. For down, up,
        // down of one key in a batch, the first down applies and the up waits. The second down
        // must wait too, or Apply would drop it as already held. The three then show on three
        // successive frames.
        if ((isTracked && blocked.count(e.id)) || !Apply(e)) {
            waiting.push_back(e);
            if (isTracked) blocked.insert(e.id);
        }
    }
    waiting.insert(waiting.end(), s.queue.begin(), s.queue.end());
    s.queue = std::move(waiting);

    // When the pointer finger is gone, the last touch in the list takes over. With no touches the
    // id stays stale and mousePosition uses the mouse.
    if (!Find(s.pointerFinger))
        for (const Touch& t : s.touches) s.pointerFinger = t.fingerId;
    // The old value must be saved before the new one is worked out, since the pressed and released
    // tests compare the two.
    s.actionWasHeld = s.actionNow;
    s.actionNow = s.held[static_cast<int>(Key::Space)] || s.held[kPadA];
}

// This also puts lastFrame back to -1, so BeginFrame runs again even if the frame count has not
// moved.
void Input::Reset() {
    State& s = S();
    // The open pads stay open: a scene test resets input, the subsystem still holds them.
    std::vector<SDL_GameController*> pads = std::move(s.pads);
    s = State{};
    s.pads = std::move(pads);
}

// Only starts the subsystem; the pads themselves are opened in HandleEvent as their added events
// arrive. `error` may be null.
bool Input::OpenGamepads(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        if (error) *error = std::string("no gamepads: ") + SDL_GetError();
        return false;
    }
    return true;
}

void Input::CloseGamepads() {
    State& s = S();
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER)) return;
    // The pads are closed while the subsystem is still running, before it is shut down below.
    for (SDL_GameController* pad : s.pads) SDL_GameControllerClose(pad);
    s.pads.clear();
    s.pad = s.look = glm::vec2(0);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

glm::vec2 Input::gamepadLook() {
    return S().look;
}

int Input::gamepadCount() {
    return static_cast<int>(S().pads.size());
}

} // namespace nb
