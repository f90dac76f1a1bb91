#pragma once
#include "engine/core/Component.h"
#include "game/shared/GameMode.h"

namespace nb {

// A hit zone: marks a collider of her body (tagged "Human") as the body part the mosquito stings.
class HumanSkin final : public Component {
public:
    BloodType bloodType = BloodType::Normal;

    void Describe(Fields& f) override { f("bloodType", bloodType); }
};

} // namespace nb
