#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "game/shared/Interfaces.h"

namespace nb {

class Animator;
class Collider;
class InteractionObject;
class Light;
class Material;
class MeshRenderer;

// The switches, doors and taps of the home. `open` is each one's state, read by the level tasks;
// the woman works the ones with an `interactionObject` with her right hand, and the switch flips
// at the trigger moment of her reach.

// Runs Switch() whenever a hand's reach for `target` comes to its trigger moment.
void SwitchOnReach(const Ref<InteractionObject>& target, Component& owner, std::function<void()> flip);

class TVSwitch final : public Component, public ISwitch {
public:
    bool open = false;
    Ref<SceneObject> tvScreen;
    Ref<InteractionObject> interactionObject;

    void OnStart() override;
    void OnFrame() override;
    void Switch() override { open = !open; }
    void Describe(Fields& f) override;
};

class LightSwitch final : public Component {
public:
    bool open = false;
    Ref<Animator> switchAnima; // "Switch"
    Ref<InteractionObject> interactionObject;
    std::vector<Ref<Light>> light;

    void OnStart() override;
    void OnFrame() override;
    void Switch();
    void Describe(Fields& f) override;
};

class FanSwitch final : public Component {
public:
    std::vector<Ref<Animator>> fans; // bool "Open"
    Ref<InteractionObject> interactionObject;
    bool open = false;

    void OnStart() override;
    void OnFrame() override;
    void Switch() { open = !open; }
    void Describe(Fields& f) override;
};

// The stove's burner: lit once by something tagged "Fire" entering its trigger.
class FireSwitch final : public Component {
public:
    bool open = false;
    std::shared_ptr<Material> firePointMaterial;
    Ref<MeshRenderer> firePoint;
    Ref<SceneObject> fireLight;

    void OnStart() override;
    void OnFrame() override;
    void OnTriggerEnter(Collider& other) override;
    void Describe(Fields& f) override;
};

// A door that swings with "Open" and blocks its doorway (for flight and her path) while closed.
class Door final : public Component {
public:
    bool open = false;
    Ref<Collider> doorCollider;

    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void Describe(Fields& f) override;

private:
    bool lastOpen = false;
    Ref<Animator> animator;
};

class DoorSwitch final : public Component {
public:
    Ref<InteractionObject> interactionObject;
    Ref<Door> door;
    bool open = false;

    void OnStart() override;
    void Switch();
    void Describe(Fields& f) override;
};

// The bathtub tap: the handle turns ("Switch") and the water drains or fills ("WaterLose").
class BathubSwitch final : public Component, public ISwitch {
public:
    bool open = false;
    Ref<Animator> waterLoseAnima;
    Ref<Animator> switchAnima;

    void OnStart() override;
    void Switch() override;
    void Describe(Fields& f) override;
};

// Marks an item that a level opens; it has no behaviour of its own.
class OpenItme final : public Component {};

} // namespace nb
