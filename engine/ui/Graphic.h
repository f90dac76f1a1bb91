#pragma once
#include <functional>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiBatch.h"

namespace nb {

// Where a graphic lands this frame: its screen rectangle and screen pixels per canvas unit.
struct GraphicPlace {
    ScreenRect rect;
    glm::vec2 pixelScale{1};
};

// Anything drawn on a canvas. Only graphics with raycastTarget take the pointer.
class Graphic : public Component {
public:
    glm::vec4 color{1};
    bool raycastTarget = true;
    // A control's press and disabled shading, multiplied into the colour when drawn.
    glm::vec4 tint{1};

    RectTransform& rectTransform() const;
    virtual void Draw(UiBatch& batch, const GraphicPlace& place) = 0;

    void OnWake() override;
    void Describe(Fields& f) override;
};

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
} // namespace nb
NB_ENUM_NAMES(nb::FillMethod, "None", "Horizontal", "Vertical", "Radial360");
namespace nb {

// A picture (or a plain colour) with an optional partial fill. fillOrigin: Horizontal 0 left, 1 right;
// Vertical 0 bottom, 1 top; Radial360 always starts at the top and runs clockwise unless told not to.
// Fill amounts outside [0, 1] draw as the nearest bound.
class Image : public Graphic {
public:
    SpriteRef sprite;
    FillMethod fillMethod = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;

    void Draw(UiBatch& batch, const GraphicPlace& place) override;
    void Describe(Fields& f) override;
};

// Shows a GL texture as it is (a camera's render texture): GL's bottom-up rows, so no flip needed.
// `textureSource`, when set, gives the id at draw time (render textures make theirs lazily).
class RawImage : public Graphic {
public:
    unsigned textureId = 0;
    std::function<unsigned()> textureSource;
    glm::vec4 uvRect{0, 0, 1, 1}; // x, y, width, height

    void Draw(UiBatch& batch, const GraphicPlace& place) override;
    void Describe(Fields& f) override;
};

} // namespace nb
