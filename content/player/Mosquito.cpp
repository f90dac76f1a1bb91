#include "content/player/Mosquito.h"

#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "content/player/BlobShadow.h"
#include "content/player/MosquitoLean.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Resources.h"
#include "engine/model/Model.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "game/player/CameraRig.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerManager.h"

namespace nb {

namespace {

// Sizes in metres: the body is about 3.5 cm from proboscis tip to abdomen end, a little larger
// than life so it reads on a phone, and its centre sits 2 cm behind the tip, well inside the
// 5 cm mouth check.
constexpr float kColliderRadius = 0.008f;
constexpr float kColliderLength = 0.04f;
// The rest position of the proboscis. Clips that key its position start and end here, so it does
// not jump when states change.
const glm::vec3 kProboscisPos{0, -0.0005f, 0.0175f};

struct Meshes {
    std::shared_ptr<Mesh> sphere = Mesh::Sphere(0.5f, 14, 10);
    std::shared_ptr<Mesh> capsule = Mesh::Capsule(0.5f, 2, 12, 4);
    std::shared_ptr<Mesh> cylinder = Mesh::Cylinder(0.5f, 1, 8);
};
// Built on first use and then shared, so later mosquitoes reuse the same meshes.
const Meshes& SharedMeshes() {
    static const Meshes meshes;
    return meshes;
}

// ---- animation --------------------------------------------------------------------------------

constexpr const char* kBody = "Lean/Body";
// Paths start at the object that carries the Animator, which is the model itself. They go through
// "Lean", but no clip here keys "Lean" itself, so its pose is left to MosquitoLean.
constexpr const char* kWingL = "Lean/Body/WingL";
constexpr const char* kWingR = "Lean/Body/WingR";
constexpr const char* kAbdomen = "Lean/Body/Abdomen";
constexpr const char* kProboscis = "Lean/Body/Proboscis";

// Wings beating: left wing up is a negative roll, the right mirrors it.
void Flap(AnimationClip& clip, float period, float length, float up = 55, float down = 25) {
    AnimationClip::Keys<glm::vec3> left, right;
    // Keys the raised pose at each full period and the lowered pose halfway between. For period
    // 0.08 and length 0.08 that gives up at 0, down at 0.04 and up at 0.08, so a looping clip ends
    // in the pose it began with. The small tolerance keeps the last key when repeated adding lands
    // slightly past the length.
    for (float t = 0; t <= length + 1e-4f; t += period) {
        left.push_back({t, {0, 0, -up}});
        right.push_back({t, {0, 0, up}});
        // Skips the half beat after the last full one, which would lie beyond the end of the clip.
        if (t + period / 2 <= length) {
            left.push_back({t + period / 2, {0, 0, down}});
            right.push_back({t + period / 2, {0, 0, -down}});
        }
    }
    clip.Euler(kWingL, left, Interpolation::Smooth).Euler(kWingR, right, Interpolation::Smooth);
}

// Makes the controller once and returns the same one on later calls, so models share it and must
// not change it for themselves.
ControllerPtr MosquitoController() {
    static const ControllerPtr controller = [] {
        auto move = std::make_shared<AnimationClip>("Move", 0.08f, true);
        Flap(*move, 0.08f, 0.08f);
        move->Position(kBody, {{0, {0, 0, 0}}, {0.04f, {0, 0.0004f, 0}}, {0.08f, {0, 0, 0}}},
                       Interpolation::Smooth);
        // These single keys hold the rest pose. They bring back the abdomen, body and proboscis
        // after a state that moved them.
        move->Scale(kAbdomen, {{0, glm::vec3(1)}});
        move->Euler(kBody, {{0, glm::vec3(0)}});
        move->Position(kProboscis, {{0, kProboscisPos}});

        // Drawing: nose down into the skin, wings folded back, the abdomen swelling and easing.
        auto smoking = std::make_shared<AnimationClip>("Smoking", 0.9f, true);
        smoking->Euler(kBody, {{0, {12, 0, 0}}});
        smoking->Euler(kWingL, {{0, {0, -25, 8}}});
        smoking->Euler(kWingR, {{0, {0, 25, -8}}});
        // The first and last keys are equal, so the swelling repeats without a jump every 0.9
        // seconds.
        smoking->Scale(kAbdomen, {{0, glm::vec3(1)}, {0.45f, {1.3f, 1.35f, 1.12f}}, {0.9f, glm::vec3(1)}},
                       Interpolation::Smooth);
        smoking->Position(kBody, {{0, glm::vec3(0)}});
        smoking->Position(kProboscis, {{0, kProboscisPos}});

        // Struck: thrown back and twisted, then righting itself.
        auto beAttack = std::make_shared<AnimationClip>("BeAttack", 0.4f, false);
        beAttack->Position(kBody, {{0, glm::vec3(0)},
                                   {0.05f, {0.004f, 0.005f, -0.006f}},
                                   {0.16f, {-0.003f, -0.002f, 0.002f}},
                                   {0.4f, glm::vec3(0)}});
        beAttack->Euler(
            kBody, {{0, glm::vec3(0)}, {0.05f, {-25, 10, 40}}, {0.16f, {10, -5, -25}}, {0.4f, glm::vec3(0)}});
        beAttack->Scale(kAbdomen, {{0, glm::vec3(1)}});
        // Wider strokes than in flight, 70 up and 40 down. The length is four whole periods, so
        // the wings finish raised, as Move begins.
        Flap(*beAttack, 0.1f, 0.4f, 70, 40);

        // Dying: rolls onto its back and drops, legs and wings still.
        auto dead = std::make_shared<AnimationClip>("Dead", 1.2f, false);
        dead->Euler(kBody, {{0, glm::vec3(0)}, {0.5f, {30, 40, 100}}, {1.2f, {0, 80, 180}}},
                    Interpolation::Smooth);
        // The fall here is only 12 mm within the model; the object's own position is not touched
        // by the clip.
        dead->Position(kBody, {{0, glm::vec3(0)}, {0.3f, {0, 0.003f, 0}}, {1.2f, {0, -0.012f, 0}}},
                       Interpolation::Smooth);
        dead->Euler(kWingL, {{0, {0, 0, -50}}, {0.2f, {0, 0, 20}}, {0.4f, {0, 0, -30}}, {1.2f, {0, -20, 5}}});
        dead->Euler(kWingR, {{0, {0, 0, 50}}, {0.2f, {0, 0, -20}}, {0.4f, {0, 0, 30}}, {1.2f, {0, 20, -5}}});
        dead->Scale(kAbdomen, {{0, glm::vec3(1)}, {1.2f, {0.85f, 0.8f, 1}}});

        // Sting: the proboscis thrusts forward with a lunge of the body.
        auto attack = std::make_shared<AnimationClip>("Attack", 0.3f, false);
        // The tip goes 9 mm out within 0.08 seconds and takes the rest of the clip to draw back.
        // The body's own 5 mm lunge adds to it, since the proboscis is a child of the body.
        attack->Position(
            kProboscis,
            {{0, kProboscisPos}, {0.08f, kProboscisPos + glm::vec3(0, 0, 0.009f)}, {0.3f, kProboscisPos}});
        attack->Position(kBody, {{0, glm::vec3(0)}, {0.08f, {0, 0, 0.005f}}, {0.3f, glm::vec3(0)}});
        attack->Euler(kBody, {{0, glm::vec3(0)}, {0.08f, {8, 0, 0}}, {0.3f, glm::vec3(0)}});
        Flap(*attack, 0.075f, 0.3f);

        auto c = std::make_shared<AnimatorController>();
        // Of these parameters only "Smoking" decides a transition below.
        c->AddReal("Forward").AddReal("Turn").AddBool("Smoking");
        AnimatorLayer& layer = c->AddLayer("Base");
        layer.AddState("Move", move);
        layer.AddState("Smoking", smoking);
        layer.AddState("BeAttack", beAttack);
        layer.AddState("Dead", dead);
        layer.AddState("Attack", attack);
        layer.DefaultState("Move");
        // Drawing follows the "Smoking" flag in both directions, with 0.15 seconds of blending
        // each way.
        layer.AddTransition("Move", "Smoking").When("Smoking", true).Duration(0.15f);
        layer.AddTransition("Smoking", "Move").When("Smoking", false).Duration(0.15f);
        // BeAttack and Attack play to their end and then return to Move by themselves. No
        // transition leads into them or into Dead, so code has to play those states by name, and
        // Dead has no way out but another such call.
        layer.AddTransition("BeAttack", "Move").ExitTime(1).Duration(0.05f);
        layer.AddTransition("Attack", "Move").ExitTime(1).Duration(0.05f);
        c->Validate();
        return ControllerPtr(c);
    }();
    return controller;
}

ControllerPtr EffectController() {
    static const ControllerPtr controller = [] {
        auto idle = std::make_shared<AnimationClip>("Idle", 1.0f, true);
        // Held at zero size, so the flash cannot be seen between stings.
        idle->Scale("", {{0, glm::vec3(0)}});
        auto flash = std::make_shared<AnimationClip>("AttackEffect", 0.25f, false);
        // Grows to a scale of 0.02 in 0.06 seconds and then shrinks to nothing. The sphere has a
        // radius of 0.5, so that is 2 cm across at its widest.
        flash->Scale("", {{0, glm::vec3(0.002f)}, {0.06f, glm::vec3(0.02f)}, {0.25f, glm::vec3(0)}});
        auto c = std::make_shared<AnimatorController>();
        AnimatorLayer& layer = c->AddLayer("Base");
        layer.AddState("Idle", idle);
        layer.AddState("AttackEffect", flash);
        layer.AddTransition("AttackEffect", "Idle").ExitTime(1).Duration(0);
        return ControllerPtr(c);
    }();
    return controller;
}

// ---- models ------------------------------------------------------------------------------------

// One skin's model from content/models, under the mosquito as its number; its clips replace the
// stand-in ones state by state. A file that cannot be read leaves a magenta bead of its size.
SceneObject& BuildModel(Scene& scene, Transform& parent, int index) {
    std::string name = std::to_string(index);
    std::shared_ptr<const Model> file = FindModel("models/mosquito" + name + ".glb");
    SceneObject& model = InstantiateModel(scene, file.get(), name, &parent);
    model.name = name;
    for (MeshRenderer* renderer : model.GetComponentsInChildren<MeshRenderer>(true)) {
        renderer->castShadows = false; // a few millimetres: its shadow would be a speck (the blob shows)
        // A soft moonlit edge that rounds its dark body; the pale outline shells (which glow as they are and
        // take no edge) outline it on dark skin and rooms, and the dark body between reads on light skin. A
        // brighter edge would melt into the outline.
        bool outline = renderer->object().name.ends_with("Outline");
        if (renderer->sharedMaterial() && !renderer->sharedMaterial()->blended() && !outline) {
            Material& look = renderer->material();
            look.rimColor = {0.5f, 0.57f, 0.7f};
            look.rimSharpness = 4.5f;
        }
    }
    if (!file) {
        Transform& placeholder = *model.transform().Find("Placeholder");
        placeholder.SetLocalPosition(glm::vec3(0));
        placeholder.SetLocalScale({0.03f, 0.008f, 0.02f});
    }

    ControllerPtr controller = file ? WithModelClips(MosquitoController(), *file) : MosquitoController();
    auto& animator = model.AddComponent<Animator>(controller);
    auto& leanControl = model.AddComponent<MosquitoLean>();
    leanControl.animator = animator;
    leanControl.lean = model.transform().Find("Lean");
    return model;
}

Camera& AddCamera(SceneObject& o, float fov, float nearPlane, float farPlane) {
    Camera& camera = o.AddComponent<Camera>();
    camera.fieldOfView = fov;
    camera.nearClipPlane = nearPlane;
    camera.farClipPlane = farPlane;
    return camera;
}

} // namespace

SceneObject& BuildMosquito(Scene& scene, Transform* parent) {
    SceneObject& root = scene.CreateObject("Player", parent);
    root.tag = "Player";
    Transform& t = root.transform();

    std::vector<Ref<SceneObject>> models;
    for (int i = 0, count = MosquitoModelCount(); i < count; ++i) {
        SceneObject& model = BuildModel(scene, t, i);
        model.SetActive(i == 0);
        models.push_back(model);
    }

    // Behind and a little above, pitched down so the mosquito sits just below the middle of the view.
    SceneObject& back = scene.CreateObject("BackCamera", &t);
    back.tag = "MainCamera";
    back.transform().SetLocalPosition({0, 0.045f, -0.24f});
    back.transform().SetLocalEulerAngles({8, 0, 0});
    Camera& backCamera = AddCamera(back, 60, 0.005f, 40);
    CameraRig& rig = back.AddComponent<CameraRig>();
    rig.view = backCamera;
    rig.pivot = t;

    // The close-up, shown while it draws: from its right and above, a little ahead of its middle but
    // short of the proboscis tip, so the skin it drinks from (ahead of the tip) never comes between; the
    // whole mosquito in view, side on, with the abdomen filling.
    SceneObject& up = scene.CreateObject("UpCamera", &t);
    glm::vec3 upPos{0.056f, 0.034f, 0.008f};
    up.transform().SetLocalPosition(upPos);
    up.transform().SetLocalRotation(
        glm::quatLookAtLH(glm::normalize(glm::vec3(0, -0.002f, -0.003f) - upPos), {0, 1, 0}));
    Camera& upCamera = AddCamera(up, 40, 0.003f, 3);
    upCamera.depth = -1;
    upCamera.backgroundColor = {0.85f, 0.72f, 0.66f, 1};
    // The inset's shape (384 x 244), so the picture is not squashed into it.
    upCamera.targetTexture = std::make_shared<RenderTexture>(320, 204);
    up.SetActive(false);

    SceneObject& hold = scene.CreateObject("Hold", &t);
    hold.transform().SetLocalPosition({0, -0.012f, 0.004f});

    SceneObject& effect = scene.CreateObject("AttackEffect", &t);
    effect.transform().SetLocalPosition({0, 0, 0.03f});
    effect.transform().SetLocalScale(glm::vec3(0));
    auto flashLook = Material::Make({1, 0.25f, 0.2f, 0.6f}, "StingFlash");
    flashLook->emissionColor = {0.9f, 0.2f, 0.15f};
    auto& flashRenderer = effect.AddComponent<MeshRenderer>(SharedMeshes().sphere, flashLook);
    flashRenderer.castShadows = false;
    Animator& effectAnimator = effect.AddComponent<Animator>(EffectController());

    Rigidbody& body = root.AddComponent<Rigidbody>();
    body.mass = 0.002f;
    body.useGravity = false;
    body.SetFreezeRotation(true);    // its heading comes from the look control alone
    body.continuousCollision = true; // dead, it falls fast for its size
    CapsuleCollider& collider = root.AddComponent<CapsuleCollider>();
    collider.radius = kColliderRadius;
    collider.height = kColliderLength;
    collider.direction = CapsuleAxis::Z;
    AudioSource& audio = root.AddComponent<AudioSource>();
    audio.playOnAwake = false;
    root.AddComponent<BlobShadow>();

    PlayerController& controller = root.AddComponent<PlayerController>();
    controller.playerRigidbody = body;
    controller.audioSource = audio;
    PlayerManager& manager = root.AddComponent<PlayerManager>();
    manager.backCamera = backCamera;
    manager.upCamera = upCamera;
    manager.hold = hold;
    manager.FBX = models;
    manager.attackEffectAnima = effectAnimator;
    return root;
}

// Gives one skin's animated model alone, without the body, cameras or controls of a playable
// mosquito.
SceneObject& BuildMosquitoModel(Scene& scene, Transform& parent, int skin) {
    return BuildModel(scene, parent, skin);
}

// Returns null when there is no manager, no close-up camera or no texture. The camera keeps the
// ownership, so the pointer must not be used after the mosquito is gone.
RenderTexture* MosquitoCloseUpTexture(SceneObject& mosquito) {
    auto* manager = mosquito.GetComponent<PlayerManager>();
    if (!manager || !manager->upCamera) return nullptr;
    return manager->upCamera->targetTexture.get();
}

std::vector<PlayerAttr> LoadMosquitoSkins() {
    auto path = Resources::Find("data/skins.json");
    if (!path) throw FieldError("data/skins.json: not found in the resource folders");
    std::vector<PlayerAttr> skins = LoadPlayerAttrs(*path);
    // The ids are distinct; below the count they leave no model out.
    for (size_t i = 0; i < skins.size(); ++i)
        if (skins[i].id >= static_cast<int>(skins.size()))
            throw FieldError("data/skins.json: skins[" + std::to_string(i) +
                             "].id: expected a model number from 0 to " + std::to_string(skins.size() - 1) +
                             ", got " + std::to_string(skins[i].id));
    return skins;
}

int MosquitoModelCount() {
    return static_cast<int>(LoadMosquitoSkins().size());
}

} // namespace nb
