#include "engine/core/Random.h"

namespace nb {

int UniformInt(std::mt19937& engine, int min, int maxIncluded) {
    if (maxIncluded <= min) return min;
    uint64_t span = uint64_t(int64_t(maxIncluded) - int64_t(min)) + 1; // at most 2^32
    // Draws past the last whole multiple of the span are thrown back, so every value is as likely.
    uint64_t limit = (uint64_t(1) << 32) - (uint64_t(1) << 32) % span;
    uint64_t draw;
    do {
        draw = engine();
    } while (draw >= limit);
    return int(int64_t(min) + int64_t(draw % span));
}

float UniformFloat(std::mt19937& engine, float min, float max) {
    if (max <= min) return min;
    float t = static_cast<float>(engine()) / static_cast<float>(std::mt19937::max());
    return min + (max - min) * t;
}

glm::vec3 Random::InsideUnitSphere() {
    for (;;) {
        glm::vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        // Rejected points also advance the shared generator.
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

glm::vec2 Random::InsideUnitCircle() {
    for (;;) {
        glm::vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

} // namespace nb
