#pragma once
#include "engine/core/Component.h"

namespace nb {

// A garment piece that wears a bone: takes the bone's world pose after animation and IK, so one
// garment object can hold pieces for several bones and be shown or hidden as a whole.
class BoneAttachment final : public Component {
public:
    Ref<Transform> bone;
    void OnLateFrame() override;
    void Describe(Fields& f) override { f("bone", bone); }
};

// Drives the walk layers from the "Forward" blend while the base layer stands in "Move"; the arm
// swing gives way to the attack layers.
class WalkBlend final : public Component {
public:
    float gate = 0; // 0..1, eased: she is standing in "Move"
    void OnFrame() override;
    void Describe(Fields& f) override { f("gate", gate); }
};

} // namespace nb
