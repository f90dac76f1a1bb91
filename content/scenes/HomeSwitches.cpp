/*
 * Attaches the game's switch and door components to objects the home has already built, and hands
 * each one the things it acts on: a screen, a light, an animator, a renderer or an interaction
 * target. A null marker is skipped together with its whole block, so a home may lack any of these
 * fittings. The home must be built first, since nothing here looks objects up by name.
 */
#include "content/scenes/HomeSwitches.h"

#include "content/home/Home.h"
#include "engine/anim/Animator.h"
#include "engine/anim/InteractionSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/tasks/Switches.h"

namespace nb {

namespace {

// Passes a null marker through as a null reference, so a missing interaction spot leaves the
// switch without a target instead of being dereferenced.
Ref<InteractionObject> Target(const Ref<SceneObject>& o) {
    return o ? o->GetComponent<InteractionObject>() : nullptr;
}

Ref<Animator> AnimatorOf(const Ref<SceneObject>& o) {
    return o ? o->GetComponent<Animator>() : nullptr;
}

} // namespace

void AddHomeSwitches(Scene&, const HomeMarkers& home) {
    if (home.tvSwitch) {
        auto& tv = home.tvSwitch->AddComponent<TVSwitch>();
        tv.tvScreen = home.tvScreen;
        tv.interactionObject = Target(home.tvInteraction);
    }
    if (home.lightSwitch) {
        auto& light = home.lightSwitch->AddComponent<LightSwitch>();
        light.switchAnima = AnimatorOf(home.lightSwitch);
        light.interactionObject = Target(home.lightInteraction);
        light.light = {home.bedroomLight};
    }
    if (home.fanSwitch) {
        auto& fan = home.fanSwitch->AddComponent<FanSwitch>();
        fan.fans = {AnimatorOf(home.fanHead)};
        fan.interactionObject = Target(home.fanInteraction);
    }
    if (home.stoveFireTrigger) {
        auto& fire = home.stoveFireTrigger->AddComponent<FireSwitch>();
        fire.firePoint = home.stoveBurner ? home.stoveBurner->GetComponent<MeshRenderer>() : nullptr;
        // The burner's ring glows blue once the gas is lit.
        auto lit = Material::Make({0.25f, 0.35f, 0.6f, 1}, "BurnerLit");
        lit->emissionColor = {0.25f, 0.45f, 1.0f};
        lit->shininess = 48;
        lit->specular = 0.4f;
        fire.firePointMaterial = lit;
        fire.fireLight = home.stoveFireLight;
        // Triggers meet only when one side has a body; the carried candle has none.
        home.stoveFireTrigger->AddComponent<Rigidbody>().isKinematic = true;
    }
    // The door comes before its switch because the switch keeps a pointer to it. The switch's
    // marker is tested inside this block, so without a door no switch is added, while a door may
    // stand without one.
    if (home.showerDoor) {
        auto& door = home.showerDoor->AddComponent<Door>();
        door.doorCollider = home.showerDoorCollider;
        if (home.showerDoorSwitch) {
            auto& doorSwitch = home.showerDoorSwitch->AddComponent<DoorSwitch>();
            doorSwitch.door = &door;
            doorSwitch.interactionObject = Target(home.showerDoorInteraction);
        }
    }
    if (home.bathtubTap) {
        auto& tap = home.bathtubTap->AddComponent<BathubSwitch>();
        tap.switchAnima = AnimatorOf(home.bathtubTap);
        tap.waterLoseAnima = AnimatorOf(home.bathWater);
    }
}

} // namespace nb
