#include "engine/ui/Sprite.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace nb {
namespace {

std::map<std::string, SpriteRef>& Registry() {
    static std::map<std::string, SpriteRef> sprites;
    return sprites;
}

// Fills a picture from a signed distance (negative inside), one pixel of soft edge. Every shape here
// is symmetric about both middle lines, so a quarter is worked out and mirrored (the mirrored pixel
// centres are the exact negatives about the middle, so the mirror is the same picture).
template <class Distance>
SpriteRef Paint(const std::string& name, int w, int h, glm::vec4 color, const Distance& distance) {
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    sprite->width = w;
    sprite->height = h;
    sprite->rgba.resize(size_t(w) * h * 4);
    uint8_t rgb[3];
    for (int c = 0; c < 3; ++c) rgb[c] = uint8_t(std::lround(std::clamp(color[c], 0.0f, 1.0f) * 255));
    float alpha = std::clamp(color.a, 0.0f, 1.0f);
    auto at = [&](int x, int y) { return &sprite->rgba[(size_t(y) * w + x) * 4]; };
    for (int y = 0; y < (h + 1) / 2; ++y)
        for (int x = 0; x < (w + 1) / 2; ++x) {
            float coverage = std::clamp(0.5f - distance(glm::vec2(x + 0.5f, y + 0.5f)), 0.0f, 1.0f);
            const uint8_t pixel[4] = {rgb[0], rgb[1], rgb[2], uint8_t(std::lround(alpha * coverage * 255))};
            for (uint8_t* p : {at(x, y), at(w - 1 - x, y), at(x, h - 1 - y), at(w - 1 - x, h - 1 - y)})
                std::copy(pixel, pixel + 4, p);
        }
    RegisterSprite(sprite);
    return sprite;
}

} // namespace

void RegisterSprite(const SpriteRef& sprite) {
    if (sprite) Registry()[sprite->name] = sprite;
}

SpriteRef FindSprite(const std::string& name) {
    auto it = Registry().find(name);
    return it == Registry().end() ? nullptr : it->second;
}

SpriteRef MakeCircleSprite(const std::string& name, int diameter, glm::vec4 color) {
    float r = diameter * 0.5f;
    return Paint(name, diameter, diameter, color,
                 [r](glm::vec2 p) { return glm::length(p - glm::vec2(r)) - r; });
}

SpriteRef MakeRingSprite(const std::string& name, int diameter, float thickness, glm::vec4 color) {
    float r = diameter * 0.5f;
    return Paint(name, diameter, diameter, color, [r, thickness](glm::vec2 p) {
        float d = glm::length(p - glm::vec2(r));
        return std::max(d - r, (r - thickness) - d);
    });
}

SpriteRef MakeRoundedRectSprite(const std::string& name, int width, int height, float radius, glm::vec4 color,
                                float pixelSize) {
    glm::vec2 half(width * 0.5f, height * 0.5f);
    radius = std::min({radius, half.x, half.y});
    SpriteRef painted = Paint(name, width, height, color, [half, radius](glm::vec2 p) {
        glm::vec2 q = glm::abs(p - half) - (half - glm::vec2(radius));
        return glm::length(glm::max(q, glm::vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
    });
    // The corner's curve and its soft pixel stay whole; the straight middle stretches.
    float margin = std::min({std::ceil(radius) + 1, std::floor(half.x), std::floor(half.y)});
    auto sprite = std::const_pointer_cast<Sprite>(painted);
    sprite->border = glm::vec4(margin);
    sprite->pixelSize = pixelSize;
    return painted;
}

} // namespace nb
