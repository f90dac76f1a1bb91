/*
 * Collects interface triangles in draw order and answers questions about backdrops among them.
 * Neighbouring triangles with equal textures share one command, whose vertices lie in one unbroken
 * stretch of the vertex list. Quad lays a rectangle as six vertices in a row, and both screen-wide
 * searches look for that pattern.
 */
#include "engine/ui/UiBatch.h"

#include <algorithm>
#include <cmath>

namespace nb {

void UiBatch::Triangle(const UiTexture& texture, const UiVertex& a, const UiVertex& b, const UiVertex& c) {
    // Wholly see-through (a hit area, a faded panel): nothing to draw, yet its pixels would be shaded.
    if (a.color.a <= 0 && b.color.a <= 0 && c.color.a <= 0) return;
    // Only the last command can grow: joining an earlier one with the same texture would change
    // the draw order.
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
    Triangle(texture, bl, br, tr);
    Triangle(texture, bl, tr, tl);
}

namespace {
// Whether the rectangle laid from `v` (two triangles one after the other, as Quad lays them) covers
// the whole screen.
bool CoversTheScreen(const UiVertex* v, glm::vec2 screen) {
    glm::vec2 lo(1e9f), hi(-1e9f);
    float area = 0;
    for (int k = 0; k < 6; ++k) {
        lo = glm::min(lo, v[k].position);
        hi = glm::max(hi, v[k].position);
    }
    for (int t = 0; t < 6; t += 3) {
        glm::vec2 a = v[t + 1].position - v[t].position, b = v[t + 2].position - v[t].position;
        area += std::abs(a.x * b.y - a.y * b.x) * 0.5f;
    }
    // Edges may miss the screen's by half a pixel. The area test turns away shapes that reach
    // every side without filling the box, such as a single half-screen triangle, which covers 0.5
    // of it.
    return lo.x <= 0.5f && lo.y <= 0.5f && hi.x >= screen.x - 0.5f && hi.y >= screen.y - 0.5f &&
           area >= (hi.x - lo.x) * (hi.y - lo.y) * 0.99f;
}
} // namespace

bool UiBatch::DimsTheScreen(int width, int height, float opacity) const {
    for (const Command& c : commands_) {
        if (c.texture.glyphAtlas) continue;
        // Moves on by one triangle, not six vertices, since a lone triangle earlier in the command
        // can make a rectangle start at, say, vertex 3.
        for (int i = c.firstVertex; i + 6 <= c.firstVertex + c.vertexCount; i += 3) {
            const UiVertex* v = &vertices_[size_t(i)];
            float least = 1;
            for (int k = 0; k < 6; ++k) least = std::min(least, v[k].color.a);
            if (least >= opacity && CoversTheScreen(v, {float(width), float(height)})) return true;
        }
    }
    return false;
}

UiBatch::Backdrop UiBatch::FindBackdrop(int width, int height) const {
    Backdrop found;
    for (const Command& c : commands_) {
        if (!(c.texture == UiTexture{})) continue;
        for (int i = c.firstVertex; i + 6 <= c.firstVertex + c.vertexCount; i += 3) {
            const UiVertex* v = &vertices_[size_t(i)];
            bool oneColour = true;
            for (int k = 1; k < 6; ++k) oneColour = oneColour && v[k].color == v[0].color;
            // No early return: a later match replaces an earlier one, which leaves the topmost.
            if (oneColour && CoversTheScreen(v, {float(width), float(height)})) found = {i, v[0].color};
        }
    }
    return found;
}

} // namespace nb
