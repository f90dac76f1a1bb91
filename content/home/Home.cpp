#include "content/home/Home.h"

#include <cmath>
#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>

#include "content/home/HomeParts.h"
#include "engine/anim/Animator.h"
#include "engine/anim/InteractionSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/model/Model.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

namespace nb {

namespace {

constexpr const char* kHomeFile = "models/home.glb";

// A fault in the home's file: the run ends with it (the home cannot be played without its rooms).
[[noreturn]] void Fault(const std::string& what) {
    throw std::runtime_error(std::string(kHomeFile) + ": " + what);
}

glm::vec3 Vec3(const Json& extras, const char* key, const std::string& node, glm::vec3 otherwise) {
    auto found = extras.find(key);
    if (found == extras.end()) return otherwise;
    if (!found->is_array() || found->size() != 3 || !(*found)[0].is_number() || !(*found)[1].is_number() ||
        !(*found)[2].is_number())
        Fault("node \"" + node + "\": \"" + key + "\" must be three numbers");
    return {(*found)[0].get<float>(), (*found)[1].get<float>(), (*found)[2].get<float>()};
}

float Number(const Json& extras, const char* key, const std::string& node, float otherwise) {
    auto found = extras.find(key);
    if (found == extras.end()) return otherwise;
    if (!found->is_number()) Fault("node \"" + node + "\": \"" + key + "\" must be a number");
    return found->get<float>();
}

bool Flag(const Json& extras, const char* key, const std::string& node, bool otherwise) {
    auto found = extras.find(key);
    if (found == extras.end()) return otherwise;
    if (!found->is_boolean()) Fault("node \"" + node + "\": \"" + key + "\" must be true or false");
    return found->get<bool>();
}

std::string Text(const Json& extras, const char* key, const std::string& node) {
    auto found = extras.find(key);
    if (found == extras.end()) return {};
    if (!found->is_string()) Fault("node \"" + node + "\": \"" + key + "\" must be a text");
    return found->get<std::string>();
}

// The components a node's extras name: its collider, navigation role, lamp, route marker, shadows.
void AddLayoutComponents(SceneObject& o, const Json& extras, HomeMarkers& m) {
    const std::string& name = o.name;
    if (!extras.is_object()) Fault("node \"" + name + "\": extras must be an object");
    if (std::string collider = Text(extras, "collider", name); !collider.empty()) {
        if (collider != "box") Fault("node \"" + name + "\": collider \"" + collider + "\" is not \"box\"");
        auto& box = o.AddComponent<BoxCollider>();
        box.size = Vec3(extras, "size", name, glm::vec3(1));
        box.center = Vec3(extras, "center", name, glm::vec3(0));
        box.isTrigger = Flag(extras, "trigger", name, false);
    }
    if (std::string nav = Text(extras, "nav", name); !nav.empty()) {
        if (nav != "walkable" && nav != "obstacle" && nav != "door")
            Fault("node \"" + name + "\": nav \"" + nav + "\" is none of walkable, obstacle, door");
        o.AddComponent<NavMeshSource>().kind = nav == "walkable"   ? NavSourceKind::Walkable
                                               : nav == "obstacle" ? NavSourceKind::Obstacle
                                                                   : NavSourceKind::Door;
    }
    if (std::string type = Text(extras, "light", name); !type.empty()) {
        if (type != "point" && type != "directional")
            Fault("node \"" + name + "\": light \"" + type + "\" is neither point nor directional");
        Light& l = o.AddComponent<Light>(type == "point" ? LightType::Point : LightType::Directional);
        l.color = Vec3(extras, "color", name, glm::vec3(1));
        l.intensity = Number(extras, "intensity", name, 1);
        l.range = Number(extras, "range", name, 10);
        l.baked = Flag(extras, "baked", name, false);
        if (!Flag(extras, "enabled", name, true)) l.SetEnabled(false);
    }
    if (Flag(extras, "marker", name, false)) m.routeMarkers[name] = o.transform();
    if (!Flag(extras, "castShadows", name, true)) {
        if (auto* r = o.GetComponent<MeshRenderer>()) r->castShadows = false;
        for (int i = 0; i < o.transform().childCount(); ++i)
            if (auto* r = o.transform().GetChild(i)->object().GetComponent<MeshRenderer>())
                r->castShadows = false;
    }
}

void AddLayoutComponents(Transform& t, HomeMarkers& m) {
    if (auto* extras = t.object().GetComponent<ModelExtras>())
        AddLayoutComponents(t.object(), extras->extras, m);
    for (int i = 0; i < t.childCount(); ++i) AddLayoutComponents(*t.GetChild(i), m);
}

// The rooms, furniture, colliders, floors, lamps, presence areas and route markers come from the home's
// model; the moving and switching parts are made here.
class HomeBuilder {
public:
    HomeBuilder(Scene& scene, HomeMarkers& markers) : scene_(scene), m_(markers) {}

    void Build() {
        std::shared_ptr<const Model> model = FindModel(kHomeFile);
        if (!model) Fault(ModelError(kHomeFile));
        if (model->roots.size() != 1 || model->nodes[size_t(model->roots[0])].name != "Home")
            Fault("needs one top node, \"Home\"");
        SceneObject& root = InstantiateModel(scene_, model.get(), "Home");
        m_.root = root;
        root_ = &root.transform();
        AddLayoutComponents(*root_, m_);
        if (auto* extras = root.GetComponent<ModelExtras>())
            scene_.System<RenderSystem>().ambientColor =
                Vec3(extras->extras, "ambient", "Home", glm::vec3(0.16f));
        for (const char* marker : {"sleepPath", "bedroomSpawn", "bathRoomSpawn", "livingRoomSpawn"})
            if (!m_.RouteMarker(marker)) Fault(std::string("has no route marker \"") + marker + "\"");
        m_.bedroomLight = LightNamed("BedroomCeilingLight");
        m_.bathRoomLight = LightNamed("BathRoomLight");
        Kitchen();
        Bedroom();
        Bathroom();
    }

private:
    Light* LightNamed(const char* name) {
        Transform* t = root_->FindDescendant(name);
        Light* light = t ? t->object().GetComponent<Light>() : nullptr;
        if (!light) Fault(std::string("has no lamp \"") + name + "\"");
        return light;
    }
    SceneObject& Interaction(Transform& parent, const glm::vec3& worldAt) {
        SceneObject& o = scene_.CreateObject("InteractionTarget", &parent);
        o.transform().SetPosition(worldAt);
        o.AddComponent<InteractionObject>();
        return o;
    }

    // ---- the moving and switching parts -------------------------------------------------------
    void Kitchen() {
        SceneObject& burner = Solid(scene_, root_, "StoveBurner", Mesh::Cylinder(0.09f, 0.02f, 20),
                                    Paint({0.2f, 0.2f, 0.22f}, "BurnerCold", 0.6f), {5.62f, 0.96f, -1.62f});
        m_.stoveBurner = burner;
        SceneObject& trigger = scene_.CreateObject("StoveFireTrigger", root_);
        trigger.transform().SetPosition({5.62f, 1.08f, -1.62f});
        auto& triggerBox = trigger.AddComponent<BoxCollider>();
        triggerBox.size = {0.26f, 0.22f, 0.26f};
        triggerBox.isTrigger = true;
        m_.stoveFireTrigger = trigger;
        SceneObject& flame = Solid(scene_, &burner.transform(), "FireLight", Mesh::Cone(0.07f, 0.12f, 14),
                                   Paint({0.3f, 0.5f, 1.0f}, "GasFlame", 0, 0.85f), {0, 0.07f, 0});
        flame.GetComponent<MeshRenderer>()->sharedMaterial()->emissionColor = {0.3f, 0.55f, 1.0f};
        flame.GetComponent<MeshRenderer>()->castShadows = false;
        Light& fireLight = flame.AddComponent<Light>(LightType::Point);
        fireLight.color = {0.5f, 0.65f, 1.0f};
        fireLight.intensity = 0.8f;
        fireLight.range = 2.5f;
        flame.SetActive(false);
        m_.stoveFireLight = flame;

        SceneObject& candle = Solid(scene_, root_, "Candle", Mesh::Cylinder(0.03f, 0.12f, 12),
                                    Paint({0.95f, 0.9f, 0.78f}, "Wax", 0.1f), {3.7f, 0.82f, -1.6f});
        candle.tag = "Hold";
        candle.AddComponent<BoxCollider>().size = {0.07f, 0.12f, 0.07f};
        m_.candle = candle;
        SceneObject& candleFlame =
            Solid(scene_, &candle.transform(), "CandleFlame", Mesh::Sphere(0.018f, 10, 8),
                  Paint({1.0f, 0.75f, 0.3f}, "CandleFlame", 0), {0, 0.09f, 0});
        candleFlame.GetComponent<MeshRenderer>()->sharedMaterial()->emissionColor = {1.0f, 0.7f, 0.25f};
        candleFlame.GetComponent<MeshRenderer>()->castShadows = false;
        candleFlame.tag = "Fire";
        auto& flameCollider = candleFlame.AddComponent<SphereCollider>();
        flameCollider.radius = 0.02f;
        flameCollider.isTrigger = true;
        m_.candleFlame = candleFlame;
    }

    void Bedroom() {
        auto linen = Paint({0.94f, 0.93f, 0.90f}, "Linen", 0.05f);
        auto metal = Paint({0.75f, 0.75f, 0.78f}, "FanMetal", 0.6f);
        SceneObject& screen =
            Solid(scene_, root_, "TvScreen", Mesh::Plane(0.94f, 0.52f),
                  Paint({0.0f, 0.0f, 0.0f}, "TvPicture", 0.3f), {-2.0f, 0.91f, 1.275f}, {90, 0, 0});
        screen.GetComponent<MeshRenderer>()->sharedMaterial()->emissionColor = {0.45f, 0.6f, 0.85f};
        screen.GetComponent<MeshRenderer>()->castShadows = false;
        // The picture's glow on the room, on while the screen is.
        Light& glow = screen.AddComponent<Light>(LightType::Point);
        glow.color = {0.45f, 0.6f, 0.85f};
        glow.intensity = 0.7f;
        glow.range = 3.5f;
        screen.SetActive(false);
        m_.tvScreen = screen;
        SceneObject& tvSwitch = Solid(scene_, root_, "TvSwitch", Mesh::Box({0.07f, 0.03f, 0.05f}),
                                      Paint({0.75f, 0.12f, 0.1f}, "TvButton", 0.4f), {-1.42f, 0.565f, 1.42f});
        tvSwitch.tag = "Switch";
        tvSwitch.AddComponent<BoxCollider>().size = {0.09f, 0.05f, 0.07f};
        m_.tvSwitch = tvSwitch;
        m_.tvInteraction = Interaction(tvSwitch.transform(), {-1.42f, 0.6f, 1.42f});

        // The ceiling light's wall switch beside the door.
        SceneObject& plate = Solid(scene_, root_, "LightSwitch", Mesh::Box({0.09f, 0.13f, 0.012f}), linen,
                                   {0.25f, 1.25f, 1.056f});
        Solid(scene_, &plate.transform(), "Rocker", Mesh::Box({0.04f, 0.07f, 0.015f}),
              Paint({0.8f, 0.8f, 0.78f}, "Rocker", 0.3f), {0, 0, 0.01f}, {-12, 0, 0});
        plate.AddComponent<Animator>(ToggleController("Rocker", {-12, 0, 0}, {12, 0, 0}, 0.25f));
        m_.lightSwitch = plate;
        m_.lightInteraction = Interaction(plate.transform(), {0.25f, 1.25f, 1.1f});

        // The standing fan's head turns its blades while "Open" is set.
        SceneObject& head = scene_.CreateObject("FanHead", root_);
        head.transform().SetPosition({0.9f, 1.15f, 5.45f});
        head.transform().SetEulerAngles({0, -120, 0});
        Solid(scene_, &head.transform(), "Motor", Mesh::Sphere(0.08f, 12, 8), metal, {0, 0, -0.06f});
        Solid(scene_, &head.transform(), "Cage", Mesh::Cylinder(0.2f, 0.06f, 20),
              Paint({0.85f, 0.85f, 0.88f}, "FanCage", 0.4f, 0.35f), {0, 0, 0.05f}, {90, 0, 0});
        SceneObject& blades = scene_.CreateObject("Blades", &head.transform());
        blades.transform().SetLocalPosition({0, 0, 0.05f});
        auto bladeMesh = [] {
            auto blade = Mesh::Box({0.07f, 0.17f, 0.01f});
            std::vector<Mesh::Part> parts;
            for (int i = 0; i < 3; ++i)
                parts.push_back(
                    {blade.get(), glm::rotate(glm::mat4(1), glm::radians(120.0f * i), glm::vec3(0, 0, 1)) *
                                      glm::translate(glm::mat4(1), {0, 0.09f, 0})});
            return Mesh::Merge(parts);
        }();
        blades.AddComponent<MeshRenderer>(bladeMesh, Paint({0.55f, 0.75f, 0.85f}, "FanBlade", 0.3f));
        head.AddComponent<Animator>(FanController());
        m_.fanHead = head;
        SceneObject& fanSwitch = Solid(scene_, root_, "FanSwitch", Mesh::Box({0.04f, 0.05f, 0.05f}),
                                       Paint({0.2f, 0.55f, 0.75f}, "FanButton", 0.3f), {0.93f, 0.95f, 5.45f});
        fanSwitch.AddComponent<BoxCollider>().size = {0.06f, 0.07f, 0.07f};
        m_.fanSwitch = fanSwitch;
        m_.fanInteraction = Interaction(fanSwitch.transform(), {0.95f, 0.95f, 5.45f});
    }

    void Bathroom() {
        auto chrome = Paint({0.8f, 0.82f, 0.86f}, "Chrome", 0.9f);
        auto glass = Paint({0.75f, 0.88f, 0.95f}, "ShowerGlass", 0.8f, 0.28f);
        SceneObject& water = Solid(scene_, root_, "BathWater", Mesh::Box({0.59f, 0.01f, 1.64f}),
                                   Paint({0.45f, 0.7f, 0.85f}, "Water", 0.9f, 0.55f), {5.575f, 0.42f, 2.0f});
        water.GetComponent<MeshRenderer>()->castShadows = false;
        water.AddComponent<Animator>(WaterController());
        m_.bathWater = water;
        SceneObject& tap = Solid(scene_, root_, "BathtubTap", Mesh::Box({0.05f, 0.05f, 0.14f}), chrome,
                                 {5.575f, 0.68f, 1.2f});
        tap.tag = "Switch";
        tap.AddComponent<BoxCollider>().size = {0.14f, 0.12f, 0.16f};
        Solid(scene_, &tap.transform(), "Handle", Mesh::Cylinder(0.035f, 0.03f, 12),
              Paint({0.85f, 0.3f, 0.3f}, "TapHandle", 0.5f), {0, 0.045f, -0.03f});
        tap.AddComponent<Animator>(TapController());
        m_.bathtubTap = tap;

        SceneObject& bottle = Solid(scene_, root_, "ShampooBottle", Mesh::Capsule(0.035f, 0.2f, 12, 4),
                                    Paint({0.95f, 0.55f, 0.7f}, "Shampoo", 0.5f), {3.35f, 0.98f, 5.7f});
        bottle.tag = "Hold";
        bottle.AddComponent<BoxCollider>().size = {0.08f, 0.2f, 0.08f};
        m_.shampooBottle = bottle;
        SceneObject& soap = Solid(scene_, root_, "Soap", Mesh::Box({0.09f, 0.03f, 0.06f}),
                                  Paint({0.98f, 0.9f, 0.55f}, "Soap", 0.4f), {3.8f, 0.9f, 5.7f});
        soap.AddComponent<BoxCollider>().size = {0.09f, 0.03f, 0.06f};
        m_.soap = soap;

        // The shower room's hinged glass door.
        SceneObject& hinge = scene_.CreateObject("ShowerDoor", root_);
        hinge.transform().SetPosition({4.85f, 0, 4.3f});
        SceneObject& leaf = Solid(scene_, &hinge.transform(), "DoorLeaf", Mesh::Box({0.8f, 2.0f, 0.03f}),
                                  glass, {0.4f, 1.02f, 0});
        auto& leafCollider = leaf.AddComponent<BoxCollider>();
        leafCollider.size = {0.8f, 2.0f, 0.05f};
        Solid(scene_, &leaf.transform(), "Handle", Mesh::Box({0.02f, 0.3f, 0.05f}), chrome,
              {0.32f, 0, -0.03f});
        hinge.AddComponent<Animator>(DoorController());
        m_.showerDoor = hinge;
        m_.showerDoorLeaf = leaf;
        m_.showerDoorCollider = leafCollider;
        leaf.AddComponent<NavMeshSource>().kind = NavSourceKind::Door;
        SceneObject& doorSwitch = scene_.CreateObject("ShowerDoorSwitch", root_);
        doorSwitch.transform().SetPosition({5.17f, 1.02f, 4.26f});
        m_.showerDoorSwitch = doorSwitch;
        m_.showerDoorInteraction = Interaction(doorSwitch.transform(), {5.17f, 1.02f, 4.24f});

        SceneObject& effect = scene_.CreateObject("ShowerEffect", root_);
        effect.transform().SetPosition({5.8f, 2.1f, 5.15f});
        auto stream = Paint({0.7f, 0.85f, 1.0f}, "ShowerWater", 0.9f, 0.35f);
        stream->emissionColor = {0.08f, 0.1f, 0.14f};
        for (int i = 0; i < 5; ++i) {
            float a = glm::radians(72.0f * i);
            Solid(scene_, &effect.transform(), "Stream", Mesh::Cylinder(0.006f, 2.05f, 6), stream,
                  {0.06f * std::cos(a) - 0.08f, -1.03f, 0.06f * std::sin(a)})
                .GetComponent<MeshRenderer>()
                ->castShadows = false;
        }
        effect.SetActive(false);
        m_.showerEffect = effect;

        auto area = [&](const char* name) -> Ref<SceneObject> {
            Transform* t = root_->FindDescendant(name);
            if (!t || !t->object().GetComponent<BoxCollider>())
                Fault(std::string("has no area \"") + name + "\"");
            return t->object();
        };
        m_.bathRoomArea = area("BathRoomArea");
        m_.showerArea = area("ShowerArea");
        m_.bathtubWaterArea = area("BathtubWaterArea");
    }

    // ---- small controllers of the home's moving parts ---------------------------------------
    static ControllerPtr ToggleController(const char* path, glm::vec3 from, glm::vec3 to, float seconds) {
        auto c = std::make_shared<AnimatorController>();
        auto clip = std::make_shared<AnimationClip>("Switch", seconds);
        clip->Euler(path, {{0, from}, {seconds, to}}, Interpolation::Smooth);
        auto& layer = c->AddLayer("Base");
        layer.AddState("Idle");
        layer.AddState("Switch", clip);
        return c;
    }
    static ControllerPtr FanController() {
        auto c = std::make_shared<AnimatorController>();
        c->AddBool("Open");
        auto spin = std::make_shared<AnimationClip>("Spin", 0.3f, true);
        spin->Euler("Blades",
                    {{0, {0, 0, 0}}, {0.1f, {0, 0, 120}}, {0.2f, {0, 0, 240}}, {0.3f, {0, 0, 360}}});
        auto& layer = c->AddLayer("Base");
        layer.AddState("Off");
        layer.AddState("Spin", spin);
        layer.AddTransition("Off", "Spin").When("Open", true).Duration(0);
        layer.AddTransition("Spin", "Off").When("Open", false).Duration(0);
        return c;
    }
    static ControllerPtr DoorController() {
        auto c = std::make_shared<AnimatorController>();
        auto open = std::make_shared<AnimationClip>("Open", 0.8f);
        open->Euler("", {{0, {0, 0, 0}}, {0.8f, {0, -100, 0}}}, Interpolation::Smooth);
        auto& layer = c->AddLayer("Base");
        layer.AddState("Open", open);
        return c;
    }
    static ControllerPtr TapController() {
        auto c = std::make_shared<AnimatorController>();
        auto turn = std::make_shared<AnimationClip>("Switch", 0.4f);
        turn->Euler("Handle", {{0, {0, 0, 0}}, {0.4f, {0, 90, 0}}}, Interpolation::Smooth);
        auto& layer = c->AddLayer("Base");
        layer.AddState("Idle");
        layer.AddState("Switch", turn);
        return c;
    }
    static ControllerPtr WaterController() {
        auto c = std::make_shared<AnimatorController>();
        auto lose = std::make_shared<AnimationClip>("WaterLose", 3.0f);
        lose->Position("", {{0, {5.575f, 0.42f, 2.0f}}, {3.0f, {5.575f, 0.13f, 2.0f}}});
        auto& layer = c->AddLayer("Base");
        layer.AddState("Full");
        layer.AddState("WaterLose", lose);
        return c;
    }

    Scene& scene_;
    HomeMarkers& m_;
    Transform* root_ = nullptr;
};

} // namespace

Transform* HomeMarkers::RouteMarker(const std::string& name) const {
    auto it = routeMarkers.find(name);
    return it == routeMarkers.end() ? nullptr : it->second.get();
}

HomeMarkers BuildHome(Scene& scene) {
    HomeMarkers markers;
    HomeBuilder(scene, markers).Build();
    return markers;
}

} // namespace nb
