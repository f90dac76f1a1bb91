#include "content/woman/WomanPrefab.h"

#include <cmath>
#include <functional>
#include <map>

#include <glm/gtc/matrix_transform.hpp>

#include "content/woman/WomanParts.h"
#include "engine/anim/Animator.h"
#include "engine/anim/InteractionSystem.h"
#include "engine/anim/LookAtIK.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/model/Model.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/shared/HumanSkin.h"
#include "game/shared/WardrobeCatalogue.h"
#include "game/woman/ChangingClothes.h"
#include "game/woman/ChangingFace.h"
#include "game/woman/HumanWeapon.h"
#include "game/woman/MainTaskInteractive.h"
#include "game/woman/Mosaic.h"
#include "game/woman/NavMeshAI.h"

namespace nb {

namespace {

struct BoneSpec {
    const char* name;
    const char* parent; // "" for the model
    glm::vec3 offset;
};

// Metres, standing in the rest pose facing +Z; her right is +X.
const BoneSpec kBones[] = {
    {"Pelvis", "", {0, 0.92f, 0}},
    {"Spine", "Pelvis", {0, 0.09f, 0}},
    {"Chest", "Spine", {0, 0.17f, 0}},
    {"Neck", "Chest", {0, 0.22f, 0}},
    {"Head", "Neck", {0, 0.07f, 0}},
    {"LeftUpperArm", "Chest", {-0.175f, 0.18f, 0}},
    {"LeftLowerArm", "LeftUpperArm", {0, -0.27f, 0}},
    {"LeftHand", "LeftLowerArm", {0, -0.24f, 0}},
    {"RightUpperArm", "Chest", {0.175f, 0.18f, 0}},
    {"RightLowerArm", "RightUpperArm", {0, -0.27f, 0}},
    {"RightHand", "RightLowerArm", {0, -0.24f, 0}},
    {"LeftUpperLeg", "Pelvis", {-0.09f, -0.06f, 0}},
    {"LeftLowerLeg", "LeftUpperLeg", {0, -0.41f, 0}},
    {"LeftFoot", "LeftLowerLeg", {0, -0.38f, 0}},
    {"RightUpperLeg", "Pelvis", {0.09f, -0.06f, 0}},
    {"RightLowerLeg", "RightUpperLeg", {0, -0.41f, 0}},
    {"RightFoot", "RightLowerLeg", {0, -0.38f, 0}},
};

// A rounded volume in a bone's space: an ellipsoid (size = radii) or a Y capsule (size.x radius,
// size.y length, size.z depth squash).
struct Blob {
    bool capsule;
    glm::vec3 center;
    glm::vec3 size;
};

Blob Ell(glm::vec3 c, glm::vec3 r) {
    return {false, c, r};
}
Blob Cap(glm::vec3 c, float radius, float length, float squash = 1) {
    return {true, c, {radius, length, squash}};
}

std::shared_ptr<Mesh> Shape(const std::vector<Blob>& blobs, float inflate = 0) {
    static auto sphere = Mesh::Sphere(1.0f, 20, 14);
    std::vector<std::shared_ptr<Mesh>> keep;
    std::vector<Mesh::Part> parts;
    for (const Blob& b : blobs) {
        if (b.capsule) {
            float r = b.size.x + inflate;
            auto capsule = Mesh::Capsule(r, b.size.y + 2 * inflate, 16, 6);
            parts.push_back({capsule.get(), glm::translate(glm::mat4(1), b.center) *
                                                glm::scale(glm::mat4(1), {1, 1, b.size.z})});
            keep.push_back(capsule);
        } else {
            parts.push_back({sphere.get(), glm::translate(glm::mat4(1), b.center) *
                                               glm::scale(glm::mat4(1), b.size + glm::vec3(inflate))});
        }
    }
    return Mesh::Merge(parts);
}

// Part of an ellipsoid surface whose directions pass `keep`; UVs projected from the front (face).
std::shared_ptr<Mesh> EllipsoidPatch(const glm::vec3& center, const glm::vec3& radii,
                                     const std::function<bool(const glm::vec3&)>& keep, int segments = 48,
                                     int rings = 32) {
    auto mesh = std::make_shared<Mesh>();
    auto dir = [&](int i, int j) {
        float theta = glm::pi<float>() * j / rings; // from the top
        float phi = glm::two_pi<float>() * i / segments;
        return glm::vec3(std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi));
    };
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < segments; ++i) {
            glm::vec3 d[4] = {dir(i, j), dir(i + 1, j), dir(i + 1, j + 1), dir(i, j + 1)};
            glm::vec3 mid = glm::normalize(d[0] + d[1] + d[2] + d[3] + glm::vec3(1e-6f));
            if (!keep(mid)) continue;
            uint32_t base = static_cast<uint32_t>(mesh->positions.size());
            for (const glm::vec3& v : d) {
                mesh->positions.push_back(center + v * radii);
                mesh->normals.push_back(glm::normalize(v / radii));
                mesh->uvs.push_back({0.5f + v.x * 0.62f, 0.5f + (v.y - 0.05f) * 0.62f});
            }
            for (uint32_t k : {0u, 2u, 1u, 0u, 3u, 2u}) mesh->indices.push_back(base + k);
        }
    mesh->MarkChanged();
    // Merging turns every triangle to face along its normals, whichever way it was wound.
    return Mesh::Merge({{mesh.get(), glm::mat4(1)}});
}

constexpr const char* kModelFile = "models/woman.glb";

// Her model file, if it holds every bone the game moves by name (else logged once, and null).
std::shared_ptr<const Model> WomanModel() {
    static std::weak_ptr<const Model> checked;
    std::shared_ptr<const Model> model = FindModel(kModelFile);
    if (!model || model == checked.lock()) return model;
    for (const BoneSpec& b : kBones) {
        int node = model->FindNode(b.name);
        std::string expected = WomanBonePath(b.name);
        if (node < 0 || model->NodePath(node) != expected) {
            Log(std::string("model: ") + kModelFile + ": needs the bone \"" + b.name + "\" at \"Model/" +
                expected + "\"; the stand-in body is used instead");
            return nullptr;
        }
    }
    checked = model;
    return model;
}

// Her controller playing the file's clips, made once per file.
ControllerPtr ControllerFor(const std::shared_ptr<const Model>& file) {
    static std::weak_ptr<const Model> madeFor;
    static ControllerPtr controller;
    if (madeFor.lock() != file) {
        controller = WithModelClips(WomanController(), *file);
        madeFor = file;
    }
    return controller;
}

class WomanBuilder {
public:
    WomanBuilder(Scene& scene, Transform* parent, std::shared_ptr<const Model> file)
        : scene_(scene), file_(std::move(file)) {
        root_ = &scene.CreateObject("Woman", parent);
        if (file_) {
            model_ = &InstantiateModel(scene, file_.get(), "Model", &root_->transform());
            model_->name = "Model";
            for (const BoneSpec& b : kBones) bones_[b.name] = model_->transform().Find(WomanBonePath(b.name));
        } else {
            model_ = &scene.CreateObject("Model", &root_->transform());
            for (const BoneSpec& b : kBones) {
                Transform* p = *b.parent ? bones_[b.parent] : &model_->transform();
                SceneObject& bone = scene.CreateObject(b.name, p);
                bone.transform().SetLocalPosition(b.offset);
                bones_[b.name] = &bone.transform();
            }
        }
        skin_ = Material::Make({0.97f, 0.80f, 0.70f, 1}, "Skin");
        skin_->specular = 0.12f;
        skin_->shininess = 20;
        hair_ = Material::Make({0.10f, 0.07f, 0.07f, 1}, "Hair");
        hair_->specular = 0.35f;
        hair_->shininess = 40;
    }

    SceneObject& Build() {
        if (file_) return BuildFromFile();
        Body();
        Face();
        auto& clothes = root_->AddComponent<ChangingClothes>();
        Wardrobe(clothes);
        Covers();
        HitZones();
        Rig();
        return *root_;
    }

private:
    Transform& B(const char* name) { return *bones_.at(name); }

    SceneObject& Draw(Transform& parent, const char* name, std::shared_ptr<Mesh> mesh,
                      const std::shared_ptr<Material>& material) {
        SceneObject& o = scene_.CreateObject(name, &parent);
        o.AddComponent<MeshRenderer>(std::move(mesh), material);
        return o;
    }

    // ---- body ----------------------------------------------------------------------------------
    std::vector<Blob> ChestBlobs() const {
        return {Ell({0, 0.1f, 0}, {0.148f, 0.14f, 0.098f}),
                Ell({-0.058f, 0.075f, 0.062f}, {0.056f, 0.05f, 0.045f}),
                Ell({0.058f, 0.075f, 0.062f}, {0.056f, 0.05f, 0.045f}),
                Ell({-0.15f, 0.17f, 0}, {0.055f, 0.05f, 0.05f}),
                Ell({0.15f, 0.17f, 0}, {0.055f, 0.05f, 0.05f})};
    }
    std::vector<Blob> WaistBlobs() const { return {Ell({0, 0.07f, 0}, {0.122f, 0.12f, 0.09f})}; }
    std::vector<Blob> HipBlobs() const { return {Ell({0, -0.02f, -0.005f}, {0.158f, 0.115f, 0.112f})}; }
    std::vector<Blob> UpperArm(float from = 0, float to = 0.27f) const {
        return {Cap({0, -(from + to) / 2, 0}, 0.044f, to - from + 0.02f)};
    }
    std::vector<Blob> LowerArm(float from = 0, float to = 0.24f) const {
        return {Cap({0, -(from + to) / 2, 0}, 0.036f, to - from + 0.02f)};
    }
    std::vector<Blob> Thigh(float from = 0, float to = 0.41f) const {
        return {Cap({0, -(from + to) / 2, 0}, 0.068f - 0.01f * (from / 0.41f), to - from + 0.05f)};
    }
    std::vector<Blob> Shin(float from = 0, float to = 0.38f) const {
        return {Cap({0, -(from + to) / 2, 0}, 0.048f, to - from + 0.04f)};
    }
    std::vector<Blob> FootBlobs() const { return {Ell({0, -0.035f, 0.055f}, {0.042f, 0.035f, 0.11f})}; }

    void Body() {
        Draw(B("Pelvis"), "HipsMesh", Shape(HipBlobs()),
             Material::Make({0.92f, 0.9f, 0.92f, 1}, "Underwear"));
        Draw(B("Spine"), "WaistMesh", Shape(WaistBlobs()), skin_);
        Draw(B("Chest"), "ChestMesh", Shape(ChestBlobs()), skin_);
        Draw(B("Neck"), "NeckMesh", Shape({Cap({0, 0.03f, 0.005f}, 0.042f, 0.16f)}), skin_);
        for (const char* side : {"Left", "Right"}) {
            std::string s = side;
            Draw(B((s + "UpperArm").c_str()), "Mesh", Shape(UpperArm()), skin_);
            Draw(B((s + "LowerArm").c_str()), "Mesh", Shape(LowerArm()), skin_);
            Draw(B((s + "Hand").c_str()), "Mesh",
                 Shape({Ell({0, -0.055f, 0.005f}, {0.022f, 0.06f, 0.042f}),
                        Ell({s == "Left" ? 0.012f : -0.012f, -0.02f, 0.035f}, {0.014f, 0.03f, 0.014f})}),
                 skin_);
            Draw(B((s + "UpperLeg").c_str()), "Mesh", Shape(Thigh()), skin_);
            Draw(B((s + "LowerLeg").c_str()), "Mesh", Shape(Shin()), skin_);
        }
        // Bare feet: one object for both feet, shown only without a lower garment.
        SceneObject& feet = scene_.CreateObject("BareFeet", &model_->transform());
        for (const char* side : {"LeftFoot", "RightFoot"}) Piece(feet, side, Shape(FootBlobs()), skin_);
        foot_ = &feet;

        // Head: skin behind the face patch, ears, hair with a fringe and a ponytail.
        Transform& head = B("Head");
        glm::vec3 c{0, 0.09f, 0.005f}, r{0.098f, 0.112f, 0.104f};
        Draw(head, "HeadMesh",
             Shape({Ell(c, r), Ell({-0.097f, 0.085f, 0}, {0.014f, 0.026f, 0.018f}),
                    Ell({0.097f, 0.085f, 0}, {0.014f, 0.026f, 0.018f})}),
             skin_);
        // Hair: a cap set back from the face, a fringe, and side locks over the ears.
        Draw(head, "Hair",
             Shape({Ell({0, 0.108f, -0.028f}, {0.116f, 0.122f, 0.12f}),
                    Ell({0, 0.172f, 0.05f}, {0.1f, 0.045f, 0.06f}),
                    Ell({-0.085f, 0.07f, 0.0f}, {0.03f, 0.075f, 0.06f}),
                    Ell({0.085f, 0.07f, 0.0f}, {0.03f, 0.075f, 0.06f})}),
             hair_);
        std::vector<Mesh::Part> tail;
        auto tailMesh = Mesh::Capsule(0.042f, 0.26f, 12, 5);
        auto tie = Mesh::Sphere(0.028f, 10, 8);
        tail.push_back({tailMesh.get(), glm::translate(glm::mat4(1), {0, 0.07f, -0.17f}) *
                                            glm::mat4_cast(QuatFromEuler({-28, 0, 0}))});
        tail.push_back({tie.get(), glm::translate(glm::mat4(1), {0, 0.175f, -0.115f})});
        Draw(head, "Ponytail", Mesh::Merge(tail), hair_);
        SceneObject& eye = scene_.CreateObject("Eye", &head);
        eye.transform().SetLocalPosition({0, 0.1f, 0.1f});
        eye_ = &eye;
    }

    void Face() {
        glm::vec3 c{0, 0.09f, 0.005f}, r{0.099f, 0.113f, 0.105f};
        auto faceKeep = [](const glm::vec3& d) { return d.z > 0.3f && d.y < 0.5f && d.y > -0.75f; };
        auto faces = WomanFaceMaterials();
        SceneObject& face = Draw(B("Head"), "Face", EllipsoidPatch(c, r, faceKeep), faces[0]);
        FaceAnimations(*face.GetComponent<MeshRenderer>(), faces);
    }

    void FaceAnimations(MeshRenderer& face, std::vector<std::shared_ptr<Material>> faces) {
        auto& changing = root_->AddComponent<ChangingFace>();
        changing.faceSkinMeshRenderer = face;
        changing.faceMaterial = std::move(faces);
        using A = ChangingFace::Anima;
        auto anima = [&](const char* name, bool loop, std::vector<A> frames) {
            ChangingFace::FaceAnima f;
            f.name = name;
            f.loop = loop;
            f.animaAxis = std::move(frames);
            changing.faceAnimas.push_back(f);
        };
        anima("Idel", true, {{0, 0}, {1, 2.8f}, {2, 2.88f}, {1, 2.96f}, {0, 3.04f}, {0, 3.6f}});
        anima("Hello", false, {{6, 0}, {0, 1.4f}});
        anima("Wink", false, {{7, 0}, {0, 0.7f}});
        anima("Attack", true, {{3, 0}, {1, 2.2f}, {3, 2.3f}, {3, 2.6f}});
        anima("Boxing", false, {{4, 0}, {3, 0.5f}});
        anima("Faint", false, {{5, 0}});
        anima("Scrub", true, {{6, 0}, {0, 1.6f}, {1, 2.5f}, {6, 2.6f}, {6, 3.0f}});
        anima("OpenEye", false, {{1, 0}, {8, 0.25f}, {3, 0.9f}});
        anima("CloseEye", false, {{0, 0}, {1, 0.35f}, {2, 0.7f}});
        anima("Sleeping", true, {{2, 0}, {2, 4.0f}});
    }

    // A piece of a garment on a bone; the garment object sits under the model and its pieces follow.
    SceneObject& Piece(SceneObject& garment, const char* bone, std::shared_ptr<Mesh> mesh,
                       const std::shared_ptr<Material>& material) {
        SceneObject& o = Draw(garment.transform(), bone, std::move(mesh), material);
        o.AddComponent<BoneAttachment>().bone = B(bone);
        o.transform().SetPosition(B(bone).position());
        o.transform().SetRotation(B(bone).rotation());
        return o;
    }

    // ---- clothes -------------------------------------------------------------------------------
    enum class Sleeve { None, Short, Long };
    struct TopSpec {
        const char* name;
        glm::vec3 color;
        Sleeve sleeve;
        bool crop;       // ends above the navel
        float waistDrop; // extra length below the waist (tunics)
    };

    void Top(ChangingClothes& clothes, const TopSpec& t) {
        SceneObject& g = scene_.CreateObject(t.name, &wardrobe_->transform());
        auto mat = Material::Make({t.color, 1}, t.name);
        mat->specular = 0.05f;
        Piece(g, "Chest", Shape(ChestBlobs(), 0.012f), mat);
        if (!t.crop) {
            auto waist = WaistBlobs();
            waist.push_back(
                Ell({0, -0.04f - t.waistDrop * 0.5f, 0}, {0.13f, 0.07f + t.waistDrop * 0.5f, 0.1f}));
            Piece(g, "Spine", Shape(waist, 0.014f), mat);
        }
        if (t.sleeve != Sleeve::None)
            for (const char* side : {"LeftUpperArm", "RightUpperArm"})
                Piece(g, side, Shape(UpperArm(0, t.sleeve == Sleeve::Short ? 0.11f : 0.27f), 0.012f), mat);
        if (t.sleeve == Sleeve::Long)
            for (const char* side : {"LeftLowerArm", "RightLowerArm"})
                Piece(g, side, Shape(LowerArm(0, 0.2f), 0.012f), mat);
        g.SetActive(false);
        clothes.clothes.push_back(g);
    }

    void Towel(ChangingClothes& clothes) {
        SceneObject& g = scene_.CreateObject("BathTowel", &wardrobe_->transform());
        auto mat = Material::Make({0.93f, 0.95f, 0.97f, 1}, "BathTowel");
        mat->specular = 0.0f;
        auto stripe = Material::Make({0.55f, 0.75f, 0.9f, 1}, "TowelStripe");
        Piece(g, "Chest", Shape({Cap({0, 0.05f, 0.005f}, 0.155f, 0.24f, 0.76f)}), mat);
        Piece(g, "Spine", Shape({Cap({0, 0.03f, 0}, 0.15f, 0.3f, 0.8f)}), mat);
        Piece(g, "Pelvis", Shape({Cap({0, -0.1f, 0}, 0.178f, 0.38f, 0.82f)}), mat);
        Piece(g, "Chest", Shape({Cap({0, 0.145f, 0.005f}, 0.158f, 0.035f, 0.77f)}), stripe);
        g.SetActive(false);
        clothes.clothes.push_back(g);
    }

    enum class Legs { Shorts, Skirt, Long, Capri };
    struct BottomSpec {
        const char* name;
        glm::vec3 color;
        Legs legs;
        glm::vec3 footColor; // socks or slippers
    };

    void Bottom(ChangingClothes& clothes, const BottomSpec& t) {
        SceneObject& g = scene_.CreateObject(t.name, &wardrobe_->transform());
        auto mat = Material::Make({t.color, 1}, t.name);
        mat->specular = 0.05f;
        auto feet = Material::Make({t.footColor, 1}, std::string(t.name) + "Feet");
        feet->specular = 0.1f;
        if (t.legs == Legs::Skirt) {
            auto cone = Mesh::Cone(0.27f, 0.52f, 24);
            Piece(g, "Pelvis",
                  Mesh::Merge({{cone.get(), glm::translate(glm::mat4(1), {0, -0.03f, 0}) *
                                                glm::scale(glm::mat4(1), {1, 1, 0.85f})}}),
                  mat);
        } else {
            Piece(g, "Pelvis", Shape(HipBlobs(), 0.012f), mat);
            float thigh = t.legs == Legs::Shorts ? 0.14f : 0.41f;
            for (const char* side : {"LeftUpperLeg", "RightUpperLeg"})
                Piece(g, side, Shape(Thigh(0, thigh), 0.014f), mat);
            if (t.legs != Legs::Shorts)
                for (const char* side : {"LeftLowerLeg", "RightLowerLeg"})
                    Piece(g, side, Shape(Shin(0, t.legs == Legs::Long ? 0.35f : 0.2f), 0.012f), mat);
        }
        for (const char* side : {"LeftFoot", "RightFoot"}) Piece(g, side, Shape(FootBlobs(), 0.01f), feet);
        g.SetActive(false);
        clothes.trousers.push_back(g);
    }

    void Wardrobe(ChangingClothes& clothes) {
        wardrobe_ = &scene_.CreateObject("Wardrobe", &model_->transform());
        const TopSpec tops[] = {
            {"WhiteTee", {0.95f, 0.95f, 0.93f}, Sleeve::Short, false, 0},
            {"PinkTank", {0.96f, 0.62f, 0.72f}, Sleeve::None, false, 0},
            {"YellowCami", {0.98f, 0.86f, 0.42f}, Sleeve::None, false, 0},
            {"BlueHoodie", {0.36f, 0.52f, 0.80f}, Sleeve::Long, false, 0.08f},
            {"BlackCrop", {0.12f, 0.12f, 0.14f}, Sleeve::None, true, 0},
            {"RedSweater", {0.78f, 0.22f, 0.25f}, Sleeve::Long, false, 0.05f},
            {"MintTee", {0.62f, 0.88f, 0.76f}, Sleeve::Short, false, 0},
            {"LavenderPajama", {0.74f, 0.66f, 0.90f}, Sleeve::Long, false, 0.04f},
            {"RoseTop", {0.86f, 0.36f, 0.46f}, Sleeve::Short, false, 0}, // 8: the default top
            {"GreySportsBra", {0.55f, 0.57f, 0.62f}, Sleeve::None, true, 0},
            {"NavyTunic", {0.2f, 0.24f, 0.45f}, Sleeve::Short, false, 0.14f},
            {"WhiteBlouse", {0.97f, 0.96f, 0.98f}, Sleeve::Long, false, 0.02f},
            {"OrangeTank", {0.98f, 0.55f, 0.22f}, Sleeve::None, false, 0},
        };
        for (const TopSpec& t : tops) Top(clothes, t);
        Towel(clothes); // 13
        const BottomSpec bottoms[] = {
            {"DenimShorts", {0.32f, 0.45f, 0.70f}, Legs::Shorts, {0.95f, 0.95f, 0.95f}},
            {"PleatedSkirt", {0.85f, 0.42f, 0.52f}, Legs::Skirt, {0.98f, 0.92f, 0.92f}},
            {"PajamaPants", {0.74f, 0.66f, 0.90f}, Legs::Long, {0.95f, 0.8f, 0.85f}},
            {"NavyShorts", {0.2f, 0.25f, 0.45f}, Legs::Shorts, {0.95f, 0.92f, 0.9f}}, // 3: the default
            {"BlackLeggings", {0.1f, 0.1f, 0.12f}, Legs::Capri, {0.2f, 0.2f, 0.22f}},
        };
        for (const BottomSpec& t : bottoms) Bottom(clothes, t);
        clothes.foot = *foot_;
    }

    // ---- covers --------------------------------------------------------------------------------
    void Covers() {
        auto& mosaic = root_->AddComponent<Mosaic>();
        // Pixel blocks in skin tones; drawn per pixel so the blocks stay sharp.
        std::vector<uint8_t> px(16 * 8 * 4);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x) {
                int n = (x * 7 + y * 13 + (x * y) % 5) % 6;
                glm::vec3 c = glm::vec3(0.97f, 0.80f, 0.70f) * (0.82f + 0.05f * n);
                c.g -= 0.04f * (n % 2);
                uint8_t* p = &px[(y * 16 + x) * 4];
                p[0] = uint8_t(std::min(1.0f, c.r) * 255);
                p[1] = uint8_t(std::min(1.0f, c.g) * 255);
                p[2] = uint8_t(std::min(1.0f, c.b) * 255);
                p[3] = 255;
            }
        auto mat = Material::Make({1, 1, 1, 1}, "Mosaic");
        mat->texture = Texture::FromPixels(16, 8, std::move(px));
        mat->specular = 0;
        SceneObject& cover = Draw(B("Chest"), "MosaicChest", Mesh::Box({0.22f, 0.11f, 0.02f}), mat);
        cover.transform().SetLocalPosition({0, 0.08f, 0.112f});
        cover.SetActive(false);
        mosaic.mosaic.push_back(cover);
    }

    // ---- hit zones, hand, rig ------------------------------------------------------------------
    void Zone(Transform& bone, const char* name, BloodType type,
              const std::function<void(SceneObject&)>& shape) {
        SceneObject& o = scene_.CreateObject(name, &bone);
        o.tag = "Human";
        shape(o);
        o.AddComponent<HumanSkin>().bloodType = type;
    }
    static auto BoxShape(glm::vec3 center, glm::vec3 size) {
        return [=](SceneObject& o) {
            auto& box = o.AddComponent<BoxCollider>();
            box.center = center;
            box.size = size;
        };
    }
    static auto CapsuleShape(glm::vec3 center, float radius, float height) {
        return [=](SceneObject& o) {
            auto& c = o.AddComponent<CapsuleCollider>();
            c.center = center;
            c.radius = radius;
            c.height = height;
        };
    }

    void HitZones() {
        Zone(B("Chest"), "HitChest", BloodType::Chest, BoxShape({0, 0.09f, 0.05f}, {0.3f, 0.26f, 0.1f}));
        Zone(B("Chest"), "HitBack", BloodType::Back, BoxShape({0, 0.1f, -0.05f}, {0.3f, 0.28f, 0.1f}));
        Zone(B("Spine"), "HitBelly", BloodType::Belly, BoxShape({0, 0.06f, 0.045f}, {0.24f, 0.2f, 0.09f}));
        Zone(B("Spine"), "HitLowerBack", BloodType::Back,
             BoxShape({0, 0.06f, -0.045f}, {0.24f, 0.2f, 0.09f}));
        Zone(B("Pelvis"), "HitButt", BloodType::Butt, BoxShape({0, -0.03f, -0.055f}, {0.3f, 0.2f, 0.11f}));
        Zone(B("Pelvis"), "HitLowerBelly", BloodType::Belly,
             BoxShape({0, -0.01f, 0.05f}, {0.28f, 0.16f, 0.1f}));
        Zone(B("Head"), "HitFace", BloodType::Face, [](SceneObject& o) {
            auto& s = o.AddComponent<SphereCollider>();
            s.center = {0, 0.09f, 0.005f};
            s.radius = 0.11f;
        });
        for (const char* side : {"Left", "Right"}) {
            std::string s = side;
            Zone(B((s + "UpperArm").c_str()), "HitUpperArm", BloodType::Arm,
                 CapsuleShape({0, -0.135f, 0}, 0.05f, 0.3f));
            Zone(B((s + "LowerArm").c_str()), "HitLowerArm", BloodType::Arm,
                 CapsuleShape({0, -0.12f, 0}, 0.042f, 0.27f));
            Zone(B((s + "UpperLeg").c_str()), "HitThigh", BloodType::Leg,
                 CapsuleShape({0, -0.2f, 0}, 0.072f, 0.48f));
            Zone(B((s + "LowerLeg").c_str()), "HitShin", BloodType::Leg,
                 CapsuleShape({0, -0.19f, 0}, 0.052f, 0.44f));
            Zone(B((s + "Foot").c_str()), "HitFoot", BloodType::Leg,
                 BoxShape({0, -0.035f, 0.055f}, {0.085f, 0.07f, 0.22f}));
        }
        Zone(B("LeftHand"), "HitHand", BloodType::Arm, BoxShape({0, -0.055f, 0.005f}, {0.05f, 0.12f, 0.09f}));
        // Her right hand is her weapon; the woman makes it a trigger while she hunts.
        SceneObject& hand = scene_.CreateObject("HandWeapon", &B("RightHand"));
        auto& sphere = hand.AddComponent<SphereCollider>();
        sphere.center = {0, -0.055f, 0.01f};
        sphere.radius = 0.065f;
        hand.AddComponent<HumanWeapon>();
        for (const char* side : {"LeftHand", "RightHand"}) {
            SceneObject& hold = scene_.CreateObject(std::string(side) + "Hold", &B(side));
            hold.transform().SetLocalPosition({0, -0.07f, 0.03f});
        }
    }

    // ---- from her model file ----------------------------------------------------------------------
    SceneObject& BuildFromFile() {
        // The drawn face frames go onto the model's face plane (or, without one, the stand-in patch).
        auto faces = WomanFaceMaterials();
        MeshRenderer* face = nullptr;
        for (ModelExtras* node : model_->GetComponentsInChildren<ModelExtras>(true))
            if (node->extras.is_object() && node->extras.contains("face") && node->extras["face"] == true)
                face = node->GetComponent<MeshRenderer>();
        if (Transform* plane = B("Head").Find("Face"); plane && !face)
            face = plane->object().GetComponent<MeshRenderer>();
        if (face) {
            const Material& look = *face->sharedMaterial();
            for (auto& frame : faces) {
                frame->alphaMode = look.alphaMode;
                frame->doubleSided = look.doubleSided;
            }
            face->SetSharedMaterial(faces[0]);
            face->castShadows = false; // it lies on her head, whose shadow is the same
            FaceAnimations(*face, faces);
        } else {
            Warn("has no face mesh (\"face\": true, or \"Face\" under \"Head\"); the stand-in face is drawn");
            Face();
        }

        auto& clothes = root_->AddComponent<ChangingClothes>();
        auto& mosaic = root_->AddComponent<Mosaic>();
        std::map<std::string, SceneObject*, std::less<>> tops, bottoms;
        for (ModelExtras* node : model_->GetComponentsInChildren<ModelExtras>(true)) {
            SceneObject& o = node->object();
            const Json& x = node->extras;
            if (!x.is_object()) continue;
            if (x.contains("collider")) AddCollider(o, x);
            // A garment: {"garment": "top"} or {"garment": "bottom"}; its node name says which.
            if (x.contains("garment")) {
                std::string kind = x["garment"].is_string() ? x["garment"].get<std::string>() : "";
                if (kind != "top" && kind != "bottom") {
                    Warn("node \"" + o.name + "\" has a garment that is neither \"top\" nor \"bottom\"");
                    continue;
                }
                (kind == "top" ? tops : bottoms)[o.name] = &o;
                o.SetActive(false);
            }
            if (x.contains("cover") && x["cover"] == true) {
                mosaic.mosaic.push_back(o);
                o.SetActive(false);
            }
        }
        const WardrobeCatalogue& wardrobe = WardrobeCatalogue::Get();
        Dress(clothes.clothes, tops, wardrobe.tops, "top");
        Dress(clothes.trousers, bottoms, wardrobe.bottoms, "bottom");
        Transform* feet = model_->transform().Find("BareFeet");
        if (!feet) {
            Warn("has no \"BareFeet\"");
            feet = &scene_.CreateObject("BareFeet", &model_->transform()).transform();
        }
        clothes.foot = feet->object();

        // What the behaviour finds by name: her eye, the hand holds, the hitting hand.
        auto ensure = [&](const char* bone, const char* name, glm::vec3 at) {
            if (B(bone).Find(name)) return;
            Warn(std::string("has no \"") + name + "\" under \"" + bone + "\"");
            scene_.CreateObject(name, &B(bone)).transform().SetLocalPosition(at);
        };
        ensure("Head", "Eye", {0, 0.1f, 0.1f});
        ensure("LeftHand", "LeftHandHold", {0, -0.07f, 0.03f});
        ensure("RightHand", "RightHandHold", {0, -0.07f, 0.03f});
        ensure("RightHand", "HandWeapon", {0, -0.055f, 0.01f});
        SceneObject& hand = B("RightHand").Find("HandWeapon")->object();
        if (!hand.GetComponent<SphereCollider>() && !hand.GetComponent<BoxCollider>() &&
            !hand.GetComponent<CapsuleCollider>())
            hand.AddComponent<SphereCollider>().radius = 0.065f;
        hand.AddComponent<HumanWeapon>();
        Rig();
        return *root_;
    }

    // A collider from a node's extras; with a "bloodType" it is a hit zone on that body part.
    // Her garments in the catalogue's order. One the file lacks is named and left empty, so the
    // others keep their numbers; one the catalogue lacks is named and never worn.
    void Dress(std::vector<Ref<SceneObject>>& worn, std::map<std::string, SceneObject*, std::less<>>& found,
               const std::vector<Garment>& catalogue, const std::string& kind) {
        for (const Garment& g : catalogue) {
            auto it = found.find(g.name);
            if (it != found.end()) {
                worn.push_back(*it->second);
                found.erase(it);
                continue;
            }
            Warn("has no " + kind + " \"" + g.name + "\" of data/wardrobe.json");
            SceneObject& empty =
                scene_.CreateObject(g.name, wardrobe_ ? &wardrobe_->transform() : &model_->transform());
            empty.SetActive(false);
            worn.push_back(empty);
        }
        for (auto& [name, garment] : found)
            Warn("has a " + kind + " \"" + name + "\" that data/wardrobe.json does not list");
    }

    void AddCollider(SceneObject& o, const Json& x) {
        auto vec3 = [&](const char* key, glm::vec3 fallback) {
            const Json& v = x.contains(key) ? x[key] : Json();
            if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
                return fallback;
            return glm::vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
        };
        glm::vec3 center = vec3("center", glm::vec3(0));
        center.x = -center.x; // the file's X is mirrored in ours, as the loader mirrors nodes
        std::string shape = x["collider"].is_string() ? x["collider"].get<std::string>() : "";
        if (shape == "box") {
            auto& box = o.AddComponent<BoxCollider>();
            box.center = center;
            box.size = vec3("size", glm::vec3(0.1f));
        } else if (shape == "sphere") {
            auto& sphere = o.AddComponent<SphereCollider>();
            sphere.center = center;
            sphere.radius = Number(x, "radius", 0.05f);
        } else if (shape == "capsule") {
            auto& capsule = o.AddComponent<CapsuleCollider>();
            capsule.center = center;
            capsule.radius = Number(x, "radius", 0.05f);
            capsule.height = Number(x, "height", 0.2f);
            std::string axis =
                x.contains("axis") && x["axis"].is_string() ? x["axis"].get<std::string>() : "Y";
            capsule.direction = EnumFromName<CapsuleAxis>(axis).value_or(CapsuleAxis::Y);
        } else {
            Warn("node \"" + o.name + "\" has collider \"" + shape + "\"; expected box, sphere or capsule");
            return;
        }
        if (x.contains("tag") && x["tag"].is_string()) o.tag = x["tag"].get<std::string>();
        if (x.contains("trigger") && x["trigger"].is_boolean())
            for (nb::Collider* c : o.GetComponents<nb::Collider>()) c->isTrigger = x["trigger"].get<bool>();
        if (x.contains("bloodType")) {
            std::string name = x["bloodType"].is_string() ? x["bloodType"].get<std::string>() : "";
            auto type = EnumFromName<BloodType>(name);
            if (!type) Warn("node \"" + o.name + "\" has bloodType \"" + name + "\", which is no body part");
            o.AddComponent<HumanSkin>().bloodType = type.value_or(BloodType::Normal);
        }
    }

    static float Number(const Json& x, const char* key, float fallback) {
        return x.contains(key) && x[key].is_number() ? x[key].get<float>() : fallback;
    }

    void Warn(const std::string& what) const { Log(std::string("model: ") + kModelFile + ": " + what); }

    void Rig() {
        model_->AddComponent<Animator>(file_ ? ControllerFor(file_) : WomanController());
        model_->AddComponent<WalkBlend>();
        auto& look = model_->AddComponent<LookAtIK>();
        look.AddBone(B("Spine"), 0.15f);
        look.AddBone(B("Chest"), 0.25f);
        look.AddBone(B("Neck"), 0.45f);
        look.AddBone(B("Head"), 1.0f);
        look.SetEnabled(false);

        auto& interaction = root_->AddComponent<InteractionSystem>();
        interaction.rightArm = {B("RightUpperArm"), B("RightLowerArm"), B("RightHand"), {}};
        interaction.leftArm = {B("LeftUpperArm"), B("LeftLowerArm"), B("LeftHand"), {}};
        auto& task = root_->AddComponent<MainTaskInteractive>();
        task.interactionSystem = interaction;

        auto& agent = root_->AddComponent<NavAgent>();
        agent.speed = 1;
        agent.angularSpeed = 360;
        auto& ai = root_->AddComponent<NavMeshAI>();
        ai.meshAgent = agent;
        ai.run = false;
        root_->AddComponent<AudioSource>();
    }

    Scene& scene_;
    std::shared_ptr<const Model> file_;
    SceneObject* root_ = nullptr;
    SceneObject* model_ = nullptr;
    SceneObject* wardrobe_ = nullptr;
    SceneObject* foot_ = nullptr;
    SceneObject* eye_ = nullptr;
    std::map<std::string, Transform*> bones_;
    std::shared_ptr<Material> skin_, hair_;
};

} // namespace

std::string WomanBonePath(const std::string& bone) {
    for (const BoneSpec& b : kBones)
        if (bone == b.name) return *b.parent ? WomanBonePath(b.parent) + "/" + b.name : std::string(b.name);
    return bone;
}

SceneObject& BuildWoman(Scene& scene, Transform* parent) {
    return WomanBuilder(scene, parent, WomanModel()).Build();
}

} // namespace nb
