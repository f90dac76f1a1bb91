/*
 * Assembles the objects a level adds around the woman: spray puffs, the can and bottle that fire
 * them, and the behaviour components on her root. The builders are chained by function pointer:
 * AddWomanBehaviour gives the bag BuildInsecticideCan, which gives the can BuildInsecticidePuff,
 * and MakeSprayBottle does the same with BuildFoamPuff. AddWomanBehaviour and StartAsleep look
 * things up on a root that already has its "Model" child and components, so they must run after
 * the woman herself is built.
 */
#include "content/woman/WomanLevel.h"

#include "content/effects/PuffCloud.h"
#include "content/woman/WomanPrefab.h"
#include "engine/anim/Animator.h"
#include "engine/anim/InteractionSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/model/Model.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/woman/Bag.h"
#include "game/woman/ChangingFace.h"
#include "game/woman/ClearFall.h"
#include "game/woman/HandSwat.h"
#include "game/woman/HumanWeapon.h"
#include "game/woman/Insecticide.h"
#include "game/woman/LookTarget.h"
#include "game/woman/Spray.h"
#include "game/woman/Woman.h"

namespace nb {

namespace {

constexpr const char* kCanModel = "models/insecticide.glb";

// Shared by both puff builders, which differ only in name and tint. The picture sits on a child
// object while the body, trigger and hit logic sit on the parent, so the cloud can turn to the
// camera without turning the collider.
SceneObject& Puff(Scene& scene, Transform* parent, const char* name, const glm::vec3& colour, bool harmful) {
    SceneObject& puff = scene.CreateObject(name, parent);
    // A soft cloud that faces the camera and fades; lit like the room, a little glow of its own.
    SceneObject& cloud = scene.CreateObject("Cloud", &puff.transform());
    // A new material for each puff, so fading one leaves the others alone. Its alpha starts at 0,
    // so the cloud is fully transparent until something raises it.
    auto look = Material::Make({colour, 0}, name);
    look->texture = PuffCloud::CloudTexture();
    look->alphaMode = AlphaMode::Blend;
    look->emissionColor = colour * 0.6f;
    look->specular = 0;
    look->doubleSided = true;
    cloud.AddComponent<MeshRenderer>(Mesh::Plane(0.24f, 0.24f), look).castShadows = false;
    // The cloud component gets the same material the renderer draws with, so what it changes there
    // shows on the plane.
    cloud.AddComponent<PuffCloud>().material = look;
    auto& body = puff.AddComponent<Rigidbody>();
    body.useGravity = false;
    body.mass = 0.01f;
    auto& trigger = puff.AddComponent<SphereCollider>();
    trigger.radius = 0.05f;
    // As a trigger the puff reports what it overlaps instead of pushing it away.
    trigger.isTrigger = true;
    puff.AddComponent<HumanWeapon>().SetUse(harmful);
    puff.AddComponent<Spray>();
    return puff;
}

} // namespace

SceneObject& BuildInsecticidePuff(Scene& scene, Transform* parent) {
    // The can arms every puff it fires; the template itself is off.
    return Puff(scene, parent, "InsecticidePuff", {0.78f, 0.95f, 0.72f}, false);
}

SceneObject& BuildFoamPuff(Scene& scene, Transform* parent) {
    return Puff(scene, parent, "FoamPuff", {0.97f, 0.97f, 1.0f}, false);
}

SceneObject& BuildInsecticideCan(Scene& scene, Transform* parent) {
    SceneObject& can = scene.CreateObject("Insecticide", parent);
    // The tin, its label and spray head are one model laid out from the grip (the can's origin).
    InstantiateModel(scene, FindModel(kCanModel).get(), "InsecticideCan", &can.transform());
    // Solid, tin and cap: the mosquito bumps into it and the camera keeps out of it.
    auto& solid = can.AddComponent<CapsuleCollider>();
    solid.radius = 0.034f;
    solid.height = 0.23f;
    solid.center = {0, 0.04f, 0};
    SceneObject& spout = scene.CreateObject("Spout", &can.transform());
    spout.transform().SetLocalPosition({0, 0.17f, 0});
    spout.AddComponent<LookTarget>();

    auto& source = can.AddComponent<AudioSource>();
    source.playOnAwake = false;
    auto& insecticide = can.AddComponent<Insecticide>();
    // This is the builder function itself, not a finished puff, so its signature must stay
    // (Scene&, Transform*).
    insecticide.sprayPre = BuildInsecticidePuff;
    insecticide.spoutPos = spout.transform();
    return can;
}

// Adds its parts without checking for earlier ones, so call it once per bottle; a second call
// would add another spout and another set of components.
void MakeSprayBottle(SceneObject& bottle) {
    SceneObject& spout = bottle.scene().CreateObject("Spout", &bottle.transform());
    spout.transform().SetLocalPosition({0, 0.11f, 0});
    spout.transform().SetLocalEulerAngles({-30, 0, 0});
    bottle.AddComponent<AudioSource>().playOnAwake = false;
    auto& spray = bottle.AddComponent<SprayBottle>();
    spray.sprayPre = BuildFoamPuff;
    spray.spoutPos = spout.transform();
}

Woman& AddWomanBehaviour(SceneObject& root, const Human& record) {
    root.AddComponent<Bag>().SetPlacements({BuildInsecticideCan});
    auto& woman = root.AddComponent<Woman>();
    // SetHuman takes a non-const pointer, so the const is cast off here. Woman receives the
    // address of the caller's record, not of a copy made here.
    woman.SetHuman(const_cast<Human*>(&record));
    // Turns a bone name into a path from the root and gives null if nothing is there. For example,
    // ("Head", "Eye") becomes "Model/Pelvis/Spine/Chest/Neck/Head/Eye".
    auto find = [&](const char* bone, const char* child = nullptr) -> SceneObject* {
        std::string path = "Model/" + WomanBonePath(bone) + (child ? std::string("/") + child : "");
        Transform* found = root.transform().Find(path);
        return found ? &found->object() : nullptr;
    };
    woman.SetEye(find("Head", "Eye"));
    woman.handWeapon = find("RightHand", "HandWeapon");
    // The holds are dereferenced to reach their transform, so each is tested first; one that is
    // not found leaves the field at its default.
    if (SceneObject* hold = find("LeftHand", "LeftHandHold")) woman.leftHand = hold->transform();
    if (SceneObject* hold = find("RightHand", "RightHandHold")) woman.rightHand = hold->transform();
    auto& swat = root.AddComponent<HandSwat>();
    swat.handWeapon = woman.handWeapon;
    if (SceneObject* shoulder = find("RightUpperArm")) swat.shoulder = shoulder->transform();
    // The InteractionSystem must already be on the root, where the prefab's Rig puts it; otherwise
    // this lookup finds nothing.
    swat.hands = root.GetComponent<InteractionSystem>();
    root.AddComponent<ClearFall>().woman = woman;
    return woman;
}

void StartAsleep(SceneObject& woman) {
    if (Transform* model = woman.transform().Find("Model"))
        if (auto* animator = model->object().GetComponent<Animator>()) {
            // The parameter is set before the state is started, so the controller already has it
            // when it next evaluates.
            animator->SetBool("InBed", true);
            animator->Play("SleepUp", 0, 0);
        }
    // "Sleeping" must match a face animation registered by the prefab; that one keeps frame 2,
    // eyes shut, at both of its keys.
    if (auto* face = woman.GetComponent<ChangingFace>()) face->Play("Sleeping", 0);
}

} // namespace nb
