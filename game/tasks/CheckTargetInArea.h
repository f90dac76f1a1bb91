#pragma once
#include "engine/core/Component.h"

namespace nb {

// A trigger volume that tells whether one watched object is inside it.
class CheckTargetInArea final : public Component {
public:
    Ref<SceneObject> target;
    bool inArea = false;

    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;
    void Describe(Fields& f) override;
};

} // namespace nb
