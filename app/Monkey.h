#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/Autopilot.h"

namespace nb {

class SceneObject;
struct Options;

// Plays like a restless child: taps the buttons on show, drags fingers across the screen, works
// the on-screen stick and the action button, holds keys and presses Esc, a few of these at once.
// It goes where a player's buttons go (menu, shop, wardrobe, level select, levels, battle, pause,
// the win and loss screens), through the same input a player's fingers and keys give. The same
// seed plays the same run.
class Monkey {
public:
    explicit Monkey(uint32_t seed);
    // Lets go of every finger and key.
    ~Monkey();
    Monkey(const Monkey&) = delete;
    Monkey& operator=(const Monkey&) = delete;

    // One frame of input, before the frame runs.
    void Step();

    // The active scene and the screens on show: "MainMenu: MainMenuUI", "TaskMode 2: GamePauseUI".
    static std::string Where();

private:
    struct Gesture {
        enum class Kind { Tap, Drag, Stick, Key } kind = Kind::Tap;
        int finger = -1;  // touches
        int scancode = 0; // keys
        glm::vec2 at{0}, velocity{0}, centre{0};
        float radius = 0;
        int framesLeft = 0;
    };

    void Begin();
    SceneObject* DiveTarget(bool body);
    bool StartDive();
    void Dive();
    void EndDive();
    void Advance(Gesture& g);
    void End(Gesture& g);
    bool TapControl(Gesture& g);
    bool WorkStick(Gesture& g);
    int FreeFinger() const;
    int Frames(int min, int max);
    float Uniform(float min, float max);
    bool Chance(float p);

    std::mt19937 random_;
    std::vector<Gesture> gestures_;
    // Now and then it flies at her with the autopilot and works the action button on her skin, so
    // that she fights back, and the mosquito dies or she does, as often as a player's would.
    std::unique_ptr<Autopilot> pilot_;
    int diveFrames_ = 0;
    bool diveClicks_ = false; // clicks the action button (stings) instead of holding it (draws)
    bool spaceHeld_ = false;
    int diveOnFrames_ = 0;
};

// `--monkey SEED`: the monkey plays `--frames` frames (headless: 10 simulated minutes unless
// given; windowed: until the window closes) at the fixed 1/60 s frame time from `--scene`. Every
// simulated minute it prints a JSON line with the resident memory and where it is, and at the end
// how long it spent on each screen. Returns the exit status.
int RunMonkey(const Options& options);

} // namespace nb
