/*
 * Feeds a seeded stream of made-up touches and key events to the running game, one step before
 * each frame, and reports memory and place as it goes. A step first ages the gestures in progress,
 * moving or ending each, then gives the frame to a dive under way, may start a dive, or may begin
 * a new gesture. The choices draw on one generator, so adding or reordering a draw changes what a
 * given seed plays from there on. RunMonkey wraps this in a loop that loads the scene, steps the
 * monkey, runs the frame and tallies the places visited.
 */
#include "app/Monkey.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>

#include <SDL.h>
#include <nlohmann/json.hpp>

#include "app/GameScenes.h"
#include "app/Options.h"
#include "engine/ads/AdBridge.h"
#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/WindowedRun.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Control.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScriptControl.h"
#include "engine/ui/UiSystem.h"
#include "game/levelflow/GameManager.h"
#include "game/shared/HumanSkin.h"

namespace nb {

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
constexpr int kFramesPerMinute = 3600;
constexpr int kFirstFinger = 10; // clear of a real mouse or finger, and of the autopilot's
// One more than kMostAtOnce, so whenever Step allows a new gesture, at least one of the ids 10 to
// 13 is free.
constexpr int kFingers = 4;
constexpr int kMostAtOnce = 3;
// Each look at the monkey's place is credited with this many frames, so a screen that comes and
// goes between two looks is not counted.
constexpr int kWhereEvery = 30;

// The flying keys of a keyboard: W A S D and the arrows.
constexpr SDL_Scancode kFlyingKeys[] = {SDL_SCANCODE_W,    SDL_SCANCODE_A,    SDL_SCANCODE_S,
                                        SDL_SCANCODE_D,    SDL_SCANCODE_UP,   SDL_SCANCODE_DOWN,
                                        SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT};

// Hands the event straight to the input layer without SDL's queue, so the key has changed before
// the next frame runs. Only the scancode is filled in; the key symbol stays 0.
void SendKey(int scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    Input::HandleEvent(e);
}

glm::vec2 ScreenSize() {
    return {float(Screen::width), float(Screen::height)};
}

// The last point on the screen is one less than its size: at 1600x900, (1700, -5) becomes (1599,
// 0).
glm::vec2 Clamped(glm::vec2 p) {
    return glm::clamp(p, glm::vec2(0), ScreenSize() - 1.0f);
}

// The second number in statm is the resident size in pages: 1000 pages of 4096 bytes give 4000. If
// the file cannot be read the result is 0, which in a report means unknown.
long ResidentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

Monkey::Monkey(uint32_t seed) : random_(seed) {}

// Sends the matching release for whatever is still pressed: the dive's space key first, then each
// gesture's key or finger.
Monkey::~Monkey() {
    EndDive();
    for (Gesture& g : gestures_) End(g);
}

int Monkey::Frames(int min, int max) {
    return UniformInt(random_, min, max);
}

float Monkey::Uniform(float min, float max) {
    return UniformFloat(random_, min, max);
}

bool Monkey::Chance(float p) {
    return Uniform(0, 1) < p;
}

// Returns the lowest id that no gesture holds, or -1 if all are taken. Key gestures keep finger at
// -1 and so take none.
int Monkey::FreeFinger() const {
    for (int f = kFirstFinger; f < kFirstFinger + kFingers; ++f)
        if (std::none_of(gestures_.begin(), gestures_.end(), [f](const Gesture& g) { return g.finger == f; }))
            return f;
    return -1;
}

// A finger on one of the controls on show that a finger there would reach, at a random point of it:
// mostly a quick tap, now and then a long hold (drawing blood takes the action button held).
bool Monkey::TapControl(Gesture& g) {
    Scene& scene = SceneManager::Active();
    auto* ui = scene.FindSystem<UiSystem>();
    if (!ui) return false;
    // The rectangles must be up to date before a point is picked inside them and tested.
    ui->Layout();
    std::vector<std::pair<Control*, glm::vec2>> reachable;
    for (Control* c : scene.FindComponents<Control>()) {
        if (!c->isActiveAndEnabled() || !c->interactable || dynamic_cast<Joystick*>(c)) continue;
        auto* rect = c->object().GetComponent<RectTransform>();
        if (!rect) continue;
        ScreenRect r = rect->screenRect();
        // Keeps 15% away from each edge: a control 100 wide starting at x = 200 is touched between
        // 215 and 285. The point is drawn even for controls the next test rejects, so the number
        // of controls on show affects the random sequence.
        glm::vec2 p = r.min + r.size * glm::vec2(Uniform(0.15f, 0.85f), Uniform(0.15f, 0.85f));
        if (ui->ControlAt(p) == c) reachable.emplace_back(c, p);
    }
    if (reachable.empty()) return false;
    auto& [control, point] = reachable[Frames(0, int(reachable.size()) - 1)];
    g.kind = Gesture::Kind::Tap;
    g.at = point;
    g.velocity = glm::vec2(0);
    // Four in five last 1 to 8 frames; the others last 30 to 300, which is 0.5 to 5 seconds.
    g.framesLeft = Chance(0.8f) ? Frames(1, 8) : Frames(30, 300);
    return true;
}

// A finger on the stick's base, pushed about within it.
bool Monkey::WorkStick(Gesture& g) {
    std::vector<Joystick*> sticks;
    for (Joystick* j : SceneManager::Active().FindComponents<Joystick>())
        if (j->isActiveAndEnabled() && j->interactable && j->object().GetComponent<RectTransform>())
            sticks.push_back(j);
    if (sticks.empty()) return false;
    ScreenRect r =
        sticks[Frames(0, int(sticks.size()) - 1)]->object().GetComponent<RectTransform>()->screenRect();
    g.kind = Gesture::Kind::Stick;
    g.centre = r.center();
    // Reaches past the rim on purpose of the numbers: a 200x200 base has its edge 100 from the
    // centre, and the finger may go 140.
    g.radius = std::min(r.size.x, r.size.y) * 0.7f;
    g.at = g.centre + glm::vec2(Uniform(-0.2f, 0.2f), Uniform(-0.2f, 0.2f)) * g.radius;
    g.framesLeft = Frames(20, 400);
    return true;
}

// One number from 0 to 100 picks the kind by rising thresholds: 50 parts tap a control, 14 work
// the stick, 12 drag, 4 tap anywhere, 9 press space, 8 a flying key, 2.6 Esc and 0.4 lose the
// focus. If the pick cannot be carried out, nothing else is tried in that frame.
void Monkey::Begin() {
    Gesture g;
    int finger = FreeFinger();
    float pick = Uniform(0, 100);
    if (pick < 50) { // the buttons on show: where the game goes next
        if (finger < 0 || !TapControl(g)) return;
        g.finger = finger;
    } else if (pick < 64) {
        if (finger < 0 || !WorkStick(g)) return;
        g.finger = finger;
    } else if (pick < 76) { // a finger dragged across the screen: the look control
        if (finger < 0) return;
        g.kind = Gesture::Kind::Drag;
        g.finger = finger;
        g.at = ScreenSize() * glm::vec2(Uniform(0, 1), Uniform(0, 1));
        g.velocity = glm::vec2(Uniform(-30, 30), Uniform(-20, 20));
        g.framesLeft = Frames(2, 200);
    } else if (pick < 80) { // anywhere at all
        if (finger < 0) return;
        g.kind = Gesture::Kind::Tap;
        g.finger = finger;
        g.at = ScreenSize() * glm::vec2(Uniform(0, 1), Uniform(0, 1));
        g.framesLeft = Frames(1, 20);
    } else {
        g.kind = Gesture::Kind::Key;
        if (pick < 89)
            g.scancode = SDL_SCANCODE_SPACE, g.framesLeft = Chance(0.5f) ? Frames(1, 6) : Frames(30, 300);
        else if (pick < 97)
            g.scancode = kFlyingKeys[Frames(0, 7)], g.framesLeft = Frames(10, 240);
        else if (pick < 99.6f)
            g.scancode = SDL_SCANCODE_ESCAPE, g.framesLeft = 1;
        else { // turned away: the window lost the focus or the app went to the background
            // Nothing is added to gestures_, as this has no release to send later.
            SDL_Event e{};
            e.type = SDL_WINDOWEVENT;
            e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
            Input::HandleEvent(e);
            Application::focusLost().Emit();
            return;
        }
        // One gesture per key: with two on the same key, the shorter one's release would lift it
        // while the longer still counted it as held.
        for (const Gesture& other : gestures_)
            if (other.kind == Gesture::Kind::Key && other.scancode == g.scancode) return;
        SendKey(g.scancode, true);
        gestures_.push_back(g);
        return;
    }
    // Clamped before the touch goes down, so the stored point that Advance moves on from is the
    // one the game was given.
    g.at = Clamped(g.at);
    script::Touch("down", g.finger, g.at);
    gestures_.push_back(g);
}

// Her body (not her swinging hands and feet) nearest the mosquito, or any of her hit zones.
SceneObject* Monkey::DiveTarget(bool body) {
    Scene& scene = SceneManager::Active();
    SceneObject* mosquito = scene.FindWithTag("Player");
    if (!mosquito) return nullptr;
    std::vector<SceneObject*> zones;
    for (HumanSkin* skin : scene.FindComponents<HumanSkin>()) {
        BloodType part = skin->bloodType;
        if (!body || part == BloodType::Chest || part == BloodType::Back || part == BloodType::Belly ||
            part == BloodType::Butt)
            zones.push_back(&skin->object());
    }
    if (zones.empty()) return nullptr;
    // For drawing, any zone will do and chance picks it; for stinging, the nearest one is chosen
    // below.
    if (!body) return zones[Frames(0, int(zones.size()) - 1)];
    glm::vec3 from = mosquito->transform().position();
    return *std::min_element(zones.begin(), zones.end(), [&](SceneObject* a, SceneObject* b) {
        return glm::distance(a->transform().position(), from) <
               glm::distance(b->transform().position(), from);
    });
}

// Reads the screens on show from the text Where() builds, so renaming the play or pause screen
// would change when dives start. False lets Step go on to an ordinary gesture.
bool Monkey::StartDive() {
    if (Time::timeScale == 0) return false;
    std::string where = Where();
    if (where.find("GamePlayUI") == std::string::npos || where.find("GamePauseUI") != std::string::npos)
        return false;
    diveClicks_ = Chance(0.5f);
    SceneObject* target = DiveTarget(diveClicks_);
    if (!target) return false;
    // DiveTarget returned a zone, which it does only if the tagged mosquito exists, so the lookup
    // is used unchecked here.
    pilot_ = std::make_unique<Autopilot>(*SceneManager::Active().FindWithTag("Player"), *target);
    diveFrames_ = Frames(600, 5400);
    diveOnFrames_ = 0;
    return true;
}

// Steers one frame, then turns the time on target into presses of space. diveOnFrames_ counts
// unbroken frames on target, and its fall to 0 releases the key in both modes.
void Monkey::Dive() {
    // Stinging, it turns to whatever part of her body is nearest as she moves.
    if (diveClicks_ && diveFrames_ % 90 == 0) {
        SceneObject* target = DiveTarget(true);
        if (!target) return EndDive();
        pilot_ = std::make_unique<Autopilot>(*SceneManager::Active().FindWithTag("Player"), *target);
    }
    bool on = pilot_->Step();
    diveOnFrames_ = on ? diveOnFrames_ + 1 : 0;
    // Stinging presses on frames 1, 21 and 41 on target and releases on 3, 23 and 43, about three
    // clicks a second. Drawing holds the key for as long as contact lasts.
    bool press = diveClicks_ ? diveOnFrames_ % 20 == 1 : diveOnFrames_ > 0;
    bool release = diveClicks_ ? diveOnFrames_ % 20 == 3 || diveOnFrames_ == 0 : diveOnFrames_ == 0;
    if (press && !spaceHeld_) SendKey(SDL_SCANCODE_SPACE, spaceHeld_ = true);
    if (release && spaceHeld_) SendKey(SDL_SCANCODE_SPACE, spaceHeld_ = false);
    if (--diveFrames_ <= 0) EndDive();
}

// Does nothing harmful without a dive, which the destructor relies on. Clearing pilot_ is what
// lets Step begin gestures again.
void Monkey::EndDive() {
    if (spaceHeld_) SendKey(SDL_SCANCODE_SPACE, spaceHeld_ = false);
    pilot_.reset();
}

void Monkey::Advance(Gesture& g) {
    switch (g.kind) {
    case Gesture::Kind::Tap:
        // A finger held on a button trembles a little; now and then it slides off.
        if (g.framesLeft > 8 && Chance(0.1f))
            g.at = Clamped(g.at + glm::vec2(Uniform(-3, 3), Uniform(-3, 3)));
        // At 1 the next Step ends the gesture, so this is the last move before the finger lifts,
        // up to 200 to the side.
        if (g.framesLeft == 1 && Chance(0.05f)) g.at = Clamped(g.at + glm::vec2(Uniform(-200, 200), 0));
        break;
    case Gesture::Kind::Drag:
        g.velocity = glm::clamp(g.velocity + glm::vec2(Uniform(-6, 6), Uniform(-6, 6)), -60.0f, 60.0f);
        g.at = Clamped(g.at + g.velocity);
        break;
    case Gesture::Kind::Stick: {
        glm::vec2 offset = g.at - g.centre + glm::vec2(Uniform(-12, 12), Uniform(-12, 12));
        // Shortens the offset to the allowed radius and keeps its direction: with radius 140, (0,
        // 200) becomes (0, 140).
        if (glm::length(offset) > g.radius) offset *= g.radius / glm::length(offset);
        g.at = Clamped(g.centre + offset);
        break;
    }
    case Gesture::Kind::Key:
        return;
    }
    script::Touch("move", g.finger, g.at);
}

void Monkey::End(Gesture& g) {
    if (g.kind == Gesture::Kind::Key)
        SendKey(g.scancode, false);
    else
        script::Touch("up", g.finger, g.at);
}

void Monkey::Step() {
    for (Gesture& g : gestures_)
        if (--g.framesLeft <= 0)
            End(g);
        else
            Advance(g);
    // Removed only after the loop, since erasing inside it would upset the iteration. End has
    // already sent their releases.
    std::erase_if(gestures_, [](const Gesture& g) { return g.framesLeft <= 0; });
    // During a dive the gestures begun earlier still run out above, but no new one starts.
    if (pilot_) return Dive();
    if (Chance(0.002f) && StartDive()) return;
    // About three new gestures a second, a few at once at most.
    if (int(gestures_.size()) < kMostAtOnce && Chance(gestures_.empty() ? 0.08f : 0.02f)) Begin();
}

std::string Monkey::Where() {
    Scene& scene = SceneManager::Active();
    std::string where = scene.name();
    if (GameManager::instance && where == "TaskMode")
        where.append(" ").append(std::to_string(GameManager::instance->level));
    std::string screens;
    for (Canvas* canvas : scene.FindComponents<Canvas>()) {
        if (!canvas->isRootCanvas()) continue;
        Transform& t = canvas->transform();
        for (int i = 0; i < t.childCount(); ++i) {
            // A screen on show is active and mostly on the screen (the menu's slide in and out).
            SceneObject& screen = t.GetChild(i)->object();
            auto* rect = screen.GetComponent<RectTransform>();
            if (!screen.activeSelf() || !rect) continue;
            ScreenRect r = rect->screenRect();
            // A side is zero or negative when the rectangle misses the screen. Both are tested on
            // their own below, because two negative sides would multiply to a positive area.
            glm::vec2 overlap = glm::min(r.max(), ScreenSize()) - glm::max(r.min, glm::vec2(0));
            if (overlap.x <= 0 || overlap.y <= 0 || overlap.x * overlap.y < 0.5f * r.size.x * r.size.y)
                continue;
            screens += (screens.empty() ? "" : "+") + screen.name;
        }
    }
    return screens.empty() ? where : where + ": " + screens;
}

int RunMonkey(const Options& options) {
    // The seed must be set; it is read without a check.
    uint32_t seed = *options.monkey;
    std::string start = options.scene.empty() ? FirstScene() : options.scene;
    // An explicit count wins, even 0. Otherwise a headless run gets 36000 frames and a windowed
    // one -1, which means no end.
    long frames = options.frames >= 0 ? options.frames : options.headless ? 10L * kFramesPerMinute : -1;

    std::unique_ptr<WindowedLoop> loop;
    if (!options.headless) {
        std::string error;
        WindowedOptions w;
        w.quitCloses = false; // its 退出游戏 is one more button pressed: the monkey plays on
        if (options.windowWidth) w.width = options.windowWidth, w.height = options.windowHeight;
        w.fullscreen = options.fullscreen;
        loop = WindowedLoop::Open(w, &error);
        if (!loop) {
            std::cerr << "nightbite: " << error << "\n";
            return 1;
        }
    }
    // The next frame at the fixed frame time; false once the window has been closed.
    auto runFrame = [&] {
        if (!loop) {
            DeliverAdRewards();
            SceneManager::RunFrame(kFrameTime);
            return true;
        }
        do {
            if (!loop->Step(kFrameTime)) return false;
        } while (loop->held());
        return true;
    };

    SceneManager::LoadSceneNow(start);
    std::map<std::string, long> framesAt; // frames spent where Where() says
    int sceneChanges = 0;
    std::string lastScene = SceneManager::Active().name();
    auto print = [](const nlohmann::ordered_json& line) { std::cout << line.dump() << "\n" << std::flush; };
    auto report = [&](long frame) {
        print({{"monkey", seed},
               {"minute", frame / kFramesPerMinute},
               {"frame", frame},
               {"rssKB", ResidentKilobytes()},
               {"at", Monkey::Where()}});
    };
    report(0);
    long frame = 0;
    {
        // The inner block destroys the monkey, and so releases its keys and fingers, before the
        // summary and before the scene is shut down.
        Monkey monkey(seed);
        for (; frames < 0 || frame < frames; ++frame) {
            monkey.Step();
            if (!runFrame()) break;
            // Where it is, twice a second (finding the screens walks the scene).
            if (frame % kWhereEvery == 0) framesAt[Monkey::Where()] += kWhereEvery;
            if (SceneManager::Active().name() != lastScene) {
                lastScene = SceneManager::Active().name();
                ++sceneChanges;
            }
            if ((frame + 1) % kFramesPerMinute == 0) report(frame + 1);
        }
    }
    nlohmann::ordered_json seconds = nlohmann::ordered_json::object();
    for (auto& [where, n] : framesAt) seconds[where] = std::round(double(n) * kFrameTime);
    print({{"monkey", seed},
           {"done", true},
           {"frames", frame},
           {"sceneChanges", sceneChanges},
           {"rssKB", ResidentKilobytes()},
           {"seconds", seconds}});
    loop.reset();
    SceneManager::Shutdown();
    PreferenceStore::Global().Save();
    return 0;
}

} // namespace nb
