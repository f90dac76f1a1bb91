#pragma once
#include <cstdint>
#include <random>

#include <glm/glm.hpp>

namespace nb {

// Draws from a Mersenne Twister mapped to ranges here, not by the standard library's
// distributions, whose mapping differs between libraries (libstdc++, libc++): a seed gives the
// same numbers on every platform the game is built for.
int UniformInt(std::mt19937& engine, int min, int maxIncluded);
float UniformFloat(std::mt19937& engine, float min, float max); // [min, max]

// The one seeded generator of the game, so a seed replays a run.
class Random {
public:
    static void InitState(uint32_t seed) { Engine().seed(seed); }
    // [min, max): the upper bound is excluded; an empty range gives min.
    static int Range(int min, int max) {
        if (max <= min) return min;
        return UniformInt(Engine(), min, max - 1);
    }
    // [min, max]: both bounds included.
    static float Range(float min, float max) {
        if (max <= min) return min;
        return UniformFloat(Engine(), min, max);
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
