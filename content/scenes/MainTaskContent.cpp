#include "content/scenes/MainTaskContent.h"

#include <algorithm>
#include <functional>
#include <map>

#include "content/home/Home.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/levels/Level4MainTask.h"
#include "game/levels/Level5MainTask.h"
#include "game/tasks/CheckTargetInArea.h"
#include "game/tasks/HoldItme.h"
#include "game/tasks/Switches.h"

namespace nb {

namespace {

// A missing object and an object without a T both come back as null, so builders can pass home
// markers straight in and the task field simply stays empty.
template <class T> Ref<T> On(const Ref<SceneObject>& o) {
    return o ? o->GetComponent<T>() : nullptr;
}

// Can be called again on the same item: the tag is set once more, but a second HoldItme is never
// added. A body the item already has keeps its own settings, and gravity is switched on only for
// one created here.
void MakeCarryable(SceneObject& item) {
    item.tag = "Hold";
    if (item.GetComponent<HoldItme>()) return;
    Rigidbody* body = item.GetComponent<Rigidbody>();
    if (!body) {
        body = &item.AddComponent<Rigidbody>();
        body->useGravity = true;
    }
    item.AddComponent<HoldItme>().rig = body;
}

// One of her garments left on the bathroom floor, for the mosquito to drop into the bath.
SceneObject& Garment(Scene& scene, const HomeMarkers& home, const char* name, glm::vec3 at,
                     glm::vec4 colour) {
    SceneObject& o = scene.CreateObject(name, home.root ? &home.root->transform() : nullptr);
    o.transform().SetPosition(at);
    o.AddComponent<MeshRenderer>(Mesh::Box({0.22f, 0.03f, 0.16f}), Material::Make(colour, name));
    o.AddComponent<BoxCollider>().size = {0.22f, 0.03f, 0.16f};
    MakeCarryable(o);
    return o;
}

// What some main tasks need of the home beyond the references their level entry wires by path:
// items to carry, her garments on the bathroom floor and the shower door standing open. A main task not named
// here is its component and its entry's wiring only.
std::map<std::string, MainTaskBuilder>& Builders() {
    static std::map<std::string, MainTaskBuilder> builders = {
        {"Level4MainTask",
         [](SceneObject&, const MainTaskContext& c) {
             if (c.home.shampooBottle) MakeCarryable(*c.home.shampooBottle);
             // The shower stands open for her.
             if (auto* door = On<Door>(c.home.showerDoor).get()) door->open = true;
         }},
        {"Level5MainTask",
         [](SceneObject& holder, const MainTaskContext& c) {
             Scene& scene = holder.scene();
             auto* task = holder.GetComponent<Level5MainTask>();
             if (auto* door = On<Door>(c.home.showerDoor).get()) door->open = true;
             // Her garments lying about the bathroom, each watched by its own area in the water.
             SceneObject* garments[] = {
                 &Garment(scene, c.home, "HerShirt", {3.0f, 0.03f, 2.2f}, {0.95f, 0.7f, 0.78f, 1}),
                 &Garment(scene, c.home, "HerShorts", {3.4f, 0.03f, 4.6f}, {0.55f, 0.7f, 0.95f, 1})};
             for (size_t i = 0; i < task->clothesInWaterArea.size() && i < std::size(garments); ++i)
                 if (task->clothesInWaterArea[i]) task->clothesInWaterArea[i]->Watch(garments[i]);
             if (c.home.soap) MakeCarryable(*c.home.soap);
         }},
    };
    return builders;
}

} // namespace

void RegisterMainTask(const std::string& type, MainTaskBuilder build) {
    Builders()[type] = std::move(build);
}

bool HasMainTask(const std::string& type) {
    return MainTasks::Has(type) || Builders().count(type) != 0;
}

std::vector<std::string> MainTaskTypes() {
    std::vector<std::string> names = MainTasks::Names();
    for (const auto& [name, build] : Builders())
        if (!MainTasks::Has(name)) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

Component* BuildMainTask(const std::string& type, SceneObject& holder, const MainTaskContext& context,
                         const std::function<void(Component&)>& wire) {
    Component* task = MainTasks::Add(type, holder);
    if (task && wire) wire(*task);
    auto found = Builders().find(type);
    if (found != Builders().end()) found->second(holder, context);
    if (!task) {
        task = dynamic_cast<Component*>(holder.GetComponent<IMainTask>());
        if (task && wire) wire(*task);
    }
    return task;
}

} // namespace nb
