#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/RectTransform.h"

namespace nb {

struct Sprite;

// What a draw samples: a sprite, a GL texture (a render texture), the glyph atlas, or plain white.
struct UiTexture {
    const Sprite* sprite = nullptr;
    unsigned glTexture = 0;
    bool glyphAtlas = false;
    bool operator==(const UiTexture&) const = default;
};

struct UiVertex {
    glm::vec2 position; // screen pixels, origin bottom left
    glm::vec2 uv;
    glm::vec4 color;
};

// The frame's user interface as triangles, in draw order. Built without GL, so tests can read it.
class UiBatch {
public:
    struct Command {
        UiTexture texture;
        int firstVertex = 0;
        int vertexCount = 0;
    };

    void Clear() { vertices_.clear(), commands_.clear(); }
    void Triangle(const UiTexture& texture, const UiVertex& a, const UiVertex& b, const UiVertex& c);
    // uvMin is the texture coordinate at the rectangle's bottom left corner.
    void Quad(const UiTexture& texture, const ScreenRect& rect, glm::vec2 uvMin, glm::vec2 uvMax,
              glm::vec4 color);

    // Whether one of its rectangles lies over the whole `width` x `height` screen at least `opacity`
    // opaque (a backdrop that dims everything under it).
    bool DimsTheScreen(int width, int height, float opacity) const;

    // The topmost plain rectangle of one colour over the whole screen (a backdrop): its first vertex
    // (-1 if there is none) and its colour.
    struct Backdrop {
        int firstVertex = -1;
        glm::vec4 color{0};
    };
    Backdrop FindBackdrop(int width, int height) const;

    const std::vector<UiVertex>& vertices() const { return vertices_; }
    const std::vector<Command>& commands() const { return commands_; }

private:
    std::vector<UiVertex> vertices_;
    std::vector<Command> commands_;
};

} // namespace nb
