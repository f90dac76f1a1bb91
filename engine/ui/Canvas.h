#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace nb {

// A screen-space root of user interface. Its children are laid out in canvas units: the reference
// resolution scaled to the screen, matched by height (1), by width (0) or a blend, so a wider phone
// gets more room at the sides. Canvases draw in sortingOrder, then scene order; a canvas under
// another canvas is a plain element of it.
class Canvas final : public Component {
public:
    glm::vec2 referenceResolution{1920, 1080};
    float matchWidthOrHeight = 1;
    // Scales so the whole reference resolution fits the screen, whatever its shape (overrides the
    // match): a wider screen gets room at the sides, a narrower or portrait one above and below,
    // and elements anchored to opposite sides never meet.
    bool expand = false;
    int sortingOrder = 0;

    // Screen pixels per canvas unit.
    float scaleFactor() const;
    bool isRootCanvas() const;

    void OnWake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Describe(Fields& f) override;
};

} // namespace nb
