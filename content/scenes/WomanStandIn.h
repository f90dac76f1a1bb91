#pragma once
#include <string>

#include "engine/core/Component.h"
#include "game/shared/Interfaces.h"
#include "game/woman/Human.h"

namespace nb {

// Holds her place until her behaviour comes: she lies asleep in bed, can be drawn from and stung,
// and keeps her body record. Pose: a state of her model's animator, played when she starts.
class WomanStandIn final : public Component, public IHuman, public IDestructibleObjects {
public:
    std::string pose = "SleepUp";
    Human body;
    int maxHp = 0; // her full hit points, for the battle display's bar
    Ref<SceneObject> eyePoint;

    void OnStart() override;
    void Describe(Fields& f) override;

    Human* human() const override { return const_cast<Human*>(&body); }
    void SetHuman(Human* value) override {
        if (value) body = *value;
    }
    SceneObject* eye() const override { return eyePoint.get(); }
    void SetEye(SceneObject* value) override { eyePoint = value; }
    int hp() const override { return _hp; }
    void SetHp(int value) override { _hp = value; }
    void BeAttack(int attack) override { _hp -= attack; }

private:
    int _hp = 100;
};

} // namespace nb
