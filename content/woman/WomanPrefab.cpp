#include "content/woman/WomanPrefab.h"

#include <functional>
#include <map>

#include "content/woman/WomanParts.h"
#include "engine/anim/Animator.h"
#include "engine/anim/InteractionSystem.h"
#include "engine/anim/LookAtIK.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/DataFile.h"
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
#include "game/tasks/CheckTargetInArea.h"
#include "game/woman/ChangingClothes.h"
#include "game/woman/ChangingFace.h"
#include "game/woman/HumanWeapon.h"
#include "game/woman/MainTaskInteractive.h"
#include "game/woman/Mosaic.h"
#include "game/woman/NavMeshAI.h"

namespace nb {

namespace {

// One row of the bone table. The parent must be the name of another row, or empty at the top,
// because WomanBonePath climbs these links to form a path.
struct BoneSpec {
    const char* name;
    const char* parent; // "" for the model
};

// Her skeleton as her model nests it: each bone under its parent.
const BoneSpec kBones[] = {
    {"Pelvis", ""},
    {"Spine", "Pelvis"},
    {"Chest", "Spine"},
    {"Neck", "Chest"},
    {"Head", "Neck"},
    {"LeftUpperArm", "Chest"},
    {"LeftLowerArm", "LeftUpperArm"},
    {"LeftHand", "LeftLowerArm"},
    {"RightUpperArm", "Chest"},
    {"RightLowerArm", "RightUpperArm"},
    {"RightHand", "RightLowerArm"},
    {"LeftUpperLeg", "Pelvis"},
    {"LeftLowerLeg", "LeftUpperLeg"},
    {"LeftFoot", "LeftLowerLeg"},
    {"RightUpperLeg", "Pelvis"},
    {"RightLowerLeg", "RightUpperLeg"},
    {"RightFoot", "RightLowerLeg"},
};

constexpr const char* kModelFile = "models/woman.glb";

// At night the room's lamps are far and the moon is faint, and she must read against her bedding by
// value wherever she is: she takes this share of the way to full light of her own, as if lit softly.
constexpr float kSelfLight = 0.6f;

// Her model file; a file that is missing, unreadable or lacks a bone the game moves by name is a
// content error naming it.
std::shared_ptr<const Model> WomanModel() {
    // Remembers which loaded model has passed the check without keeping it alive. If the file is
    // loaded anew, the pointer differs and the bones are checked again.
    static std::weak_ptr<const Model> checked;
    std::shared_ptr<const Model> model = FindModel(kModelFile);
    if (!model) {
        std::string why = ModelError(kModelFile);
        throw DataFileError(std::string(kModelFile) + ": " +
                            (why.empty() ? "not found in the resource folders" : why));
    }
    // model is not null here, so an expired weak pointer, which locks to null, can't match by
    // accident.
    if (model == checked.lock()) return model;
    for (const BoneSpec& b : kBones) {
        int node = model->FindNode(b.name);
        std::string expected = WomanBonePath(b.name);
        // The position counts as well as the name: a "Head" hung directly under "Chest" would be
        // found but rejected, since its path lacks "Neck". Later lookups go by the full path.
        if (node < 0 || model->NodePath(node) != expected)
            throw DataFileError(std::string(kModelFile) + ": needs the bone \"" + b.name + "\" at \"Model/" +
                                expected + "\"");
    }
    // Set only after every bone has passed, so a bad file is checked, and throws, on each attempt.
    checked = model;
    return model;
}

// Her controller playing the file's clips, made once per file.
ControllerPtr ControllerFor(const std::shared_ptr<const Model>& file) {
    static std::weak_ptr<const Model> madeFor;
    static ControllerPtr controller;
    // Women built from the same loaded file share one controller. Once that file has been
    // released, the lock gives null, which differs from the new file, and the controller is made
    // again.
    if (madeFor.lock() != file) {
        controller = WithModelClips(WomanController(), *file);
        madeFor = file;
    }
    return controller;
}

// Carries the state of a single build: the constructor creates the objects and finds the bones,
// and Build adds the components. Build adds them without looking for earlier ones, so use one
// builder per woman.
class WomanBuilder {
public:
    WomanBuilder(Scene& scene, Transform* parent, std::shared_ptr<const Model> file)
        : scene_(scene), file_(std::move(file)) {
        root_ = &scene.CreateObject("Woman", parent);
        // The parameter has been moved from by now, so only file_ may be used in this body.
        model_ = &InstantiateModel(scene, file_.get(), "Model", &root_->transform());
        // Other code reaches the bones by paths that start with "Model/", so the instance must
        // carry exactly this name.
        model_->name = "Model";
        // The paths were checked by WomanModel before the builder was made, which is why B can
        // dereference these pointers without a test.
        for (const BoneSpec& b : kBones) bones_[b.name] = model_->transform().Find(WomanBonePath(b.name));
    }

    SceneObject& Build() { return BuildFromFile(); }

private:
    // For names in the bone table only; any other name makes at() throw.
    Transform& B(const char* name) { return *bones_.at(name); }

    // Registers the face animations. The faces vector must keep the order of WomanFaceMaterials,
    // because the keys below refer to faces by index.
    void FaceAnimations(MeshRenderer& face, std::vector<std::shared_ptr<Material>> faces) {
        auto& changing = root_->AddComponent<ChangingFace>();
        changing.faceSkinMeshRenderer = face;
        // Moves only this function's own copy of the vector; the materials themselves are still
        // shared with the caller.
        changing.faceMaterial = std::move(faces);
        using A = ChangingFace::Anima;
        // Each key is a face index and the time it appears. Code that plays an animation does so
        // by this name, so the spelling has to match exactly on both sides.
        auto anima = [&](const char* name, bool loop, std::vector<A> frames) {
            ChangingFace::FaceAnima f;
            f.name = name;
            f.loop = loop;
            f.animaAxis = std::move(frames);
            changing.faceAnimas.push_back(f);
        };
        // A blink: open until 2.8, half shut, shut at 2.88, half shut again, then open from 3.04.
        // The last key repeats face 0 so that the open eyes are held until 3.6 before the loop
        // restarts.
        anima("Idel", true, {{0, 0}, {1, 2.8f}, {2, 2.88f}, {1, 2.96f}, {0, 3.04f}, {0, 3.6f}});
        anima("Hello", false, {{6, 0}, {0, 1.4f}});
        anima("Wink", false, {{7, 0}, {0, 0.7f}});
        // The angry face with a short half-shut blink from 2.2 to 2.3.
        anima("Attack", true, {{3, 0}, {1, 2.2f}, {3, 2.3f}, {3, 2.6f}});
        anima("Boxing", false, {{4, 0}, {3, 0.5f}});
        // A single key without a loop: nothing follows the faint face, so it stays.
        anima("Faint", false, {{5, 0}});
        anima("Scrub", true, {{6, 0}, {0, 1.6f}, {1, 2.5f}, {6, 2.6f}, {6, 3.0f}});
        anima("OpenEye", false, {{1, 0}, {8, 0.25f}, {3, 0.9f}});
        anima("CloseEye", false, {{0, 0}, {1, 0.35f}, {2, 0.7f}});
        anima("Sleeping", true, {{2, 0}, {2, 4.0f}});
        anima("Gloat", true, {{6, 0}, {7, 1.3f}, {6, 1.7f}, {6, 3.2f}});
    }

    // ---- from her model file ----------------------------------------------------------------------
    SceneObject& BuildFromFile() {
        // The drawn face frames go onto the model's face plane.
        auto faces = WomanFaceMaterials();
        MeshRenderer* face = nullptr;
        // Inactive nodes are searched too. If several nodes are marked as the face, the last one
        // visited wins.
        for (ModelExtras* node : model_->GetComponentsInChildren<ModelExtras>(true))
            if (node->extras.is_object() && node->extras.contains("face") && node->extras["face"] == true)
                face = node->GetComponent<MeshRenderer>();
        // Falls back to the node name only when no marked node supplied a renderer.
        if (Transform* plane = B("Head").Find("Face"); plane && !face)
            face = plane->object().GetComponent<MeshRenderer>();
        if (face) {
            // Refers to the material now on the renderer, so its settings must be copied to the
            // frames before SetSharedMaterial replaces it.
            const Material& look = *face->sharedMaterial();
            for (auto& frame : faces) {
                frame->alphaMode = look.alphaMode;
                frame->doubleSided = look.doubleSided;
                frame->selfLight = kSelfLight;
            }
            face->SetSharedMaterial(faces[0]);
            face->castShadows = false; // it lies on her head, whose shadow is the same
            FaceAnimations(*face, faces);
        } else {
            throw DataFileError(std::string(kModelFile) +
                                ": has no face mesh (\"face\": true, or \"Face\" under \"Head\")");
        }

        // Her file's materials are hers alone: every copy of her takes her own light.
        for (MeshRenderer* part : model_->GetComponentsInChildren<MeshRenderer>(true))
            for (auto& look : part->sharedMaterials)
                if (look) look->selfLight = kSelfLight;

        auto& clothes = root_->AddComponent<ChangingClothes>();
        auto& mosaic = root_->AddComponent<Mosaic>();
        // Garments by node name, filled in the loop below and used up by Dress. If two nodes share
        // a name, the later one takes the entry, but both are switched off.
        std::map<std::string, SceneObject*, std::less<>> tops, bottoms;
        for (ModelExtras* node : model_->GetComponentsInChildren<ModelExtras>(true)) {
            SceneObject& o = node->object();
            const Json& x = node->extras;
            if (!x.is_object()) continue;
            // The keys are tested one after another rather than as alternatives, so one node can,
            // for example, be both a collider and a cover.
            if (x.contains("collider")) AddCollider(o, x);
            // A presence area a main task reads; it rests until that task's level switches it on.
            if (x.contains("watch") && x["watch"] == true) {
                o.AddComponent<CheckTargetInArea>();
                o.SetActive(false);
            }
            // A garment: {"garment": "top"} or {"garment": "bottom"}; its node name says which.
            if (x.contains("garment")) {
                std::string kind = x["garment"].is_string() ? x["garment"].get<std::string>() : "";
                if (kind != "top" && kind != "bottom") {
                    Warn("node \"" + o.name + "\" has a garment that is neither \"top\" nor \"bottom\"");
                    continue;
                }
                (kind == "top" ? tops : bottoms)[o.name] = &o;
                // Garments start hidden; being in the file does not mean being worn.
                o.SetActive(false);
            }
            if (x.contains("cover") && x["cover"] == true) {
                mosaic.mosaic.push_back(o);
                o.SetActive(false);
            }
        }
        const WardrobeCatalogue& wardrobe = WardrobeCatalogue::Get();
        // Must follow the loop, which has to have collected every garment before the catalogue can
        // be matched against them.
        Dress(clothes.clothes, tops, wardrobe.tops, "top");
        Dress(clothes.trousers, bottoms, wardrobe.bottoms, "bottom");
        Transform* feet = model_->transform().Find("BareFeet");
        if (!feet) {
            Warn("has no \"BareFeet\"");
            // An empty object takes the place of the feet, so the reference below is valid either
            // way.
            feet = &scene_.CreateObject("BareFeet", &model_->transform()).transform();
        }
        clothes.foot = feet->object();

        // What the behaviour finds by name: her eye, the hand holds, the hitting hand.
        auto ensure = [&](const char* bone, const char* name, glm::vec3 at) {
            // A node that exists keeps its own placing; the given offset is used only for one
            // created here.
            if (B(bone).Find(name)) return;
            Warn(std::string("has no \"") + name + "\" under \"" + bone + "\"");
            scene_.CreateObject(name, &B(bone)).transform().SetLocalPosition(at);
        };
        ensure("Head", "Eye", {0, 0.1f, 0.1f});
        ensure("LeftHand", "LeftHandHold", {0, -0.07f, 0.03f});
        ensure("RightHand", "RightHandHold", {0, -0.07f, 0.03f});
        ensure("RightHand", "HandWeapon", {0, -0.055f, 0.01f});
        // Can be dereferenced because ensure has just found or created the node.
        SceneObject& hand = B("RightHand").Find("HandWeapon")->object();
        // The extras loop may already have given this node a collider. The default sphere is added
        // only when none of the three shapes is present.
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
        // The position in worn is the garment's number. If the catalogue lists three and the file
        // lacks the second, an empty object takes index 1 and the third stays at index 2.
        for (const Garment& g : catalogue) {
            auto it = found.find(g.name);
            if (it != found.end()) {
                worn.push_back(*it->second);
                // Removing each match leaves in found just the garments the catalogue does not
                // list, which are reported at the end.
                found.erase(it);
                continue;
            }
            Warn("has no " + kind + " \"" + g.name + "\" of data/wardrobe.json");
            SceneObject& empty = scene_.CreateObject(g.name, &model_->transform());
            // The placeholder is switched off like a real garment, so all entries start in the
            // same state.
            empty.SetActive(false);
            worn.push_back(empty);
        }
        for (auto& [name, garment] : found)
            Warn("has a " + kind + " \"" + name + "\" that data/wardrobe.json does not list");
    }

    // Adds the collider described by a node's extras, then its tag, trigger flag and hit zone. An
    // unknown shape is logged and ends the function early, so that node gets none of these.
    void AddCollider(SceneObject& o, const Json& x) {
        // Takes an array of exactly three numbers; anything else, such as [0, 0.1], gives the
        // whole fallback rather than a partly filled vector.
        auto vec3 = [&](const char* key, glm::vec3 fallback) {
            // The key is tested before it is read because x is const and the lookup can't insert
            // it. The reference keeps the resulting temporary alive until the lambda returns.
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
            // A size is an extent without a sign, so unlike the centre it is not mirrored.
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
            // An axis name that is not recognised falls back to Y without a log line.
            capsule.direction = EnumFromName<CapsuleAxis>(axis).value_or(CapsuleAxis::Y);
        } else {
            Warn("node \"" + o.name + "\" has collider \"" + shape + "\"; expected box, sphere or capsule");
            return;
        }
        if (x.contains("tag") && x["tag"].is_string()) o.tag = x["tag"].get<std::string>();
        // Applies to every collider on the object, not just the one added above. Without a boolean
        // value the flag keeps its default.
        if (x.contains("trigger") && x["trigger"].is_boolean())
            for (nb::Collider* c : o.GetComponents<nb::Collider>()) c->isTrigger = x["trigger"].get<bool>();
        if (x.contains("bloodType")) {
            std::string name = x["bloodType"].is_string() ? x["bloodType"].get<std::string>() : "";
            auto type = EnumFromName<BloodType>(name);
            if (!type) Warn("node \"" + o.name + "\" has bloodType \"" + name + "\", which is no body part");
            // An unknown body part is logged but still becomes a hit zone, of type Normal, so the
            // node does not lose its skin.
            o.AddComponent<HumanSkin>().bloodType = type.value_or(BloodType::Normal);
        }
    }

    // Gives the fallback when the key is absent or not a number; whole numbers are accepted and
    // converted.
    static float Number(const Json& x, const char* key, float fallback) {
        return x.contains(key) && x[key].is_number() ? x[key].get<float>() : fallback;
    }

    // For content problems the build can get past: it logs and carries on, where a DataFileError
    // would stop it.
    void Warn(const std::string& what) const { Log(std::string("model: ") + kModelFile + ": " + what); }

    // Needs the bones from the constructor. Animation and look-at go on the model object, while
    // interaction, navigation and sound go on the root.
    void Rig() {
        model_->AddComponent<Animator>(ControllerFor(file_));
        // Must sit on the same object as the Animator, since WalkBlend looks for it there every
        // frame.
        model_->AddComponent<WalkBlend>();
        auto& look = model_->AddComponent<LookAtIK>();
        // The weights rise up the chain from 0.15 at the spine to 1 at the head, so the head turns
        // most and the torso only follows a little.
        look.AddBone(B("Spine"), 0.15f);
        look.AddBone(B("Chest"), 0.25f);
        look.AddBone(B("Neck"), 0.45f);
        look.AddBone(B("Head"), 1.0f);
        // Starts switched off, so her pose is purely the animation until something enables it.
        look.SetEnabled(false);

        auto& interaction = root_->AddComponent<InteractionSystem>();
        // Each arm is listed from shoulder to hand, the order in which the bones hang from one
        // another; the last member is left at its default.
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
    // Kept beyond the constructor because Rig needs it to get the controller.
    std::shared_ptr<const Model> file_;
    SceneObject* root_ = nullptr;
    SceneObject* model_ = nullptr;
    // Plain pointers into the scene's objects; the builder doesn't own them and is gone once
    // BuildWoman returns.
    std::map<std::string, Transform*> bones_;
};

} // namespace

// Recurses to the parent until it reaches the row with an empty one, so "LeftFoot" gives
// "Pelvis/LeftUpperLeg/LeftLowerLeg/LeftFoot". The table must therefore not contain a cycle.
std::string WomanBonePath(const std::string& bone) {
    for (const BoneSpec& b : kBones)
        if (bone == b.name) return *b.parent ? WomanBonePath(b.parent) + "/" + b.name : std::string(b.name);
    // A name outside the table is returned unchanged, as if it sat directly under the model.
    return bone;
}

SceneObject& BuildWoman(Scene& scene, Transform* parent) {
    // WomanModel runs before the builder's constructor, so a file that fails the bone check throws
    // before anything is added to the scene.
    return WomanBuilder(scene, parent, WomanModel()).Build();
}

} // namespace nb
