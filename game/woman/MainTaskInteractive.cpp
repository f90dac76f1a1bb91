/*
 * Passes the chosen hand and the current target to the interaction system; no target means a
 * silent return, while a target without a system gives a warning.
 */
#include "game/woman/MainTaskInteractive.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace nb {

void MainTaskInteractive::InteractionTarget() {
    if (!target) return;
    if (!interactionSystem) {
        WarnOnce("interactionSystem is not set");
        return;
    }
    interactionSystem->StartInteraction(bipedEffector, *target, true);
}

void MainTaskInteractive::Describe(Fields& f) {
    f("interactionSystem", interactionSystem);
    f("target", target);
    f("bipedEffector", bipedEffector);
    f.Method("InteractionTarget", [this](const Json&) {
        InteractionTarget();
        return Json();
    });
}

} // namespace nb
