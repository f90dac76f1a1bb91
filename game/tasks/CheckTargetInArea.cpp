/*
 * Keeps a flag that tells whether the watched object is within this trigger: stay events raise it,
 * the exit event lowers it, and both ignore other objects.
 */
#include "game/tasks/CheckTargetInArea.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace nb {

void CheckTargetInArea::Watch(SceneObject* watched) {
    SceneObject& area = object();
    if (!area.GetComponent<Rigidbody>()) area.AddComponent<Rigidbody>().isKinematic = true;
    for (Collider* volume : area.GetComponents<Collider>()) volume->meetsOnly = watched;
    target = watched;
    // A new watch begins as outside; an object already within raises the flag at its next stay
    // event.
    inArea = false;
}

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
