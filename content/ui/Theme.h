#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/ui/Sprite.h"

namespace nb {
class Button;
class SceneObject;
class Scene;
} // namespace nb

// The look every screen shares, the menu's and the level's: one night palette (deep blue panels,
// moonlight text, rose for blood, teal for the mosquito's tools), the anchors the screens lay out
// by, and the full-screen layer they build on.
namespace nb::theme {

inline const glm::vec4 kPanel{0.08f, 0.10f, 0.22f, 1};
inline const glm::vec4 kPanelEdge{0.30f, 0.36f, 0.62f, 1};
inline const glm::vec4 kBackdrop{0.02f, 0.02f, 0.08f, 0.6f};
inline const glm::vec4 kText{0.95f, 0.94f, 1.0f, 1};
inline const glm::vec4 kInk{0.06f, 0.07f, 0.16f, 1}; // text on light fills
inline const glm::vec4 kMoon{1.0f, 0.84f, 0.45f, 1};
inline const glm::vec4 kRose{1.0f, 0.43f, 0.51f, 1};
inline const glm::vec4 kTeal{0.43f, 0.76f, 1.0f, 1};
// Bar fills deep enough for moonlight text on them: her hit points, the mosquito's blood.
inline const glm::vec4 kBlood{0.78f, 0.17f, 0.30f, 1};
inline const glm::vec4 kDeepTeal{0.13f, 0.40f, 0.78f, 1};
inline const glm::vec4 kLockedLevel{0.20f, 0.25f, 0.42f, 1}; // a level card not yet open
inline const glm::vec4 kGood{0.40f, 0.82f, 0.62f, 1};
inline const glm::vec4 kButton{0.22f, 0.27f, 0.52f, 1};
inline const glm::vec4 kHalo{0.02f, 0.02f, 0.08f, 0.85f}; // the outline of light text over the home

inline const glm::vec2 kCentre{0.5f, 0.5f}, kTop{0.5f, 1}, kBottom{0.5f, 0}, kLeft{0, 0.5f}, kRight{1, 0.5f},
    kTopLeft{0, 1}, kTopRight{1, 1}, kBottomLeft{0, 0}, kBottomRight{1, 0};

inline glm::vec4 Alpha(glm::vec4 c, float a) {
    return glm::vec4(glm::vec3(c), a);
}

// A layer stretched over its parent, named `name`.
SceneObject& FullScreen(Scene& scene, const std::string& name, SceneObject& parent);

// A white rounded face of `width` x `height` pixels, drawn at half size (a pixel is two canvas
// units) and nine-sliced; tinted by the image that shows it.
SpriteRef PanelFace(int width, int height, float radius);
// The same for an element of `size` canvas units with corners of `radius` units: they keep their shape.
SpriteRef FaceFor(glm::vec2 size, float radius);

// The contrast ratio of two colours (sRGB, 0..1), from 1 (the same) to 21 (black on white).
float Contrast(glm::vec3 a, glm::vec3 b);

// Dark ink on a light fill, moonlight on a dark one: whichever reads better.
glm::vec4 CaptionOn(glm::vec4 fill);
// Gives the button's caption the colour that reads on `fill`.
void ReadableCaption(Button& button, glm::vec4 fill);

// A card's title: its type size, how far below the card's top edge its middle sits, the height of
// its line, its colour.
struct CardTitle {
    float size = 60;
    float drop = 30;
    float height = 90;
    glm::vec4 color = kMoon;
};
inline const CardTitle kMenuCardTitle{58, 26, 84, kMoon};

// A rounded card (a lighter rim round a panel face) of `size`, and a title at its top unless
// `title` is empty. Returns the rim, the card's root.
SceneObject& Card(Scene& scene, SceneObject& parent, glm::vec2 anchor, glm::vec2 position, glm::vec2 size,
                  const std::string& title, const CardTitle& look = {});

// Rounded: the standard button face. Pill: a face of the button's own size, ends fully round
// (up to 120 units high), its caption at most 46 units tall.
enum class ButtonShape { Rounded, Pill };

// A button filled with `fill`, its caption in whichever of ink or moonlight reads better on it.
Button& TextButton(Scene& scene, SceneObject& parent, const std::string& name, glm::vec2 anchor,
                   glm::vec2 position, glm::vec2 size, const std::string& caption, glm::vec4 fill,
                   ButtonShape shape = ButtonShape::Rounded);

} // namespace nb::theme
