/*
 * Collects triangles in drawing order and groups neighbours that share a texture into one command.
 */
#include "engine/ui/UiBatch.h"

namespace nb {

void UiBatch::Triangle(const UiTexture& texture, const UiVertex& a, const UiVertex& b, const UiVertex& c) {
    // Only the last command is compared, which preserves the order: textures A, B, A make three
    // commands.
    if (commands_.empty() || !(commands_.back().texture == texture))
        commands_.push_back(Command{texture, static_cast<int>(vertices_.size()), 0});
    vertices_.push_back(a);
    vertices_.push_back(b);
    vertices_.push_back(c);
    commands_.back().vertexCount += 3;
}

void UiBatch::Quad(const UiTexture& texture, const ScreenRect& r, glm::vec2 uvMin, glm::vec2 uvMax,
                   glm::vec4 color) {
    glm::vec2 p0 = r.min, p1 = r.max();
    UiVertex bl{p0, uvMin, color}, br{{p1.x, p0.y}, {uvMax.x, uvMin.y}, color};
    UiVertex tr{p1, uvMax, color}, tl{{p0.x, p1.y}, {uvMin.x, uvMax.y}, color};
    // The two triangles share the diagonal and wind the same way, adding six vertices.
    Triangle(texture, bl, br, tr);
    Triangle(texture, bl, tr, tl);
}

} // namespace nb
