/*
 * Each switch here keeps its state in a bool `open`, and what it controls is brought into line
 * with that bool. The television, lamps, fans, flame and door are compared or set in OnFrame, so a
 * value written straight to `open` takes effect without Switch(). The light's rocker and the
 * bathtub animations move only inside Switch(), through PlayFrom. A DoorSwitch works on the state
 * held by its Door, which also turns its collider on the physics step.
 */
#include "game/tasks/Switches.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/anim/InteractionSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"

namespace nb {

namespace {

// Plays `state` forwards or backwards from where it is now, so a second press before the first
// animation ends turns it round instead of restarting it. A state never played starts at its
// beginning going forwards, or at its end going backwards.
float PlayFrom(Animator& animator, std::string_view state, bool forwards) {
    // The clamp covers a clip whose time lies outside 0 to 1: a recorded time of 1.7 is played
    // back from 1.0. A rocker turned round at 0.4 goes on from 0.4 with speed -1.
    AnimatorStateInfo info = animator.GetCurrentStateInfo(0);
    float time = info.IsName(state) ? std::clamp(info.normalizedTime, 0.0f, 1.0f) : (forwards ? 0.0f : 1.0f);
    animator.speed = forwards ? 1.0f : -1.0f;
    animator.Play(state, 0, time);
    // Handed back so that a second animator can be started at the same point, as the bathtub water
    // is.
    return time;
}

} // namespace

void SwitchOnReach(const Ref<InteractionObject>& target, Component& owner, std::function<void()> flip) {
    if (!target) return;
    // `flip` captures the switch as a plain pointer, while the listener is stored on the target
    // and may outlive the switch. The Ref is tested first because it reads null once the component
    // is gone.
    target->AddTriggerListener([alive = Ref<Component>(&owner), flip = std::move(flip)] {
        if (alive) flip();
    });
}

// ---- television ------------------------------------------------------------------------------

void TVSwitch::OnStart() {
    SwitchOnReach(interactionObject, *this, [this] { Switch(); });
}

void TVSwitch::OnFrame() {
    if (tvScreen && tvScreen->activeSelf() != open) tvScreen->SetActive(open);
}

void TVSwitch::Describe(Fields& f) {
    f("open", open);
    f("tvScreen", tvScreen);
    f("interactionObject", interactionObject);
    f.Method("Switch", [this](const Json&) -> Json {
        Switch();
        return nullptr;
    });
}

// ---- ceiling light ---------------------------------------------------------------------------

void LightSwitch::OnStart() {
    if (switchAnima) switchAnima->StartPlayback();
    SwitchOnReach(interactionObject, *this, [this] { Switch(); });
}

void LightSwitch::Switch() {
    open = !open;
    // The rocker shows the new state: up while on, down while off.
    if (switchAnima) PlayFrom(*switchAnima, "Switch", open);
}

void LightSwitch::OnFrame() {
    // The lamps follow on the frame after a flip; the comparison keeps SetEnabled to real changes,
    // and empty entries are passed over.
    for (const Ref<Light>& lamp : light)
        if (lamp && lamp->enabled() != open) lamp->SetEnabled(open);
}

void LightSwitch::Describe(Fields& f) {
    f("open", open);
    f("switchAnima", switchAnima);
    f("interactionObject", interactionObject);
    f("light", light);
    f.Method("Switch", [this](const Json&) -> Json {
        Switch();
        return nullptr;
    });
}

// ---- fan -------------------------------------------------------------------------------------

void FanSwitch::OnStart() {
    SwitchOnReach(interactionObject, *this, [this] { Switch(); });
}

void FanSwitch::OnFrame() {
    for (const Ref<Animator>& fan : fans)
        if (fan) fan->SetBool("Open", open);
}

void FanSwitch::Describe(Fields& f) {
    f("fans", fans);
    f("interactionObject", interactionObject);
    f("open", open);
    f.Method("Switch", [this](const Json&) -> Json {
        Switch();
        return nullptr;
    });
}

// ---- stove flame -----------------------------------------------------------------------------

void FireSwitch::OnStart() {
    if (fireLight) fireLight->SetActive(false);
}

void FireSwitch::OnFrame() {
    // An active light marks the burner as already lit, so the material is copied at the moment of
    // lighting and not on every later frame.
    if (!open || !fireLight || fireLight->activeInHierarchy()) return;
    if (firePoint && firePointMaterial) firePoint->material().CopyPropertiesFromMaterial(*firePointMaterial);
    fireLight->SetActive(true);
}

void FireSwitch::OnTriggerEnter(Collider& other) {
    // This only goes one way: nothing in the class sets `open` back to false.
    if (!open && other.object().tag == "Fire") open = true;
}

void FireSwitch::Describe(Fields& f) {
    f("open", open);
    f("firePoint", firePoint);
    f("fireLight", fireLight);
}

// ---- doors -----------------------------------------------------------------------------------

void Door::OnStart() {
    animator = GetComponent<Animator>();
    if (!animator) return;
    // Holds the door still until the first PlayFrom, which sets the speed to 1 or -1.
    animator->speed = 0;
    animator->StartPlayback();
}

void Door::OnFrame() {
    // Catches a change of `open` whoever wrote it. `lastOpen` begins as false, so a door whose
    // `open` is true from the start swings open on its first frame.
    if (open == lastOpen) return;
    lastOpen = open;
    if (animator) PlayFrom(*animator, "Open", open);
}

void Door::OnPhysicsStep() {
    // The collider should be enabled exactly when the door is closed, so equal values mean it is
    // out of step: enabled and open gives SetEnabled(false).
    if (doorCollider && doorCollider->enabled() == open) doorCollider->SetEnabled(!open);
}

void Door::Describe(Fields& f) {
    f("open", open);
    f("lastOpen", lastOpen);
    f("animator", animator);
    f("doorCollider", doorCollider);
}

void DoorSwitch::OnStart() {
    SwitchOnReach(interactionObject, *this, [this] { Switch(); });
}

void DoorSwitch::Switch() {
    if (!door) return;
    // The door's own value is flipped, not this switch's copy, so two switches can share a door:
    // if one opened it, a press on the other closes it although its own `open` was still false.
    door->open = !door->open;
    open = door->open;
}

void DoorSwitch::Describe(Fields& f) {
    f("interactionObject", interactionObject);
    f("door", door);
    f("open", open);
    f.Method("Switch", [this](const Json&) -> Json {
        Switch();
        return nullptr;
    });
}

// ---- bathtub tap -----------------------------------------------------------------------------

void BathubSwitch::OnStart() {
    if (switchAnima) switchAnima->StartPlayback();
    if (waterLoseAnima) waterLoseAnima->StartPlayback();
}

void BathubSwitch::Switch() {
    open = !open;
    if (!switchAnima) return;
    // The handle decides where both are; the water follows it exactly.
    float time = PlayFrom(*switchAnima, "Switch", open);
    if (waterLoseAnima) {
        // Copying speed as well as time keeps both in step: a handle turned back at 0.3 starts the
        // water at 0.3 with speed -1.
        waterLoseAnima->speed = switchAnima->speed;
        waterLoseAnima->Play("WaterLose", 0, time);
    }
}

void BathubSwitch::Describe(Fields& f) {
    f("open", open);
    f("waterLoseAnima", waterLoseAnima);
    f("switchAnima", switchAnima);
    f.Method("Switch", [this](const Json&) -> Json {
        Switch();
        return nullptr;
    });
}

} // namespace nb
