#pragma once
#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "game/shared/Interfaces.h"

namespace nb {

class AudioSource;

// The insecticide can she takes from her bag: while `use` is on it fires a puff every `attackTime`
// seconds from its spout; each puff hurts the mosquito on contact.
class Insecticide final : public Component, public IHumanWeapon {
public:
    Prefab sprayPre;
    Ref<Transform> spoutPos; // carries a LookTarget: she aims it at the mosquito
    float spraySpeed = 1;
    float attackTime = 1;
    float desTime = 3;
    int puffAttack = 0; // hit points a puff takes; 0: as the puff template has it

    bool use() const override { return _use; }
    void SetUse(bool value) override { _use = value; }
    int puffsFired() const { return puffs; }
    SceneObject* latestPuff() const { return lastPuff.get(); }

    void OnStart() override;
    void OnFrame() override;
    void Describe(Fields& f) override;

private:
    Ref<AudioSource> audioSource;
    float staAttackTime = 0;
    bool _use = false;
    int puffs = 0;
    Ref<SceneObject> lastPuff; // reads null once it is gone
};

// A bottle that sprays the same way while a level switches it on; its puffs keep the `use` their
// template was made with.
class SprayBottle final : public Component, public IHumanWeapon {
public:
    Prefab sprayPre;
    Ref<Transform> spoutPos;
    float spraySpeed = 1;
    float sprayTime = 1;
    float desTime = 3;

    bool use() const override { return _use; }
    void SetUse(bool value) override { _use = value; }
    int puffsFired() const { return puffs; }
    SceneObject* latestPuff() const { return lastPuff.get(); }

    void OnStart() override;
    void OnFrame() override;
    void Describe(Fields& f) override;

private:
    Ref<AudioSource> audioSource;
    float staSprayTime = 0;
    bool _use = false;
    int puffs = 0;
    Ref<SceneObject> lastPuff; // reads null once it is gone
};

} // namespace nb
