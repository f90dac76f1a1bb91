/*
 * Turns the home model into scene objects and hands the levels references to the parts they use.
 * The steps depend on each other: the model is instantiated, moving parts get their animators, the
 * layout builder applies what the nodes carry, and only then are the parts collected. A missing
 * node, component or required route marker throws a LayoutError that names the file and the path,
 * so a caller gets a full set of parts or an exception.
 */
#include "content/home/Home.h"

#include "content/home/HomeLayout.h"
#include "engine/anim/Animator.h"
#include "engine/anim/InteractionSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/model/Model.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSystem.h"

namespace nb {

namespace {

constexpr const char* kHomeFile = "models/home.glb";

// The home's model holds the rooms and every part of them with its place, look, collider and role
// (its nodes' extras); this gives the parts that move their motions and hands them to the levels.
class HomeBuilder {
public:
    HomeBuilder(Scene& scene, HomeMarkers& markers) : scene_(scene), m_(markers) {}

    void Build() {
        std::shared_ptr<const Model> model = FindModel(kHomeFile);
        if (!model) throw LayoutError(ModelError(kHomeFile));
        // The count is tested first, so an empty list of roots is never indexed. The name matters
        // because the error texts give paths that start at "Home".
        if (model->roots.size() != 1 || model->nodes[size_t(model->roots[0])].name != "Home")
            Fault("needs one top node, \"Home\"");
        SceneObject& root = InstantiateModel(scene_, model.get(), "Home");
        m_.root = root;
        root_ = &root.transform();
        // Motions first: hiding the objects that start hidden comes last in the layout.
        Motions();
        LayoutBuilder layout(kHomeFile);
        layout.Build(*root_);
        // Has to come before the check below, which looks the names up in this map.
        m_.routeMarkers = layout.markers();
        // The setting is optional: without it the scene's ambient colour stays as it was. If it is
        // there it must be an array of exactly three numbers, and its size is tested before the
        // elements are read.
        if (auto* extras = root.GetComponent<ModelExtras>(); extras && extras->extras.contains("ambient")) {
            const Json& a = extras->extras["ambient"];
            if (!a.is_array() || a.size() != 3 || !a[0].is_number() || !a[1].is_number() || !a[2].is_number())
                Fault("node \"Home\": \"ambient\" must be three numbers");
            scene_.System<RenderSystem>().ambientColor = {a[0].get<float>(), a[1].get<float>(),
                                                          a[2].get<float>()};
        }
        // Checked here so that a model without one of these fails while loading, not later when
        // somebody asks for the marker and gets null.
        for (const char* marker : {"sleepPath", "bedroomSpawn", "bathRoomSpawn", "livingRoomSpawn"})
            if (!m_.RouteMarker(marker)) Fault(std::string("has no route marker \"") + marker + "\"");
        // Comes after the layout, because it asks for lights, colliders and interaction components
        // that the nodes' extras describe.
        Parts();
    }

private:
    // Never returns, which is why the callers can use a pointer right after their null check
    // without an else.
    [[noreturn]] static void Fault(const std::string& what) {
        throw LayoutError(std::string(kHomeFile) + ": " + what);
    }
    // Paths are relative to the top node: "StoveBurner/FireLight" is looked up below it and
    // reported as "Home/StoveBurner/FireLight".
    SceneObject& Part(const char* path) {
        Transform* t = root_->Find(path);
        if (!t) Fault(std::string("has no node \"Home/") + path + "\"");
        return t->object();
    }
    // Asks for the component as well as the node, so a part that is there but was not set up is
    // reported at once.
    template <class C> C& With(const char* path) {
        C* c = Part(path).GetComponent<C>();
        if (!c) Fault(std::string("node \"Home/") + path + "\" lacks what makes it work (its extras)");
        return *c;
    }

    // Each animator sits on the part itself, so the clip paths start there: "Rocker" is a node
    // below the light switch, "Blades" one below the fan head.
    void Motions() {
        Part("LightSwitch")
            .AddComponent<Animator>(ToggleController("Rocker", {-12, 0, 0}, {12, 0, 0}, 0.25f));
        Part("FanHead").AddComponent<Animator>(FanController());
        Part("ShowerDoor").AddComponent<Animator>(DoorController());
        Part("BathtubTap").AddComponent<Animator>(TapController());
        // The starting height is read from the model, so the clip begins where the water stands
        // and it does not jump when the draining starts.
        SceneObject& water = Part("BathWater");
        water.AddComponent<Animator>(WaterController(water.transform().localPosition(), 0.13f));
    }

    void Parts() {
        m_.bedroomLight = With<Light>("BedroomCeilingLight");
        m_.bathRoomLight = With<Light>("BathRoomLight");

        m_.stoveBurner = Part("StoveBurner");
        m_.stoveFireTrigger = Part("StoveFireTrigger");
        m_.stoveFireLight = Part("StoveBurner/FireLight");
        m_.candle = Part("Candle");
        m_.candleFlame = Part("Candle/CandleFlame");

        m_.tvScreen = Part("TvScreen");
        m_.tvSwitch = Part("TvSwitch");
        // Only the object is kept, but fetching it through its component proves that it can be
        // interacted with. The other interaction targets and the areas below work the same way.
        m_.tvInteraction = With<InteractionObject>("TvSwitch/InteractionTarget").object();
        m_.lightSwitch = Part("LightSwitch");
        m_.lightInteraction = With<InteractionObject>("LightSwitch/InteractionTarget").object();
        m_.fanHead = Part("FanHead");
        m_.fanSwitch = Part("FanSwitch");
        m_.fanInteraction = With<InteractionObject>("FanSwitch/InteractionTarget").object();

        m_.bathWater = Part("BathWater");
        m_.bathtubTap = Part("BathtubTap");
        m_.shampooBottle = Part("ShampooBottle");
        m_.soap = Part("Soap");
        m_.showerDoor = Part("ShowerDoor");
        m_.showerDoorLeaf = Part("ShowerDoor/DoorLeaf");
        m_.showerDoorCollider = With<BoxCollider>("ShowerDoor/DoorLeaf");
        m_.showerDoorSwitch = Part("ShowerDoorSwitch");
        m_.showerDoorInteraction = With<InteractionObject>("ShowerDoorSwitch/InteractionTarget").object();
        m_.showerEffect = Part("ShowerEffect");

        m_.bathRoomArea = With<BoxCollider>("BathRoomArea").object();
        m_.showerArea = With<BoxCollider>("ShowerArea").object();
        m_.bathtubWaterArea = With<BoxCollider>("BathtubWaterArea").object();
    }

    // ---- small controllers of the home's moving parts ---------------------------------------
    static ControllerPtr ToggleController(const char* path, glm::vec3 from, glm::vec3 to, float seconds) {
        // "Idle" has no clip and no transition leads out of it, so the switch rests until "Switch"
        // is played by name. For the light switch that is a turn of 24 degrees in a quarter of a
        // second.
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
        // Three steps of 120 degrees make one full turn in 0.3 s, or 200 turns a minute. The last
        // key is the same pose as the first, so the loop shows no seam.
        spin->Euler("Blades",
                    {{0, {0, 0, 0}}, {0.1f, {0, 0, 120}}, {0.2f, {0, 0, 240}}, {0.3f, {0, 0, 360}}});
        auto& layer = c->AddLayer("Base");
        layer.AddState("Off");
        layer.AddState("Spin", spin);
        // The "Open" flag alone drives the fan, and the zero durations make it change over at once
        // in both directions.
        layer.AddTransition("Off", "Spin").When("Open", true).Duration(0);
        layer.AddTransition("Spin", "Off").When("Open", false).Duration(0);
        return c;
    }
    static ControllerPtr DoorController() {
        auto c = std::make_shared<AnimatorController>();
        auto open = std::make_shared<AnimationClip>("Open", 0.8f);
        // The empty path means the object that carries the animator, so the whole door part turns
        // by 100 degrees and takes the leaf below it along.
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
    // The water sinks from where it stands in the full tub to just over the tub's floor.
    static ControllerPtr WaterController(glm::vec3 full, float drained) {
        auto c = std::make_shared<AnimatorController>();
        auto lose = std::make_shared<AnimationClip>("WaterLose", 3.0f);
        // Only the height changes; x and z are repeated from the full position because a key sets
        // all three.
        lose->Position("", {{0, full}, {3.0f, {full.x, drained, full.z}}});
        auto& layer = c->AddLayer("Base");
        layer.AddState("Full");
        layer.AddState("WaterLose", lose);
        return c;
    }

    Scene& scene_;
    // Belongs to the caller and is filled in place, so it must outlive the builder.
    HomeMarkers& m_;
    // Set by Build once the model stands in the scene; looking up a part before that would go
    // through null.
    Transform* root_ = nullptr;
};

} // namespace

// An unknown name gives null and adds nothing to the map, so callers have to test the result for
// names that Build does not check.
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
