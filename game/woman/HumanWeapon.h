#pragma once
#include "engine/core/Component.h"
#include "game/shared/Interfaces.h"

namespace nb {

// Her hand, or a spray puff: hurts the mosquito when it enters the trigger while `use` is on.
class HumanWeapon final : public Component, public IHumanWeapon {
public:
    int attack = 1;

    bool use() const override { return _use; }
    void SetUse(bool value) override { _use = value; }

    void OnTriggerEnter(Collider& other) override;
    void Describe(Fields& f) override;

private:
    bool _use = false;
};

} // namespace nb
