#pragma once
#include "engine/core/Component.h"

namespace nb {

// A trigger volume that tells whether one watched object is inside it.
class CheckTargetInArea final : public Component {
public:
    Ref<SceneObject> target;
    bool inArea = false;

    // Watches `watched` from now on. Triggers meet only where one side has a body, and neither her
    // hit zones nor the home's items always have one: the area brings its own, and its volumes
    // meet only what it watches.
    void Watch(SceneObject* watched);
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void Describe(Fields& f) override;
};

} // namespace nb
