#pragma once
#include "engine/core/Component.h"

namespace nb {

// Keeps its object's forward axis on `target` (the spout of the can she holds, on the mosquito).
// Without a target it keeps its last orientation.
class LookTarget final : public Component {
public:
    Ref<Transform> target;

    void OnFrame() override;
    void Describe(Fields& f) override { f("target", target); }
};

} // namespace nb
