#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace nb {

// Stacks the active children of a container (list rows, garment buttons) from its top left corner,
// top to bottom or left to right, each at its own size. The layout pass runs it every frame.
class LayoutGroup final : public Component {
public:
    bool vertical = true;
    float spacing = 0;
    glm::vec4 padding{0}; // left, right, top, bottom

    void Arrange();
    // The same inside this object's frame, already worked out by the layout pass.
    void Arrange(const RectTransform::Frame& own);
    void Describe(Fields& f) override;
};

} // namespace nb
