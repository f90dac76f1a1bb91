#include "content/player/Mosquito.h"

#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "content/player/MosquitoLean.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerManager.h"

namespace nb {

namespace {

// Sizes in metres: the body is about 3.5 cm from proboscis tip to abdomen end, a little larger
// than life so it reads on a phone, and its centre sits 2 cm behind the tip, well inside the
// 5 cm mouth check.
constexpr float kColliderRadius = 0.008f;
constexpr float kColliderLength = 0.04f;
const glm::vec3 kProboscisPos{0, -0.0005f, 0.0175f};

struct SkinLook {
    glm::vec4 body, stripe, legs, wing, eye;
    bool stripes;
    float scale; // whole model
    float belly; // abdomen girth
};

// Skin order as in data/skins.json: 小黑蚊, 花斑蚊, 大胖蚊, 赤红蚊王.
const SkinLook kLooks[kMosquitoModelCount] = {
    {{0.16f, 0.15f, 0.17f, 1},
     {0.3f, 0.3f, 0.32f, 1},
     {0.2f, 0.2f, 0.22f, 1},
     {0.75f, 0.8f, 0.9f, 0.3f},
     {0.25f, 0.05f, 0.05f, 1},
     false,
     1.0f,
     1.0f},
    {{0.05f, 0.05f, 0.06f, 1},
     {0.95f, 0.95f, 0.92f, 1},
     {0.9f, 0.9f, 0.88f, 1},
     {0.8f, 0.85f, 0.95f, 0.28f},
     {0.1f, 0.1f, 0.12f, 1},
     true,
     0.9f,
     0.9f},
    {{0.42f, 0.28f, 0.16f, 1},
     {0.55f, 0.4f, 0.25f, 1},
     {0.35f, 0.24f, 0.15f, 1},
     {0.85f, 0.8f, 0.7f, 0.35f},
     {0.05f, 0.05f, 0.05f, 1},
     false,
     1.2f,
     1.7f},
    {{0.62f, 0.06f, 0.08f, 1},
     {0.95f, 0.75f, 0.2f, 1},
     {0.3f, 0.03f, 0.04f, 1},
     {1.0f, 0.7f, 0.3f, 0.4f},
     {1.0f, 0.85f, 0.3f, 1},
     true,
     1.1f,
     1.15f},
};

struct Meshes {
    std::shared_ptr<Mesh> sphere = Mesh::Sphere(0.5f, 14, 10);
    std::shared_ptr<Mesh> capsule = Mesh::Capsule(0.5f, 2, 12, 4);
    std::shared_ptr<Mesh> cylinder = Mesh::Cylinder(0.5f, 1, 8);
};
const Meshes& SharedMeshes() {
    static const Meshes meshes;
    return meshes;
}

// A shape of unit size stretched by `size` (a sphere of diameter 1, a capsule and a cylinder 1 wide).
SceneObject& Part(Scene& scene, const char* name, Transform& parent, const std::shared_ptr<Mesh>& mesh,
                  const std::shared_ptr<Material>& material, const glm::vec3& position, const glm::vec3& size,
                  const glm::vec3& euler = glm::vec3(0)) {
    SceneObject& o = scene.CreateObject(name, &parent);
    o.transform().SetLocalPosition(position);
    o.transform().SetLocalEulerAngles(euler);
    o.transform().SetLocalScale(size);
    auto& renderer = o.AddComponent<MeshRenderer>(mesh, material);
    renderer.castShadows = false;
    return o;
}

SceneObject& Pivot(Scene& scene, const char* name, Transform& parent, const glm::vec3& position,
                   const glm::vec3& euler = glm::vec3(0)) {
    SceneObject& o = scene.CreateObject(name, &parent);
    o.transform().SetLocalPosition(position);
    o.transform().SetLocalEulerAngles(euler);
    return o;
}

// ---- animation --------------------------------------------------------------------------------

constexpr const char* kBody = "Lean/Body";
constexpr const char* kWingL = "Lean/Body/WingL";
constexpr const char* kWingR = "Lean/Body/WingR";
constexpr const char* kAbdomen = "Lean/Body/Abdomen";
constexpr const char* kProboscis = "Lean/Body/Proboscis";

// Wings beating: left wing up is a negative roll, the right mirrors it.
void Flap(AnimationClip& clip, float period, float length, float up = 55, float down = 25) {
    AnimationClip::Keys<glm::vec3> left, right;
    for (float t = 0; t <= length + 1e-4f; t += period) {
        left.push_back({t, {0, 0, -up}});
        right.push_back({t, {0, 0, up}});
        if (t + period / 2 <= length) {
            left.push_back({t + period / 2, {0, 0, down}});
            right.push_back({t + period / 2, {0, 0, -down}});
        }
    }
    clip.Euler(kWingL, left, Interpolation::Smooth).Euler(kWingR, right, Interpolation::Smooth);
}

ControllerPtr MosquitoController() {
    static const ControllerPtr controller = [] {
        auto move = std::make_shared<AnimationClip>("Move", 0.08f, true);
        Flap(*move, 0.08f, 0.08f);
        move->Position(kBody, {{0, {0, 0, 0}}, {0.04f, {0, 0.0004f, 0}}, {0.08f, {0, 0, 0}}},
                       Interpolation::Smooth);
        move->Scale(kAbdomen, {{0, glm::vec3(1)}});
        move->Euler(kBody, {{0, glm::vec3(0)}});
        move->Position(kProboscis, {{0, kProboscisPos}});

        // Drawing: nose down into the skin, wings folded back, the abdomen swelling and easing.
        auto smoking = std::make_shared<AnimationClip>("Smoking", 0.9f, true);
        smoking->Euler(kBody, {{0, {12, 0, 0}}});
        smoking->Euler(kWingL, {{0, {0, -25, 8}}});
        smoking->Euler(kWingR, {{0, {0, 25, -8}}});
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
        Flap(*beAttack, 0.1f, 0.4f, 70, 40);

        // Dying: rolls onto its back and drops, legs and wings still.
        auto dead = std::make_shared<AnimationClip>("Dead", 1.2f, false);
        dead->Euler(kBody, {{0, glm::vec3(0)}, {0.5f, {30, 40, 100}}, {1.2f, {0, 80, 180}}},
                    Interpolation::Smooth);
        dead->Position(kBody, {{0, glm::vec3(0)}, {0.3f, {0, 0.003f, 0}}, {1.2f, {0, -0.012f, 0}}},
                       Interpolation::Smooth);
        dead->Euler(kWingL, {{0, {0, 0, -50}}, {0.2f, {0, 0, 20}}, {0.4f, {0, 0, -30}}, {1.2f, {0, -20, 5}}});
        dead->Euler(kWingR, {{0, {0, 0, 50}}, {0.2f, {0, 0, -20}}, {0.4f, {0, 0, 30}}, {1.2f, {0, 20, -5}}});
        dead->Scale(kAbdomen, {{0, glm::vec3(1)}, {1.2f, {0.85f, 0.8f, 1}}});

        // Sting: the proboscis thrusts forward with a lunge of the body.
        auto attack = std::make_shared<AnimationClip>("Attack", 0.3f, false);
        attack->Position(
            kProboscis,
            {{0, kProboscisPos}, {0.08f, kProboscisPos + glm::vec3(0, 0, 0.009f)}, {0.3f, kProboscisPos}});
        attack->Position(kBody, {{0, glm::vec3(0)}, {0.08f, {0, 0, 0.005f}}, {0.3f, glm::vec3(0)}});
        attack->Euler(kBody, {{0, glm::vec3(0)}, {0.08f, {8, 0, 0}}, {0.3f, glm::vec3(0)}});
        Flap(*attack, 0.075f, 0.3f);

        auto c = std::make_shared<AnimatorController>();
        c->AddReal("Forward").AddReal("Turn").AddBool("Smoking");
        AnimatorLayer& layer = c->AddLayer("Base");
        layer.AddState("Move", move);
        layer.AddState("Smoking", smoking);
        layer.AddState("BeAttack", beAttack);
        layer.AddState("Dead", dead);
        layer.AddState("Attack", attack);
        layer.DefaultState("Move");
        layer.AddTransition("Move", "Smoking").When("Smoking", true).Duration(0.15f);
        layer.AddTransition("Smoking", "Move").When("Smoking", false).Duration(0.15f);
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
        idle->Scale("", {{0, glm::vec3(0)}});
        auto flash = std::make_shared<AnimationClip>("AttackEffect", 0.25f, false);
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

SceneObject& BuildModel(Scene& scene, Transform& parent, int index) {
    const SkinLook& look = kLooks[index];
    const Meshes& m = SharedMeshes();
    auto body = Material::Make(look.body, "MosquitoBody" + std::to_string(index));
    body->specular = 0.35f;
    auto stripe = Material::Make(look.stripe, "MosquitoStripe" + std::to_string(index));
    auto legs = Material::Make(look.legs, "MosquitoLegs" + std::to_string(index));
    auto wing = Material::Make(look.wing, "MosquitoWing" + std::to_string(index));
    wing->specular = 0.6f;
    auto eye = Material::Make(look.eye, "MosquitoEye" + std::to_string(index));
    if (index == 3) eye->emissionColor = {0.5f, 0.35f, 0.05f};

    SceneObject& model = scene.CreateObject(std::to_string(index), &parent);
    model.transform().SetLocalScale(glm::vec3(look.scale));
    Transform& lean = Pivot(scene, "Lean", model.transform(), glm::vec3(0)).transform();
    Transform& b = Pivot(scene, "Body", lean, glm::vec3(0)).transform();

    Part(scene, "Thorax", b, m.sphere, body, {0, 0, 0}, {0.009f, 0.008f, 0.011f});
    Part(scene, "Head", b, m.sphere, body, {0, 0.001f, 0.0075f}, glm::vec3(0.0065f));
    Part(scene, "EyeL", b, m.sphere, eye, {-0.0022f, 0.0018f, 0.0086f}, glm::vec3(0.0034f));
    Part(scene, "EyeR", b, m.sphere, eye, {0.0022f, 0.0018f, 0.0086f}, glm::vec3(0.0034f));
    Part(scene, "Proboscis", b, m.cylinder, legs, kProboscisPos, {0.0009f, 0.013f, 0.0009f}, {82, 0, 0});
    for (float side : {-1.0f, 1.0f})
        Part(scene, side < 0 ? "AntennaL" : "AntennaR", b, m.cylinder, legs,
             {side * 0.0012f, 0.003f, 0.0105f}, {0.0004f, 0.007f, 0.0004f}, {50, side * 18, 0});

    Transform& abdomen = Pivot(scene, "Abdomen", b, {0, 0.0006f, -0.004f}, {-8, 0, 0}).transform();
    float girth = 0.0062f * look.belly;
    Part(scene, "Belly", abdomen, m.capsule, body, {0, 0, -0.009f}, {girth, 0.0095f, girth}, {90, 0, 0});
    if (look.stripes)
        for (int i = 0; i < 3; ++i)
            Part(scene, ("Stripe" + std::to_string(i)).c_str(), abdomen, m.cylinder, stripe,
                 {0, 0, -0.005f - 0.0045f * static_cast<float>(i)}, {girth * 1.06f, 0.0013f, girth * 1.06f},
                 {90, 0, 0});

    for (float side : {-1.0f, 1.0f}) {
        Transform& pivot =
            Pivot(scene, side < 0 ? "WingL" : "WingR", b, {side * 0.0015f, 0.0038f, -0.001f}).transform();
        Part(scene, "Blade", pivot, m.sphere, wing, {side * 0.0075f, 0, -0.003f}, {0.016f, 0.0004f, 0.0045f},
             {0, side * 18, 0});
    }

    // Three legs a side: long, thin and splayed, front pair forward, back pair back.
    const float spread[3] = {-35, 0, 35};
    for (int i = 0; i < 6; ++i) {
        float side = i < 3 ? -1.0f : 1.0f;
        int row = i % 3;
        Transform& pivot = Pivot(scene, ("Leg" + std::to_string(i)).c_str(), b,
                                 {side * 0.002f, -0.003f, 0.003f - 0.003f * static_cast<float>(row)},
                                 {spread[row], 0, side * 50})
                               .transform();
        Part(scene, "Upper", pivot, m.cylinder, legs, {0, -0.006f, 0}, {0.0007f, 0.012f, 0.0007f});
        Part(scene, "Lower", pivot, m.cylinder, legs, {side * 0.003f, -0.016f, 0}, {0.0005f, 0.012f, 0.0005f},
             {0, 0, side * -35});
        if (look.stripes)
            Part(scene, "Band", pivot, m.cylinder, stripe, {side * 0.0022f, -0.013f, 0},
                 {0.0008f, 0.0015f, 0.0008f}, {0, 0, side * -35});
    }

    auto& animator = model.AddComponent<Animator>(MosquitoController());
    auto& leanControl = model.AddComponent<MosquitoLean>();
    leanControl.animator = animator;
    leanControl.lean = lean;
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
    for (int i = 0; i < kMosquitoModelCount; ++i) {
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

    // The close-up: in front, to the right and above, looking back at the mosquito's head.
    SceneObject& up = scene.CreateObject("UpCamera", &t);
    glm::vec3 upPos{0.035f, 0.018f, 0.05f};
    up.transform().SetLocalPosition(upPos);
    up.transform().SetLocalRotation(
        glm::quatLookAtLH(glm::normalize(glm::vec3(0, 0, 0.004f) - upPos), {0, 1, 0}));
    Camera& upCamera = AddCamera(up, 40, 0.003f, 3);
    upCamera.depth = -1;
    upCamera.backgroundColor = {0.85f, 0.72f, 0.66f, 1};
    upCamera.targetTexture = std::make_shared<RenderTexture>(256, 256);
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
    body.SetFreezeRotation(true); // its heading comes from the look control alone
    CapsuleCollider& collider = root.AddComponent<CapsuleCollider>();
    collider.radius = kColliderRadius;
    collider.height = kColliderLength;
    collider.direction = CapsuleAxis::Z;
    AudioSource& audio = root.AddComponent<AudioSource>();
    audio.playOnAwake = false;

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

SceneObject& BuildMosquitoModel(Scene& scene, Transform& parent, int skin) {
    return BuildModel(scene, parent, skin);
}

RenderTexture* MosquitoCloseUpTexture(SceneObject& mosquito) {
    auto* manager = mosquito.GetComponent<PlayerManager>();
    if (!manager || !manager->upCamera) return nullptr;
    return manager->upCamera->targetTexture.get();
}

std::vector<PlayerAttr> LoadMosquitoSkins() {
    auto path = Resources::Find("data/skins.json");
    if (!path) throw FieldError("data/skins.json: not found in the resource folders");
    return LoadPlayerAttrs(*path, kMosquitoModelCount);
}

} // namespace nb
