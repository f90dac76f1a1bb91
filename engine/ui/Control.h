#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvent.h"

namespace nb {

struct PointerEvent {
    int fingerId = 0;
    glm::vec2 position{0};      // screen pixels
    glm::vec2 pressPosition{0}; // where the finger went down
};

// A user-interface control that takes the pointer: the topmost raycast graphic under a finger hands
// the finger to the first control on it or above it in the hierarchy. While held, the control keeps
// the finger (drags go to it wherever the finger is); sliding off it sends pointer-leave, and a
// click needs the finger to come up over the same control it went down on.
class Control : public Component {
public:
    bool interactable = true;
    // Space and the gamepad's A button press this control as a finger would (the action button).
    bool actionKey = false;
    // The graphic shaded when pressed or not interactable; the Image on this object unless set.
    Ref<Graphic> targetGraphic;

    UiEvent<> onPointerDown;
    UiEvent<> onPointerUp;
    UiEvent<> onPointerLeave;

    Image* image() const;
    bool held() const { return fingersDown_ > 0; }

    // ---- called by the event routing ----
    virtual void PointerDown(const PointerEvent& e);
    virtual void PointerDrag(const PointerEvent&) {}
    virtual void PointerLeave(const PointerEvent& e);
    virtual void PointerEnter(const PointerEvent& e);
    // `inside`: the finger came up over this control, which makes it a click.
    virtual void PointerUp(const PointerEvent& e, bool inside);
    virtual void Click() {}

    void OnWake() override;
    void OnLateFrame() override;
    void OnDisable() override;
    void Describe(Fields& f) override;

protected:
    int fingersDown_ = 0;
    int fingersInside_ = 0;
};

class Button : public Control {
public:
    UiEvent<> onClick;
    void Click() override;
    void Describe(Fields& f) override;
};

// A tick box: a click flips isOn. `checkmark` (optional) is shown while on.
class Toggle : public Control {
public:
    bool isOn = false;
    Ref<SceneObject> checkmark;
    UiEvent<bool> onValueChanged;

    void SetIsOn(bool on); // calls onValueChanged when it changes
    void Click() override;
    void OnLateFrame() override;
    void Describe(Fields& f) override;
};

// A horizontal slider dragged along its own rectangle. `fillRect` is stretched to the value and
// `handleRect` (optional) follows it.
class Slider : public Control {
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    UiEvent<float> onValueChanged;

    float value() const { return value_; }
    void SetValue(float v); // clamped; calls onValueChanged when it changes
    float normalizedValue() const;

    void PointerDown(const PointerEvent& e) override;
    void PointerDrag(const PointerEvent& e) override;
    void OnLateFrame() override;
    void Describe(Fields& f) override;

private:
    void SetFromScreen(glm::vec2 point);
    float value_ = 0;
};

} // namespace nb
