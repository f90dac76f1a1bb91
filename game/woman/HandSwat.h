#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace nb {

class InteractionObject;
class InteractionSystem;

// Aims her swats: while her hand is out to hit (its weapon in use) and the mosquito is within her
// arm's reach of her right shoulder, her right hand reaches for where the mosquito is, so that the
// hand's weapon meets it instead of sweeping the air at a fixed height.
class HandSwat final : public Component {
public:
    Ref<SceneObject> handWeapon;  // the hand's weapon; its `use` says she is swinging
    Ref<Transform> shoulder;      // her right upper arm
    Ref<InteractionSystem> hands; // her IK rig's hand interactions
    float reach = 0.6f;           // from the shoulder, metres: her arm and the hand's weapon
    float swatSeconds = 0.22f;    // hand to the target
    float returnSeconds = 0.35f;  // and back

    void OnWake() override;
    void OnFrame() override;
    void Describe(Fields& f) override;

    // Whether her hand can reach `at` from her shoulder.
    bool Reaches(const glm::vec3& at) const;
    int swats() const { return swatCount; }

private:
    Ref<InteractionObject> target; // follows the mosquito while a swat is on its way
    int swatCount = 0;
};

} // namespace nb
