#pragma once
#include "engine/anim/InteractionSystem.h"
#include "engine/core/Component.h"

namespace nb {

// Starts her hand's interaction with the switch a level task aimed her at.
class MainTaskInteractive final : public Component {
public:
    Ref<InteractionSystem> interactionSystem;
    Ref<InteractionObject> target; // set by the level main tasks
    FullBodyEffector bipedEffector = FullBodyEffector::RightHand;

    void InteractionTarget();
    void Describe(Fields& f) override;
};

} // namespace nb
