/*
 * Builds the shared cards, buttons and layers on top of the ui factory. Two chains feed them:
 * Contrast decides CaptionOn, which colours a button's caption through ReadableCaption, and
 * FaceFor turns canvas units into the pixel sizes PanelFace draws or finds by name.
 */
#include "content/ui/Theme.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/UiFactory.h"

namespace nb::theme {

namespace {

float RelativeLuminance(glm::vec3 c) {
    // Undoes the sRGB curve, since luminance adds up only in linear light. The weights below sum
    // to 1, so white gives 1.
    auto linear = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

} // namespace

float Contrast(glm::vec3 a, glm::vec3 b) {
    float la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // The lighter colour goes on top, so argument order does not matter, and 0.05 keeps black from
    // dividing by zero.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

SceneObject& FullScreen(Scene& scene, const std::string& name, SceneObject& parent) {
    RectTransform& rect = ui::CreateRect(scene, name, parent, kCentre, glm::vec2(0), glm::vec2(0));
    rect.Stretch();
    return rect.object();
}

SpriteRef PanelFace(int width, int height, float radius) {
    std::string name = "ui/panel" + std::to_string(width) + "x" + std::to_string(height);
    if (SpriteRef found = FindSprite(name)) return found;
    return MakeRoundedRectSprite(name, width, height, radius, glm::vec4(1), 2);
}

SpriteRef FaceFor(glm::vec2 size, float radius) {
    // 400 x 120 units with radius 48 become 200 x 60 pixels with radius 24; odd sizes lose the
    // half pixel.
    return PanelFace(static_cast<int>(size.x / 2), static_cast<int>(size.y / 2), radius / 2);
}

glm::vec4 CaptionOn(glm::vec4 fill) {
    // A tie goes to ink.
    return Contrast(glm::vec3(kInk), glm::vec3(fill)) >= Contrast(glm::vec3(kText), glm::vec3(fill)) ? kInk
                                                                                                     : kText;
}

void ReadableCaption(Button& button, glm::vec4 fill) {
    // The caption is taken to be the button's first child; a button without children is left
    // alone.
    if (button.object().ChildCount() == 0) return;
    if (auto* label = button.object().Child(0).GetComponent<TextLabel>()) label->color = CaptionOn(fill);
}

SceneObject& Card(Scene& scene, SceneObject& parent, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                  const std::string& title, const CardTitle& look) {
    // Eight units larger in all leaves a rim of 4 on each side, and radius 52 against the face's
    // 48 keeps the two curves parallel.
    Image& rim = ui::CreateImage(scene, "Card", parent, anchor, position, size + glm::vec2(8), kPanelEdge,
                                 FaceFor(size + glm::vec2(8), 52));
    Image& face =
        ui::CreateImage(scene, "Face", rim.object(), kCentre, glm::vec2(0), size, kPanel, FaceFor(size, 48));
    // The rim behind, being larger, takes the pointer for the whole card.
    face.raycastTarget = false;
    if (!title.empty()) {
        TextLabel& label = ui::CreateLabel(scene, "Title", rim.object(), kTop, glm::vec2(0, -look.drop),
                                           glm::vec2(size.x - 60, look.height), title, look.size);
        label.color = look.color;
        label.bold = true;
    }
    return rim.object();
}

Button& TextButton(Scene& scene, SceneObject& parent, const std::string& name, glm::vec2 anchor,
                   glm::vec2 position, glm::vec2 size, const std::string& caption, glm::vec4 fill,
                   ButtonShape shape) {
    Button& button = ui::CreateButton(scene, name, parent, anchor, position, size, caption, fill);
    ReadableCaption(button, fill);
    if (shape == ButtonShape::Pill) {
        // Half the height makes the ends full half circles; above 120 the radius stays at 60 and
        // the sides turn straight.
        button.image()->sprite = FaceFor(size, std::min(size.y, 120.0f) * 0.5f);
        if (!caption.empty())
            if (auto* label = button.object().Child(0).GetComponent<TextLabel>())
                label->fontSize = std::min(size.y * 0.42f, 46.0f);
    }
    return button;
}

} // namespace nb::theme
