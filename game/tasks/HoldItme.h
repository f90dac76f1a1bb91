#pragma once
#include "engine/core/Component.h"

namespace nb {

class Rigidbody;

// An item the mosquito can carry: picked up onto its attachment point without physics, dropped
// with a fresh falling body.
class HoldItme final : public Component {
public:
    bool hold = false;          // carried now
    Ref<Rigidbody> rig;         // the item's body (set in the scene)
    Ref<SceneObject> rigFather; // the object that carries `rig`, taken when the scene starts

    void OnStart() override;
    void Describe(Fields& f) override;

    // Toggles carrying; `user` is the mosquito's attachment point.
    void Hold(SceneObject& user);
};

} // namespace nb
