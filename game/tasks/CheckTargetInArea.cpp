/*
 * Compares each reported collider's object with the target: staying in the volume sets the flag,
 * leaving clears it, and other objects are ignored.
 */
#include "game/tasks/CheckTargetInArea.h"

#include "engine/physics/Collider.h"

namespace nb {

void CheckTargetInArea::OnTriggerStay(Collider& other) {
    if (target && &other.object() == target.get()) inArea = true;
}

void CheckTargetInArea::OnTriggerExit(Collider& other) {
    if (target && &other.object() == target.get()) inArea = false;
}

void CheckTargetInArea::Describe(Fields& f) {
    f("target", target);
    f("inArea", inArea);
}

} // namespace nb
