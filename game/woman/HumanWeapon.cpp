/*
 * Deals `attack` once per trigger entry, provided `_use` is on and the entering object is tagged
 * "Player" and has an IDestructibleObjects.
 */
#include "game/woman/HumanWeapon.h"

#include "engine/physics/Collider.h"

namespace nb {

void HumanWeapon::OnTriggerEnter(Collider& other) {
    if (!_use || !other.object().CompareTag("Player")) return;
    if (auto* target = other.object().GetComponent<IDestructibleObjects>()) target->BeAttack(attack);
}

void HumanWeapon::Describe(Fields& f) {
    f("attack", attack);
    f("_use", _use);
    f.Property(
        "use", [this] { return use(); }, [this](bool v) { SetUse(v); });
}

} // namespace nb
