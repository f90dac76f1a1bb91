/*
 * Builds interface elements by layering helpers: CreateRect makes the object and its placement,
 * CreateImage and CreateLabel add something to draw, and CreateButton and CreateJoystick put a
 * control on top of an image. The returned references point at components of scene objects, so
 * they last no longer than those objects. Sprites shared by buttons and joysticks are made on
 * first use and kept in static references.
 */
#include "engine/ui/UiFactory.h"

namespace nb::ui {

Canvas& CreateCanvas(Scene& scene, const std::string& name) {
    SceneObject& o = scene.CreateObject(name);
    o.AddComponent<RectTransform>();
    return o.AddComponent<Canvas>();
}

RectTransform& CreateRect(Scene& scene, const std::string& name, SceneObject& parent, glm::vec2 anchor,
                          glm::vec2 position, glm::vec2 size) {
    SceneObject& o = scene.CreateObject(name, &parent.transform());
    auto& rect = o.AddComponent<RectTransform>();
    // Both anchors are the same point, so the size comes from sizeDelta alone and not from the
    // parent's size. With anchor (1, 0) the element's bottom right corner sits at the parent's,
    // moved by `position`.
    rect.anchorMin = rect.anchorMax = rect.pivot = anchor;
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return rect;
}

Image& CreateImage(Scene& scene, const std::string& name, SceneObject& parent, glm::vec2 anchor,
                   glm::vec2 position, glm::vec2 size, glm::vec4 color, SpriteRef sprite) {
    auto& image = CreateRect(scene, name, parent, anchor, position, size).object().AddComponent<Image>();
    image.color = color;
    image.sprite = std::move(sprite);
    return image;
}

TextLabel& CreateLabel(Scene& scene, const std::string& name, SceneObject& parent, glm::vec2 anchor,
                       glm::vec2 position, glm::vec2 size, const std::string& text, float fontSize,
                       bool rich) {
    SceneObject& o = CreateRect(scene, name, parent, anchor, position, size).object();
    TextLabel& label = rich ? o.AddComponent<RichTextLabel>() : o.AddComponent<TextLabel>();
    label.text = text;
    label.fontSize = fontSize;
    return label;
}

Button& CreateButton(Scene& scene, const std::string& name, SceneObject& parent, glm::vec2 anchor,
                     glm::vec2 position, glm::vec2 size, const std::string& caption, glm::vec4 color) {
    // Made once, on the first call, and shared by the buttons made here. It is white, so the tint
    // can come from each image's own colour.
    static SpriteRef face = MakeRoundedRectSprite("ui/buttonFace", 128, 128, 32, glm::vec4(1));
    Image& image = CreateImage(scene, name, parent, anchor, position, size, color, face);
    Button& button = image.object().AddComponent<Button>();
    button.targetGraphic = &image;
    if (!caption.empty()) {
        // The font size follows the button's height: a button 100 units high gets a 45 unit
        // caption.
        TextLabel& label = CreateLabel(scene, "Text", image.object(), glm::vec2(0.5f), glm::vec2(0), size,
                                       caption, size.y * 0.45f);
        label.bold = true;
        label.GetComponent<RectTransform>()->Stretch();
    }
    return button;
}

Joystick& CreateJoystick(Scene& scene, const std::string& name, SceneObject& parent, glm::vec2 anchor,
                         glm::vec2 position, float diameter) {
    static SpriteRef base = MakeRingSprite("ui/joystickBase", 256, 10, glm::vec4(1));
    static SpriteRef knob = MakeCircleSprite("ui/joystickKnob", 128, glm::vec4(1));
    Image& baseImage = CreateImage(scene, name, parent, anchor, position, glm::vec2(diameter),
                                   glm::vec4(1, 1, 1, 0.6f), base);
    Joystick& stick = baseImage.object().AddComponent<Joystick>();
    stick.targetGraphic = &baseImage;
    Image& knobImage = CreateImage(scene, "Knob", baseImage.object(), glm::vec2(0.5f), glm::vec2(0),
                                   glm::vec2(diameter * 0.42f), glm::vec4(1, 1, 1, 0.85f), knob);
    // The knob is a child, so a raycast would reach it before the base. With this off, touches are
    // decided by the base's rectangle wherever the knob has moved.
    knobImage.raycastTarget = false;
    stick.knob = knobImage.GetComponent<RectTransform>();
    return stick;
}

} // namespace nb::ui
