#pragma once
#include <cstdint>
#include <random>

#include <glm/glm.hpp>

namespace nb {

// The one seeded generator of the game, so a seed replays a run.
class Random {
public:
    static void InitState(uint32_t seed) { Engine().seed(seed); }
    // [min, max): the upper bound is excluded; an empty range gives min.
    static int Range(int min, int max) {
        if (max <= min) return min;
        return std::uniform_int_distribution<int>(min, max - 1)(Engine());
    }
    // [min, max]: both bounds included.
    static float Range(float min, float max) {
        if (max <= min) return min;
        float t = static_cast<float>(Engine()() - Engine().min()) /
                  static_cast<float>(Engine().max() - Engine().min());
        return min + (max - min) * t;
    }
    static float Value() { return Range(0.0f, 1.0f); }
    static glm::vec3 InsideUnitSphere();
    static glm::vec2 InsideUnitCircle();

private:
    static std::mt19937& Engine() {
        static std::mt19937 engine(20261223u);
        return engine;
    }
};

} // namespace nb
