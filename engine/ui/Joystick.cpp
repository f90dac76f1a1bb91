/*
 * Turns one finger's position on the base into a pair of axis values and a knob offset.
 * PointerDown claims the finger, PointerDrag follows that finger alone, and PointerUp or OnDisable
 * frees it and centres the stick. SetValue ends each path, keeping the stored value, the input
 * axes and the knob in step.
 */
#include "engine/ui/Joystick.h"

#include "engine/input/Input.h"

namespace nb {

void Joystick::PointerDown(const PointerEvent& e) {
    Control::PointerDown(e);
    if (finger_ >= 0 || !interactable) return;
    finger_ = e.fingerId;
    MoveTo(e.position);
}

void Joystick::PointerDrag(const PointerEvent& e) {
    if (e.fingerId == finger_) MoveTo(e.position);
}

void Joystick::PointerUp(const PointerEvent& e, bool inside) {
    Control::PointerUp(e, inside);
    if (e.fingerId != finger_) return;
    finger_ = -1;
    SetValue(glm::vec2(0));
}

void Joystick::OnDisable() {
    Control::OnDisable();
    // Without this reset the axes would keep the last push while the stick is disabled.
    finger_ = -1;
    SetValue(glm::vec2(0));
}

void Joystick::MoveTo(glm::vec2 screenPoint) {
    const RectTransform& base = *GetComponent<RectTransform>();
    RectTransform::Frame frame = base.ComputeFrame();
    glm::vec2 half = frame.rectSize * 0.5f;
    glm::vec2 centre = frame.rectMin + half;
    // The floor on half avoids dividing by zero on an empty base.
    glm::vec2 v = (base.ScreenToLocal(screenPoint) - centre) / glm::max(half, glm::vec2(1e-3f));
    float length = glm::length(v);
    if (length > 1) v /= length;
    // Past the dead zone nothing is rescaled: with deadZone 0.2, a push of 0.25 still reads 0.25.
    if (length < deadZone) v = glm::vec2(0);
    SetValue(v);
}

void Joystick::SetValue(glm::vec2 v) {
    value_ = v;
    Input::SetJoystickAxis(horizontalAxis, v.x);
    Input::SetJoystickAxis(verticalAxis, v.y);
    if (RectTransform* k = knob.get()) {
        glm::vec2 half = GetComponent<RectTransform>()->rectSize() * 0.5f;
        k->anchoredPosition = v * half * handleRange;
    }
}

void Joystick::Describe(Fields& f) {
    Control::Describe(f);
    f("knob", knob);
    f("handleRange", handleRange);
    f("deadZone", deadZone);
    f("horizontalAxis", horizontalAxis);
    f("verticalAxis", verticalAxis);
    f("value", value_);
    f("finger", finger_);
}

} // namespace nb
