/*
 * Builds the demo room object by object from generated meshes and registers that builder under a
 * name with the scene manager. Two helpers make a coloured solid and a glowing lamp, and the
 * builder adjusts what they return. The second camera draws into a texture that is used twice, on
 * the television's screen and in the demo interface, so the camera has to be set up before either
 * of them.
 */
#include "content/demo/DemoScene.h"

#include <glm/gtc/matrix_transform.hpp>

#include "content/demo/DemoUi.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

using namespace nb;

namespace {

// Places the object while it has no parent, and returns it so that the caller can attach it
// elsewhere or change its renderer.
SceneObject& Solid(Scene& scene, const char* name, std::shared_ptr<Mesh> mesh, const glm::vec4& color,
                   const glm::vec3& position, const glm::vec3& euler = glm::vec3(0)) {
    SceneObject& o = scene.CreateObject(name);
    o.transform().SetPosition(position);
    o.transform().SetEulerAngles(euler);
    o.AddComponent<MeshRenderer>(std::move(mesh), Material::Make(color, name));
    return o;
}

Light& Lamp(Scene& scene, const char* name, const glm::vec3& position, float intensity) {
    SceneObject& o = Solid(scene, name, Mesh::Sphere(0.08f, 12, 8), {1, 0.9f, 0.7f, 1}, position);
    o.GetComponent<MeshRenderer>()->sharedMaterial()->emissionColor = {1, 0.85f, 0.6f};
    // The light sits at the centre of this sphere, so a bulb that cast shadows would shut in its
    // own light.
    o.GetComponent<MeshRenderer>()->castShadows = false;
    Light& light = o.AddComponent<Light>(LightType::Point);
    light.color = {1.0f, 0.72f, 0.42f};
    light.intensity = intensity;
    light.range = 7;
    return light;
}

// The legs are 0.72 long and centred at 0.36, so they reach from the floor to 0.72. The top is
// 0.06 thick and centred at 0.75, so its underside is at 0.72 too and the parts meet.
std::shared_ptr<Mesh> TableMesh() {
    auto top = Mesh::Box({1.2f, 0.06f, 0.7f});
    auto leg = Mesh::Cylinder(0.03f, 0.72f, 10);
    // The parts hold plain pointers, so "top" and "leg" must stay alive until the merge is done.
    std::vector<Mesh::Part> parts{{top.get(), glm::translate(glm::mat4(1), {0, 0.75f, 0})}};
    for (float x : {-0.55f, 0.55f})
        for (float z : {-0.3f, 0.3f})
            parts.push_back({leg.get(), glm::translate(glm::mat4(1), {x, 0.36f, z})});
    return Mesh::Merge(parts);
}

} // namespace

void BuildDemoScene(Scene& scene) {
    RenderSystem& render = scene.System<RenderSystem>();
    render.ambientColor = {0.12f, 0.11f, 0.14f};

    // The room spans x -4..4, z -2..4; the open side faces the camera.
    const glm::vec4 wall{0.74f, 0.68f, 0.6f, 1};
    Solid(scene, "Floor", Mesh::Plane(8, 6), {0.52f, 0.36f, 0.24f, 1}, {0, 0, 1});
    // The walls are 0.1 thick and centred 0.05 outside the room, which puts their inner faces
    // exactly at z 4 and x -4 and 4.
    Solid(scene, "BackWall", Mesh::Box({8, 3, 0.1f}), wall, {0, 1.5f, 4.05f});
    Solid(scene, "LeftWall", Mesh::Box({0.1f, 3, 6}), wall, {-4.05f, 1.5f, 1});
    Solid(scene, "RightWall", Mesh::Box({0.1f, 3, 6}), wall, {4.05f, 1.5f, 1});

    // The y of each primitive is half its height, so it stands on the floor: 0.4 for this box, 0.7
    // for the capsule of 1.4. The table goes at 0 because its mesh already starts at the floor.
    Solid(scene, "Box", Mesh::Box({0.8f, 0.8f, 0.8f}), {0.75f, 0.2f, 0.18f, 1}, {-1.9f, 0.4f, 1.4f},
          {0, 25, 0});
    Solid(scene, "Sphere", Mesh::Sphere(0.45f), {0.2f, 0.35f, 0.8f, 1}, {-0.7f, 0.45f, 0.8f});
    Solid(scene, "Capsule", Mesh::Capsule(0.3f, 1.4f), {0.25f, 0.65f, 0.3f, 1}, {0.6f, 0.7f, 1.5f});
    Solid(scene, "Cylinder", Mesh::Cylinder(0.35f, 0.9f), {0.85f, 0.7f, 0.2f, 1}, {1.9f, 0.45f, 1.0f});
    Solid(scene, "Cone", Mesh::Cone(0.4f, 1.0f), {0.55f, 0.3f, 0.65f, 1}, {-0.2f, 0.5f, 2.6f});
    Solid(scene, "Table", TableMesh(), {0.4f, 0.26f, 0.16f, 1}, {2.6f, 0, 3.0f});

    SceneObject& sun = scene.CreateObject("Moonlight");
    sun.transform().SetEulerAngles({55, 20, 0});
    Light& sunLight = sun.AddComponent<Light>(LightType::Directional);
    sunLight.color = {0.75f, 0.78f, 0.9f};
    sunLight.intensity = 0.65f;
    Lamp(scene, "LampLeft", {-2.8f, 2.5f, 0.6f}, 1.6f);
    Lamp(scene, "LampRight", {2.8f, 2.5f, 1.8f}, 1.5f);
    Lamp(scene, "LampBack", {1.2f, 2.7f, 3.5f}, 1.2f);

    SceneObject& mainCamera = scene.CreateObject("Main Camera");
    mainCamera.tag = "MainCamera";
    mainCamera.transform().SetPosition({0, 2.0f, -3.4f});
    mainCamera.transform().LookAt({0, 0.9f, 2.0f});
    Camera& camera = mainCamera.AddComponent<Camera>();
    camera.backgroundColor = {0.03f, 0.03f, 0.06f, 1};

    // Looking straight down from above the front edge: floor, the primitives and a strip of its own
    // background beyond the floor.
    SceneObject& topCamera = scene.CreateObject("Top Camera");
    topCamera.transform().SetPosition({0, 4.0f, -0.5f});
    topCamera.transform().SetEulerAngles({90, 0, 0});
    Camera& top = topCamera.AddComponent<Camera>();
    top.depth = -1;
    top.backgroundColor = {0.0f, 0.6f, 0.6f, 1};
    // 320 by 180 has the same 16:9 shape as the 1.6 by 0.9 screen, so the picture is not
    // stretched.
    top.targetTexture = std::make_shared<RenderTexture>(320, 180);

    SceneObject& tv =
        Solid(scene, "TV", Mesh::Box({1.7f, 1.0f, 0.08f}), {0.05f, 0.05f, 0.06f, 1}, {0, 1.75f, 3.96f});
    // These are offsets from the television, since the parenting below keeps them as local values.
    // The case is 0.08 deep with its front at -0.04, so -0.045 holds the screen 5 mm in front of
    // it, clear of flicker between the two surfaces.
    SceneObject& screen =
        Solid(scene, "Screen", Mesh::Plane(1.6f, 0.9f), {0, 0, 0, 1}, {0, 0, -0.045f}, {-90, 0, 0});
    screen.transform().SetParent(&tv.transform(), false);
    Material& picture = screen.GetComponent<MeshRenderer>()->material();
    // With a black base colour and no specular the lamps add nothing to the screen; its picture
    // comes from emission alone.
    picture.emissionColor = {1, 1, 1};
    picture.specular = 0;
    picture.texture = top.targetTexture->texture();
    screen.GetComponent<MeshRenderer>()->castShadows = false;

    // Hands over a plain pointer; the camera's shared pointer is what keeps the texture alive for
    // the interface.
    AddDemoUi(scene, top.targetTexture.get());
}

void RegisterDemoScene() {
    SceneManager::Register("Demo", BuildDemoScene);
}
