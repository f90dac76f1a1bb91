/*
 * Turns the pointer events of the Control on the same object into the isDown flag.
 */
#include "game/levelflow/OnButtonPressed.h"

#include "engine/ui/Control.h"

namespace nb {

void OnButtonPressed::OnStart() {
    Control* control = GetComponent<Control>();
    if (!control) return;
    // The listeners hold a Ref and test it, so an event finding it empty does nothing.
    Ref<OnButtonPressed> self(this);
    control->onPointerDown.AddListener([self] {
        if (self) self->OnPointerDown();
    });
    control->onPointerUp.AddListener([self] {
        if (self) self->OnPointerUp();
    });
    control->onPointerLeave.AddListener([self] {
        if (self) self->OnPointerExit();
    });
}

void OnButtonPressed::Describe(Fields& f) {
    f("isDown", isDown);
}

} // namespace nb
