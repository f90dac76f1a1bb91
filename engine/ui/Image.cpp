/*
 * Draws pictures and raw textures by turning a placed rectangle into quads and triangles for the
 * UiBatch. Image::Draw multiplies colour by tint, then picks a plain quad, nine slices, a cropped
 * quad or a triangle fan by fill method and border. Partial fills take their texture coordinates
 * from the full rectangle through UvAt, so the picture is cut off rather than squeezed. RawImage
 * draws one quad with the v axis unflipped.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"

namespace nb {

RectTransform& Graphic::rectTransform() const {
    // Dereferenced without a test: OnWake adds the RectTransform when the object has none, so this
    // must not be called earlier.
    return *GetComponent<RectTransform>();
}

void Graphic::OnWake() {
    if (!GetComponent<RectTransform>()) object().AddComponent<RectTransform>();
}

void Graphic::Describe(Fields& f) {
    f("color", color);
    f("raycastTarget", raycastTarget);
    f("tint", tint);
}

namespace {

// Sprite rows are stored top first, so v runs from 1 at the bottom to 0 at the top.
glm::vec2 UvAt(const ScreenRect& r, glm::vec2 p) {
    glm::vec2 t = (p - r.min) / glm::max(r.size, glm::vec2(1e-6f));
    return {t.x, 1 - t.y};
}

// Builds a fan of triangles from the centre to the rectangle's edge, with angles measured from the
// top in the direction of the fill.
void RadialFill(UiBatch& batch, const UiTexture& texture, const ScreenRect& r, float amount, bool clockwise,
                glm::vec4 color) {
    constexpr float kTau = 2 * std::numbers::pi_v<float>;
    glm::vec2 c = r.center(), half = r.size * 0.5f;
    float end = amount * kTau;
    std::vector<float> angles;
    constexpr int kSteps = 48;
    // Steps beyond the end collapse onto it and std::unique drops the repeats. At amount 0.25 the
    // end is 90 degrees: the steps are 7.5 degrees apart, and those from 13 on all become 90.
    for (int i = 0; i <= kSteps; ++i) angles.push_back(std::min(end, kTau * i / kSteps));
    // The corners, measured clockwise from the top, so the wedge follows the rectangle exactly.
    float corner = std::atan2(half.x, half.y);
    // Without these angles a triangle would cut straight across a corner. A 200 x 100 rectangle
    // has its first corner at atan2(100, 50), about 63.4 degrees, which falls between two steps.
    for (float a : {corner, kTau / 2 - corner, kTau / 2 + corner, kTau - corner})
        if (a < end) angles.push_back(a);
    std::sort(angles.begin(), angles.end());
    angles.erase(std::unique(angles.begin(), angles.end()), angles.end());

    auto edgePoint = [&](float a) {
        // Counter-clockwise only mirrors x. The rectangle is symmetric, so the corner angles above
        // hold for both directions.
        glm::vec2 d(std::sin(a) * (clockwise ? 1 : -1), std::cos(a));
        // tx and ty are the distances along the ray to the side and to the top or bottom; the
        // nearer one is where it leaves the rectangle. The huge value stands for a ray parallel to
        // that edge and avoids dividing by zero.
        float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
        float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
        return c + d * std::min(tx, ty);
    };
    UiVertex centre{c, UvAt(r, c), color};
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
        glm::vec2 p = edgePoint(angles[i]), q = edgePoint(angles[i + 1]);
        batch.Triangle(texture, centre, {p, UvAt(r, p), color}, {q, UvAt(r, q), color});
    }
}

// Corners at their own size (shrunk evenly where the rectangle is smaller than two margins), edges
// stretched along one axis, the middle along both.
void NineSlice(UiBatch& batch, const UiTexture& texture, const Sprite& sprite, const ScreenRect& r,
               glm::vec2 pixelScale, glm::vec4 color) {
    glm::vec2 spriteSize(sprite.width, sprite.height);
    glm::vec2 lowPx(sprite.border.x, sprite.border.y), highPx(sprite.border.z, sprite.border.w);
    glm::vec2 unit = glm::abs(pixelScale) * sprite.pixelSize;
    glm::vec2 low = lowPx * unit, high = highPx * unit;
    for (int axis = 0; axis < 2; ++axis) {
        float both = low[axis] + high[axis];
        if (both > r.size[axis] && both > 0) {
            // Margins of 30 and 10 in a length of 20 shrink by 0.5 to 15 and 5, which leaves the
            // middle empty.
            float shrink = r.size[axis] / both;
            low[axis] *= shrink;
            high[axis] *= shrink;
        }
    }
    const float xs[4] = {r.min.x, r.min.x + low.x, r.max().x - high.x, r.max().x};
    const float ys[4] = {r.min.y, r.min.y + low.y, r.max().y - high.y, r.max().y};
    // Texture u runs left to right; v is 1 at the bottom row (rows are stored top first).
    const float us[4] = {0, lowPx.x / spriteSize.x, 1 - highPx.x / spriteSize.x, 1};
    // Texture cuts use the unshrunk border, so a shrunken corner still shows its whole picture.
    const float vs[4] = {1, 1 - lowPx.y / spriteSize.y, highPx.y / spriteSize.y, 0};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            ScreenRect cell{{xs[i], ys[j]}, {xs[i + 1] - xs[i], ys[j + 1] - ys[j]}};
            // Drops the slices of a border that is zero on one side, and a middle squeezed to
            // nothing.
            if (cell.size.x <= 0 || cell.size.y <= 0) continue;
            batch.Quad(texture, cell, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, color);
        }
}

} // namespace

void Image::Draw(UiBatch& batch, const GraphicPlace& place) {
    UiTexture texture{sprite.get()};
    glm::vec4 c = color * tint;
    const ScreenRect& r = place.rect;
    float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    // std::clamp lets NaN through, and NaN would pass the amount <= 0 test below and reach the
    // vertices.
    if (std::isnan(fillAmount)) amount = 0;
    switch (fillMethod) {
    case FillMethod::None:
        if (sprite && sprite->border != glm::vec4(0))
            NineSlice(batch, texture, *sprite, r, place.pixelScale, c);
        else
            batch.Quad(texture, r, {0, 1}, {1, 0}, c);
        return;
    case FillMethod::Horizontal:
    case FillMethod::Vertical: {
        if (amount <= 0) return;
        int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        ScreenRect part = r;
        part.size[axis] *= amount;
        // A quarter fill from the right of a rectangle at x = 100, 200 wide, is 50 wide and starts
        // at 250, showing u from 0.75 to 1.
        if (fillOrigin == 1) part.min[axis] = r.max()[axis] - part.size[axis];
        batch.Quad(texture, part, UvAt(r, part.min), UvAt(r, part.max()), c);
        return;
    }
    case FillMethod::Radial360:
        if (amount > 0) RadialFill(batch, texture, r, amount, fillClockwise, c);
        return;
    }
}

void Image::Describe(Fields& f) {
    Graphic::Describe(f);
    f.Property(
        "sprite", [this] { return sprite ? sprite->name : std::string(); },
        [this](const std::string& name) {
            if (name.empty()) {
                sprite = nullptr;
                return;
            }
            SpriteRef found = FindSprite(name);
            // Thrown before the assignment, so an unknown name leaves the present picture in
            // place.
            if (!found) throw FieldError("no picture named \"" + name + "\"");
            sprite = found;
        });
    f("fillMethod", fillMethod);
    f("fillAmount", fillAmount);
    f("fillOrigin", fillOrigin);
    f("fillClockwise", fillClockwise);
}

void RawImage::Draw(UiBatch& batch, const GraphicPlace& place) {
    glm::vec2 uvMin(uvRect.x, uvRect.y), uvMax(uvRect.x + uvRect.z, uvRect.y + uvRect.w);
    // Asked at each draw because the id can change; the result overwrites textureId, so a value
    // set by hand counts only without a source.
    if (textureSource) textureId = textureSource();
    if (textureId == 0) return;
    batch.Quad(UiTexture{nullptr, textureId}, place.rect, uvMin, uvMax, color * tint);
}

void RawImage::Describe(Fields& f) {
    Graphic::Describe(f);
    f("textureId", textureId);
    f("uvRect", uvRect);
}

} // namespace nb
