#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace nb {

// A picture an Image shows: RGBA pixels, top row first, made by our own code. Shared by reference;
// the renderer uploads it on first use.
struct Sprite : std::enable_shared_from_this<Sprite> {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    // Nine-slice margins in pixels (left, bottom, right, top): an Image keeps these edges at their
    // size, one canvas unit a pixel, and stretches only the middle. All zero: stretched whole.
    glm::vec4 border{0};
    float pixelSize = 1; // canvas units one pixel of those margins covers
};
using SpriteRef = std::shared_ptr<const Sprite>;

// Pictures by name, so described fields and scripts can name them.
void RegisterSprite(const SpriteRef& sprite);
SpriteRef FindSprite(const std::string& name);

// Procedural pictures (button faces, joystick, marks), anti-aliased, registered under their name.
// A rounded rectangle is nine-sliced at its corners.
SpriteRef MakeCircleSprite(const std::string& name, int diameter, glm::vec4 color);
SpriteRef MakeRingSprite(const std::string& name, int diameter, float thickness, glm::vec4 color);
SpriteRef MakeRoundedRectSprite(const std::string& name, int width, int height, float radius, glm::vec4 color,
                                float pixelSize = 1);

} // namespace nb
