#include "content/scenes/MainTaskContent.h"

#include <functional>
#include <map>

#include "content/home/Home.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/levels/Level3MainTask.h"
#include "game/levels/Level4MainTask.h"
#include "game/levels/Level5MainTask.h"
#include "game/tasks/CheckTargetInArea.h"
#include "game/tasks/HoldItme.h"
#include "game/tasks/Switches.h"

namespace nb {

namespace {

template <class T> Ref<T> On(const Ref<SceneObject>& o) {
    return o ? o->GetComponent<T>() : nullptr;
}

SceneObject* Descendant(SceneObject& root, std::string_view name) {
    Transform* found = root.transform().FindDescendant(name);
    return found ? &found->object() : nullptr;
}

// A trigger volume that watches one object. Triggers meet only where one side has a body, and
// neither her hit zones nor the home's items always have one: the area brings its own.
CheckTargetInArea& Area(SceneObject& area, SceneObject* target) {
    if (!area.GetComponent<Rigidbody>()) area.AddComponent<Rigidbody>().isKinematic = true;
    if (target)
        for (Collider* volume : area.GetComponents<Collider>()) volume->meetsOnly = target;
    auto& check = area.AddComponent<CheckTargetInArea>();
    check.target = target;
    return check;
}

// A new trigger box in the home, or a sphere riding on one of her bones.
SceneObject& BoxArea(Scene& scene, const HomeMarkers& home, const char* name, glm::vec3 center,
                     glm::vec3 size) {
    SceneObject& o = scene.CreateObject(name, home.root ? &home.root->transform() : nullptr);
    o.transform().SetPosition(center);
    auto& box = o.AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = true;
    return o;
}

SceneObject& AreaAtHerHead(Scene& scene, SceneObject& woman, const char* name) {
    SceneObject* head = Descendant(woman, "Head");
    SceneObject& o = scene.CreateObject(name, head ? &head->transform() : &woman.transform());
    o.transform().SetLocalPosition({0, 0.09f, 0.05f});
    auto& sphere = o.AddComponent<SphereCollider>();
    sphere.radius = 0.28f;
    sphere.isTrigger = true;
    return o;
}

// The collider that stands for her in presence areas: the one on her belly.
SceneObject* HerBody(SceneObject& woman) {
    return Descendant(woman, "HitBelly");
}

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
// trigger areas and carried items the home does not hold yet. A main task not named here is its
// component and its entry's wiring only.
std::map<std::string, MainTaskBuilder>& Builders() {
    static std::map<std::string, MainTaskBuilder> builders = {
        {"Level3MainTask",
         [](SceneObject& holder, const MainTaskContext& c) {
             Scene& scene = holder.scene();
             auto* task = holder.GetComponent<Level3MainTask>();
             // Won once the mosquito follows her into the bathroom; she stops beside the tub.
             if (c.home.bathRoomArea) task->checkPlayerInArea = &Area(*c.home.bathRoomArea, &c.mosquito);
             SceneObject& tubSide =
                 BoxArea(scene, c.home, "BesideTheTubArea", {4.85f, 0.9f, 2.0f}, {0.8f, 1.8f, 0.8f});
             task->checkWomanInArea = &Area(tubSide, HerBody(c.woman));
             // Out of the way until the level runs (its task switches them on).
             c.home.bathRoomArea->SetActive(false);
             tubSide.SetActive(false);
         }},
        {"Level4MainTask",
         [](SceneObject& holder, const MainTaskContext& c) {
             Scene& scene = holder.scene();
             auto* task = holder.GetComponent<Level4MainTask>();
             if (c.home.shampooBottle) MakeCarryable(*c.home.shampooBottle);
             SceneObject& face = AreaAtHerHead(scene, c.woman, "ShampooAtHerFaceArea");
             task->shampooBottleInArea = &Area(face, c.home.shampooBottle.get());
             face.SetActive(false);
             if (c.home.showerArea) task->womanInShowerArea = &Area(*c.home.showerArea, HerBody(c.woman));
             // The shower stands open for her.
             if (auto* door = On<Door>(c.home.showerDoor).get()) door->open = true;
         }},
        {"Level5MainTask",
         [](SceneObject& holder, const MainTaskContext& c) {
             Scene& scene = holder.scene();
             auto* task = holder.GetComponent<Level5MainTask>();
             if (auto* door = On<Door>(c.home.showerDoor).get()) door->open = true;
             if (c.home.bathtubWaterArea) {
                 // One area in the water per garment of hers lying about the bathroom.
                 SceneObject& shirt =
                     Garment(scene, c.home, "HerShirt", {3.0f, 0.03f, 2.2f}, {0.95f, 0.7f, 0.78f, 1});
                 SceneObject& shorts =
                     Garment(scene, c.home, "HerShorts", {3.4f, 0.03f, 4.6f}, {0.55f, 0.7f, 0.95f, 1});
                 glm::vec3 at = c.home.bathtubWaterArea->transform().position();
                 glm::vec3 size = c.home.bathtubWaterArea->GetComponent<BoxCollider>()->size;
                 for (SceneObject* garment : {&shirt, &shorts})
                     task->clothesInWaterArea.push_back(
                         &Area(BoxArea(scene, c.home, "ClothesInWaterArea", at, size), garment));
             }
             if (c.home.soap) MakeCarryable(*c.home.soap);
             task->soapInHeadArea =
                 &Area(AreaAtHerHead(scene, c.woman, "SoapAtHerHeadArea"), c.home.soap.get());
         }},
    };
    return builders;
}

} // namespace

void RegisterMainTask(const std::string& type, MainTaskBuilder build) {
    Builders()[type] = std::move(build);
}

Component* BuildMainTask(const std::string& type, SceneObject& holder, const MainTaskContext& context) {
    Component* task = MainTasks::Add(type, holder);
    auto found = Builders().find(type);
    if (found != Builders().end()) found->second(holder, context);
    if (!task) task = dynamic_cast<Component*>(holder.GetComponent<IMainTask>());
    return task;
}

} // namespace nb
