#pragma once
// The woman as tests and benchmarks need her before her behaviour: her body record, eye and hit
// points behind her two interfaces, the record bound at start.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "game/shared/Interfaces.h"
#include "game/woman/Human.h"
#include "game/woman/NavMeshAI.h"

namespace nb::test {

class WomanDouble final : public Component, public IHuman, public IDestructibleObjects {
public:
    Human record;
    Ref<SceneObject> eyePoint;
    int _hp = 0;
    bool walks = false;  // takes the record's walking step every frame
    Ref<Transform> goal; // if set, she walks there from the start

    Human* human() const override { return const_cast<Human*>(&record); }
    void SetHuman(Human* value) override {
        if (value) record = *value;
    }
    SceneObject* eye() const override { return eyePoint.get(); }
    void SetEye(SceneObject* value) override { eyePoint = value; }
    int hp() const override { return _hp; }
    void SetHp(int value) override { _hp = value; }
    void BeAttack(int attack) override { record.BeAttack(attack); }

    void OnStart() override {
        record.Init(object());
        if (!goal) return;
        walks = true;
        record.SetMeshAIPath({goal});
        if (record.meshAI) record.meshAI->ExecutionPath(0);
    }
    void OnFrame() override {
        if (walks) record.Move();
    }
    void Describe(Fields& f) override {
        f("human", record);
        f("eye", eyePoint);
        f("_hp", _hp);
        f("walks", walks);
        f("goal", goal);
    }
};

} // namespace nb::test
