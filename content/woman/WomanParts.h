#pragma once
#include "engine/core/Component.h"

namespace nb {

// Drives the walk layers from the "Forward" blend while the base layer stands in "Move"; the arm
// swing gives way to the attack layers.
class WalkBlend final : public Component {
public:
    float gate = 0; // 0..1, eased: she is standing in "Move"
    void OnFrame() override;
    void Describe(Fields& f) override { f("gate", gate); }
};

} // namespace nb
