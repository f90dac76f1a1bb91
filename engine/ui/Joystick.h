#pragma once
#include <string>

#include "engine/ui/Control.h"

namespace nb {

// The on-screen stick: a finger that goes down on the base drags the knob within it, and the knob's
// offset (a share of the base's half size, at most 1 long) feeds Input's named axes. Lets go to 0.
class Joystick : public Control {
public:
    Ref<RectTransform> knob; // a child anchored at the base's centre
    float handleRange = 1;   // how far the knob travels, as a share of the base's half size
    float deadZone = 0;
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";

    glm::vec2 value() const { return value_; }

    void PointerDown(const PointerEvent& e) override;
    void PointerDrag(const PointerEvent& e) override;
    void PointerUp(const PointerEvent& e, bool inside) override;
    void OnDisable() override;
    void Describe(Fields& f) override;

private:
    void MoveTo(glm::vec2 screenPoint);
    void SetValue(glm::vec2 v);
    glm::vec2 value_{0};
    int finger_ = -1;
};

} // namespace nb
