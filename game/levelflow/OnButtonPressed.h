#pragma once
#include "engine/core/Component.h"

namespace nb {

// On the action button: whether a finger (or Space / gamepad A) holds it.
class OnButtonPressed final : public Component {
public:
    bool isDown = false;

    void OnStart() override;
    void Describe(Fields& f) override;

    // The button's pointer events.
    void OnPointerDown() { isDown = true; }
    void OnPointerUp() { isDown = false; }
    void OnPointerExit() { isDown = false; }
};

} // namespace nb
