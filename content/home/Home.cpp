#include "content/home/Home.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "content/home/HomeParts.h"
#include "engine/anim/Animator.h"
#include "engine/anim/InteractionSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

namespace nb {

namespace {

// Plan (metres): living room x -4..2, z -4..1; kitchen x 2..6, z -4..1; bedroom x -4..2, z 1..6;
// bathroom x 2..6, z 1..6 with the shower room in its north-east corner (x 4.6..6, z 4.3..6).
constexpr float kHeight = 2.7f;
constexpr float kWall = 0.1f;

struct Opening {
    float from, to; // along the wall
    float top;      // doorway height
};

class HomeBuilder {
public:
    HomeBuilder(Scene& scene, HomeMarkers& markers) : scene_(scene), m_(markers) {
        SceneObject& root = scene.CreateObject("Home");
        m_.root = root;
        root_ = &root.transform();
        colliders_ = &scene.CreateObject("Colliders", root_).transform();
        floors_ = &scene.CreateObject("Floors", root_).transform();
        markers_ = &scene.CreateObject("Markers", root_).transform();
    }

    void Build() {
        Lighting();
        Shell();
        LivingRoom();
        Kitchen();
        Bedroom();
        Bathroom();
        Markers();
    }

private:
    // ---- helpers ----------------------------------------------------------------------------
    void Block(MeshBatch& batch, const std::shared_ptr<Material>& mat, const Span& s,
               const char* collider = nullptr) {
        batch.Add(Mesh::Box(s.size()), Placed(s.center()), mat);
        if (collider) Obstacle(collider, s);
    }
    void Cyl(MeshBatch& batch, const std::shared_ptr<Material>& mat, const glm::vec3& base, float radius,
             float height, int segments = 20) {
        batch.Add(Mesh::Cylinder(radius, height, segments), Placed(base + glm::vec3(0, height * 0.5f, 0)),
                  mat);
    }
    BoxCollider& Obstacle(const char* name, const Span& s) {
        BoxCollider& box = StaticBox(scene_, colliders_, name, s);
        box.object().AddComponent<NavMeshSource>().kind = NavSourceKind::Obstacle;
        return box;
    }
    // Four legs under a top spanning `top` (x, z), down to the floor.
    void Legs(MeshBatch& batch, const std::shared_ptr<Material>& mat, const Span& top, float inset,
              float thick) {
        float h = top.min.y;
        for (float x : {top.min.x + inset, top.max.x - inset})
            for (float z : {top.min.z + inset, top.max.z - inset})
                Block(batch, mat, {{x - thick / 2, 0, z - thick / 2}, {x + thick / 2, h, z + thick / 2}});
    }
    void Marker(const char* name, const glm::vec3& at, float turn = 0) {
        SceneObject& o = scene_.CreateObject(name, markers_);
        o.transform().SetPosition(at);
        o.transform().SetEulerAngles({0, turn, 0});
        m_.routeMarkers[name] = o.transform();
    }
    SceneObject& Interaction(Transform& parent, const glm::vec3& worldAt) {
        SceneObject& o = scene_.CreateObject("InteractionTarget", &parent);
        o.transform().SetPosition(worldAt);
        o.AddComponent<InteractionObject>();
        return o;
    }
    Light& PointLight(const char* name, const glm::vec3& at, const glm::vec3& color, float intensity,
                      float range, Transform* parent = nullptr) {
        SceneObject& o = scene_.CreateObject(name, parent ? parent : root_);
        o.transform().SetPosition(at);
        Light& l = o.AddComponent<Light>(LightType::Point);
        l.color = color;
        l.intensity = intensity;
        l.range = range;
        return l;
    }
    void Floor(const char* name, const Span& area, const std::shared_ptr<Material>& mat) {
        glm::vec3 size = area.size();
        SceneObject& o = Solid(scene_, floors_, name, Mesh::Plane(size.x, size.z), mat,
                               {area.center().x, 0, area.center().z});
        o.GetComponent<MeshRenderer>()->castShadows = false;
        auto& box = o.AddComponent<BoxCollider>();
        box.center = {0, -0.05f, 0};
        box.size = {size.x, 0.1f, size.z};
        o.AddComponent<NavMeshSource>().kind = NavSourceKind::Walkable;
    }
    // A wall on the line z = `z` from x0 to x1 (or x = `x` from z0 to z1), doorways cut out.
    void WallX(float z, float x0, float x1, std::vector<Opening> openings = {}) {
        float at = x0;
        for (const Opening& o : openings) {
            WallPiece({{at, 0, z - kWall / 2}, {o.from, kHeight, z + kWall / 2}});
            WallPiece({{o.from, o.top, z - kWall / 2}, {o.to, kHeight, z + kWall / 2}});
            Trim({{o.from - 0.06f, 0, z - kWall / 2 - 0.015f},
                  {o.from, o.top + 0.06f, z + kWall / 2 + 0.015f}});
            Trim({{o.to, 0, z - kWall / 2 - 0.015f}, {o.to + 0.06f, o.top + 0.06f, z + kWall / 2 + 0.015f}});
            Trim({{o.from, o.top, z - kWall / 2 - 0.015f}, {o.to, o.top + 0.06f, z + kWall / 2 + 0.015f}});
            at = o.to;
        }
        WallPiece({{at, 0, z - kWall / 2}, {x1, kHeight, z + kWall / 2}});
    }
    void WallZ(float x, float z0, float z1, std::vector<Opening> openings = {}) {
        float at = z0;
        for (const Opening& o : openings) {
            WallPiece({{x - kWall / 2, 0, at}, {x + kWall / 2, kHeight, o.from}});
            WallPiece({{x - kWall / 2, o.top, o.from}, {x + kWall / 2, kHeight, o.to}});
            Trim({{x - kWall / 2 - 0.015f, 0, o.from - 0.06f},
                  {x + kWall / 2 + 0.015f, o.top + 0.06f, o.from}});
            Trim({{x - kWall / 2 - 0.015f, 0, o.to}, {x + kWall / 2 + 0.015f, o.top + 0.06f, o.to + 0.06f}});
            Trim({{x - kWall / 2 - 0.015f, o.top, o.from}, {x + kWall / 2 + 0.015f, o.top + 0.06f, o.to}});
            at = o.to;
        }
        WallPiece({{x - kWall / 2, 0, at}, {x + kWall / 2, kHeight, z1}});
    }
    void WallPiece(const Span& s) {
        if (s.size().x <= 0.001f || s.size().z <= 0.001f || s.size().y <= 0.001f) return;
        walls_.Add(Mesh::Box(s.size()), Placed(s.center()), wallPaint_);
        Obstacle("Wall", s);
    }
    void Trim(const Span& s) { walls_.Add(Mesh::Box(s.size()), Placed(s.center()), trimPaint_); }
    // A night window on a wall's inner face: frame, dark blue panes, sill.
    void Window(MeshBatch& batch, const glm::vec3& center, float width, float height, bool alongX,
                float inward) {
        glm::vec3 n = alongX ? glm::vec3(0, 0, inward) : glm::vec3(inward, 0, 0);
        glm::vec3 across = alongX ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
        auto pane = [&](const glm::vec3& c, float w, float h, float depth,
                        const std::shared_ptr<Material>& mat) {
            glm::vec3 size =
                across * w + glm::vec3(0, h, 0) + (alongX ? glm::vec3(0, 0, depth) : glm::vec3(depth, 0, 0));
            batch.Add(Mesh::Box(size), Placed(c), mat);
        };
        pane(center + n * (kWall / 2 + 0.005f), width, height, 0.01f, nightSky_);
        for (float s : {-0.5f, 0.5f})
            pane(center + across * (s * width) + n * 0.07f, 0.06f, height + 0.06f, 0.06f, trimPaint_);
        for (float s : {-0.5f, 0.5f})
            pane(center + glm::vec3(0, s * height, 0) + n * 0.07f, width + 0.06f, 0.06f, 0.06f, trimPaint_);
        pane(center + n * 0.07f, 0.04f, height, 0.04f, trimPaint_);
        pane(center + glm::vec3(0, -height / 2 - 0.04f, 0) + n * 0.12f, width + 0.2f, 0.04f, 0.16f,
             trimPaint_);
        // Curtains either side.
        for (float s : {-1.0f, 1.0f})
            pane(center + across * (s * (width / 2 + 0.16f)) + glm::vec3(0, 0.05f, 0) + n * 0.14f, 0.26f,
                 height + 0.5f, 0.05f, curtain_);
    }

    // ---- the parts of the home --------------------------------------------------------------
    void Lighting() {
        RenderSystem& render = scene_.System<RenderSystem>();
        render.ambientColor = {0.16f, 0.145f, 0.15f};
        SceneObject& moon = scene_.CreateObject("Moonlight", root_);
        moon.transform().SetEulerAngles({40, 60, 0});
        Light& l = moon.AddComponent<Light>(LightType::Directional);
        l.color = {0.55f, 0.62f, 0.85f};
        l.intensity = 0.22f;
    }

    void Shell() {
        wallPaint_ = Paint({0.80f, 0.74f, 0.66f}, "WallPaint", 0.05f);
        trimPaint_ = Paint({0.93f, 0.91f, 0.87f}, "Trim", 0.2f);
        nightSky_ = Paint({0.02f, 0.03f, 0.08f}, "NightWindow", 0.6f);
        nightSky_->emissionColor = {0.05f, 0.08f, 0.2f};
        curtain_ = Paint({0.62f, 0.42f, 0.40f}, "Curtain", 0.02f);

        // Outer walls.
        WallX(-4, -4.05f, 6.05f);
        WallX(6, -4.05f, 6.05f);
        WallZ(-4, -4, 6);
        WallZ(6, -4, 6);
        // Living room | kitchen, open wide; bedroom | living room, a doorway; bedroom | bathroom.
        WallZ(2, -4, 1, {{-3.0f, -1.2f, 2.3f}});
        WallX(1, -4, 2, {{0.6f, 1.5f, 2.1f}});
        WallX(1, 2, 6);
        WallZ(2, 1, 6, {{1.5f, 2.4f, 2.1f}});
        // Skirting along the floor is left out: the trims around the doorways carry the detail.
        walls_.Flush(scene_, root_, "Walls", false);

        SceneObject& ceiling =
            Solid(scene_, root_, "Ceiling", Mesh::Plane(10.2f, 10.2f),
                  Paint({0.86f, 0.84f, 0.80f}, "CeilingPaint", 0.02f), {1, kHeight, 1}, {180, 0, 0});
        ceiling.GetComponent<MeshRenderer>()->castShadows = false;
    }

    void LivingRoom() {
        MeshBatch b;
        auto wood = Paint({0.36f, 0.23f, 0.14f}, "DarkWood", 0.2f);
        auto fabric = Paint({0.22f, 0.42f, 0.44f}, "SofaFabric", 0.03f);
        auto cushion = Paint({0.85f, 0.62f, 0.35f}, "Cushion", 0.03f);
        auto rug = Paint({0.55f, 0.22f, 0.20f}, "Rug", 0.0f);
        auto books = Paint({0.70f, 0.55f, 0.30f}, "Books", 0.05f);
        auto books2 = Paint({0.25f, 0.30f, 0.55f}, "BooksBlue", 0.05f);
        auto leaf = Paint({0.20f, 0.45f, 0.22f}, "Leaf", 0.05f);
        auto lampShade = Paint({1.0f, 0.86f, 0.62f}, "LampShade", 0.0f);
        lampShade->emissionColor = {0.9f, 0.65f, 0.35f};

        Floor("LivingRoomFloor", {{-4, 0, -4}, {2, 0, 1}}, Paint({0.45f, 0.30f, 0.19f}, "OakFloor", 0.25f));
        Block(b, rug, {{-2.7f, 0, -3.05f}, {0.2f, 0.012f, -0.75f}});

        // Sofa against the south wall, facing north.
        Block(b, fabric, {{-2.6f, 0.08f, -3.95f}, {-0.2f, 0.42f, -3.1f}}, "Sofa");
        Block(b, fabric, {{-2.6f, 0.42f, -3.95f}, {-0.2f, 0.92f, -3.7f}}, "SofaBack");
        for (float x : {-2.6f, -0.38f}) Block(b, fabric, {{x, 0.42f, -3.95f}, {x + 0.18f, 0.62f, -3.1f}});
        for (float x : {-2.35f, -1.5f})
            Block(b, fabric, {{x + 0.04f, 0.42f, -3.66f}, {x + 0.8f, 0.5f, -3.15f}});
        Block(b, cushion, {{-2.3f, 0.48f, -3.72f}, {-1.9f, 0.82f, -3.58f}});
        Block(b, cushion, {{-0.95f, 0.48f, -3.72f}, {-0.55f, 0.82f, -3.58f}});
        for (float x : {-2.55f, -0.25f}) Block(b, wood, {{x - 0.03f, 0, -3.9f}, {x + 0.03f, 0.08f, -3.15f}});
        Window(b, {-1.4f, 1.65f, -4}, 1.6f, 1.1f, true, 1);

        // Coffee table on the rug.
        Span top{{-1.9f, 0.40f, -2.4f}, {-0.9f, 0.44f, -1.8f}};
        Block(b, wood, top);
        Legs(b, wood, top, 0.05f, 0.05f);
        Obstacle("CoffeeTable", {{-1.9f, 0, -2.4f}, {-0.9f, 0.44f, -1.8f}});
        Block(b, books2, {{-1.6f, 0.44f, -2.2f}, {-1.35f, 0.47f, -2.02f}});

        // Shelves along the west wall, with books.
        Span shelf{{-3.95f, 0, -2.6f}, {-3.6f, 1.9f, -0.6f}};
        Obstacle("Shelves", shelf);
        for (float z : {-2.6f, -0.63f}) Block(b, wood, {{-3.95f, 0, z}, {-3.6f, 1.9f, z + 0.03f}});
        for (float y : {0.0f, 0.45f, 0.9f, 1.35f, 1.87f})
            Block(b, wood, {{-3.95f, y, -2.6f}, {-3.6f, y + 0.03f, -0.6f}});
        for (int row = 0; row < 4; ++row) {
            float y = 0.03f + row * 0.45f;
            float z = -2.52f;
            for (int i = 0; i < 7; ++i) {
                float w = 0.06f + 0.02f * ((i * 7 + row * 3) % 3);
                float h = 0.24f + 0.03f * ((i * 5 + row) % 4);
                Block(b, (i + row) % 2 ? books : books2, {{-3.9f, y, z}, {-3.66f, y + h, z + w}});
                z += w + 0.012f;
            }
        }
        // Floor lamp in the south-west corner, plant in the south-east corner.
        Cyl(b, wood, {-3.4f, 0, -3.4f}, 0.16f, 0.03f);
        Cyl(b, wood, {-3.4f, 0.03f, -3.4f}, 0.015f, 1.45f, 8);
        b.Add(Mesh::Cone(0.22f, 0.3f), Placed({-3.4f, 1.6f, -3.4f}), lampShade);
        Obstacle("FloorLamp", {{-3.6f, 0, -3.6f}, {-3.2f, 1.75f, -3.2f}});
        PointLight("LivingRoomLamp", {-3.35f, 1.55f, -3.35f}, {1.0f, 0.72f, 0.45f}, 1.5f, 6.5f);
        Cyl(b, Paint({0.55f, 0.35f, 0.28f}, "ClayPot", 0.1f), {1.55f, 0, -3.55f}, 0.17f, 0.35f);
        b.Add(Mesh::Sphere(0.32f, 14, 10), Placed({1.55f, 0.62f, -3.55f}), leaf);
        b.Add(Mesh::Sphere(0.22f, 12, 8), Placed({1.45f, 0.9f, -3.45f}), leaf);
        Obstacle("Plant", {{1.2f, 0, -3.9f}, {1.9f, 1.1f, -3.2f}});

        // Armchair turned toward the table.
        Block(b, fabric, {{0.4f, 0.1f, -2.6f}, {1.2f, 0.45f, -1.8f}}, "Armchair");
        Block(b, fabric, {{1.0f, 0.45f, -2.6f}, {1.2f, 0.95f, -1.8f}});
        Block(b, cushion, {{0.45f, 0.45f, -2.55f}, {0.98f, 0.52f, -1.85f}});

        // Ceiling lamp.
        Cyl(b, lampShade, {-1, kHeight - 0.06f, -1.5f}, 0.25f, 0.06f);
        PointLight("LivingRoomCeilingLight", {-1, kHeight - 0.25f, -1.2f}, {1.0f, 0.8f, 0.6f}, 1.4f, 7.5f);
        b.Flush(scene_, root_, "LivingRoom");
    }

    void Kitchen() {
        MeshBatch b;
        auto cabinet = Paint({0.62f, 0.70f, 0.62f}, "SageCabinet", 0.15f);
        auto stone = Paint({0.22f, 0.22f, 0.24f}, "Countertop", 0.5f);
        auto white = Paint({0.90f, 0.90f, 0.88f}, "Enamel", 0.5f);
        auto steel = Paint({0.55f, 0.57f, 0.6f}, "Steel", 0.7f);
        auto wood = Paint({0.58f, 0.42f, 0.26f}, "PineWood", 0.2f);
        auto tile = Paint({0.86f, 0.84f, 0.78f}, "Backsplash", 0.4f);

        Floor("KitchenFloor", {{2, 0, -4}, {6, 0, 1}}, Paint({0.66f, 0.62f, 0.56f}, "KitchenTile", 0.3f));

        // Counters along the east and south walls.
        Span east{{5.35f, 0, -3.95f}, {5.95f, 0.88f, 0.2f}};
        Span south{{3.0f, 0, -3.95f}, {5.35f, 0.88f, -3.35f}};
        Block(b, cabinet, east, "CounterEast");
        Block(b, cabinet, south, "CounterSouth");
        Block(b, stone, {{5.3f, 0.88f, -3.95f}, {5.95f, 0.92f, 0.2f}});
        Block(b, stone, {{3.0f, 0.88f, -3.95f}, {5.3f, 0.92f, -3.3f}});
        for (float z = -3.6f; z < 0.1f; z += 0.6f)
            Block(b, steel, {{5.33f, 0.7f, z}, {5.35f, 0.72f, z + 0.2f}});
        for (float x = 3.2f; x < 5.2f; x += 0.6f)
            Block(b, steel, {{x, 0.7f, -3.35f}, {x + 0.2f, 0.72f, -3.33f}});
        Block(b, steel, {{3.6f, 0.86f, -3.85f}, {4.2f, 0.925f, -3.45f}}); // sink
        Cyl(b, steel, {3.9f, 0.92f, -3.88f}, 0.02f, 0.3f, 8);
        Block(b, tile, {{3.0f, 0.92f, -3.95f}, {5.95f, 1.5f, -3.94f}});
        Block(b, tile, {{5.94f, 0.92f, -3.95f}, {5.95f, 1.5f, 0.2f}});
        // Upper cabinets and the hood over the stove.
        Block(b, cabinet, {{5.6f, 1.55f, -3.95f}, {5.95f, 2.25f, -2.1f}}, "UpperCabinetSouth");
        Block(b, cabinet, {{5.6f, 1.55f, -0.9f}, {5.95f, 2.25f, 0.2f}}, "UpperCabinetNorth");
        Block(b, steel, {{5.45f, 1.7f, -1.9f}, {5.95f, 1.85f, -1.1f}}, "Hood");

        // Stove top with two burners; the front one lights.
        Block(b, Paint({0.06f, 0.06f, 0.07f}, "StoveGlass", 0.8f),
              {{5.4f, 0.92f, -1.85f}, {5.9f, 0.95f, -1.15f}});
        Cyl(b, steel, {5.65f, 0.95f, -1.3f}, 0.08f, 0.015f);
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

        // Fridge in the north-east corner.
        Block(b, white, {{5.3f, 0, 0.28f}, {5.95f, 1.85f, 0.95f}}, "Fridge");
        Block(b, steel, {{5.27f, 0.9f, 0.35f}, {5.3f, 1.4f, 0.38f}});

        // Table with two chairs and the candle the mosquito can carry to the stove.
        Span top{{3.1f, 0.72f, -2.0f}, {4.3f, 0.76f, -1.2f}};
        Block(b, wood, top);
        Legs(b, wood, top, 0.06f, 0.06f);
        Obstacle("KitchenTable", {{3.1f, 0, -2.0f}, {4.3f, 0.76f, -1.2f}});
        for (float z : {-2.5f, -0.7f}) {
            Span seat{{3.5f, 0.44f, z - 0.2f}, {3.9f, 0.48f, z + 0.2f}};
            Block(b, wood, seat);
            Legs(b, wood, seat, 0.03f, 0.04f);
            float back = z < -1.6f ? z - 0.2f : z + 0.16f;
            Block(b, wood, {{3.5f, 0.48f, back}, {3.9f, 0.95f, back + 0.04f}});
            Obstacle("KitchenChair", {{3.5f, 0, z - 0.2f}, {3.9f, 0.95f, z + 0.2f}});
        }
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

        Cyl(b, Paint({1.0f, 0.9f, 0.75f}, "KitchenLampShade", 0), {4, kHeight - 0.05f, -1.6f}, 0.22f, 0.05f);
        b.Flush(scene_, root_, "Kitchen");
        PointLight("KitchenLight", {4, kHeight - 0.3f, -1.6f}, {1.0f, 0.85f, 0.65f}, 1.4f, 7);
    }

    void Bedroom() {
        MeshBatch b;
        auto wood = Paint({0.66f, 0.48f, 0.32f}, "WalnutLight", 0.2f);
        auto linen = Paint({0.94f, 0.93f, 0.90f}, "Linen", 0.05f);
        auto rug = Paint({0.88f, 0.78f, 0.80f}, "BedRug", 0.0f);
        auto black = Paint({0.05f, 0.05f, 0.06f}, "TvBlack", 0.6f);
        auto metal = Paint({0.75f, 0.75f, 0.78f}, "FanMetal", 0.6f);
        auto shade = Paint({1.0f, 0.88f, 0.7f}, "BedroomShade", 0.0f);
        shade->emissionColor = {0.85f, 0.62f, 0.35f};

        Floor("BedroomFloor", {{-4, 0, 1}, {2, 0, 6}}, Paint({0.56f, 0.39f, 0.26f}, "BedroomFloor", 0.25f));
        Block(b, rug, {{-1.15f, 0, 3.9f}, {-0.15f, 0.012f, 5.6f}});

        // Bed, headboard to the north wall; she lies with her head on the pillow at the north end.
        Block(b, wood, {{-2.8f, 0.1f, 3.9f}, {-1.2f, 0.3f, 5.95f}});
        for (float x : {-2.75f, -1.25f}) Block(b, wood, {{x - 0.04f, 0, 3.92f}, {x + 0.04f, 0.1f, 4.0f}});
        Block(b, linen, {{-2.75f, 0.3f, 3.95f}, {-1.25f, 0.52f, 5.88f}});
        Block(b, linen, {{-2.45f, 0.52f, 5.35f}, {-1.55f, 0.64f, 5.78f}});
        Block(b, wood, {{-2.88f, 0, 5.9f}, {-1.12f, 1.05f, 5.98f}});
        Obstacle("Bed", {{-2.8f, 0, 3.9f}, {-1.2f, 0.52f, 5.95f}});
        Obstacle("Headboard", {{-2.88f, 0, 5.9f}, {-1.12f, 1.05f, 5.98f}});

        // Nightstand with a bedside lamp, under the west window.
        Block(b, wood, {{-3.5f, 0, 5.3f}, {-2.95f, 0.55f, 5.85f}}, "Nightstand");
        Cyl(b, wood, {-3.22f, 0.55f, 5.57f}, 0.06f, 0.2f, 10);
        b.Add(Mesh::Cone(0.14f, 0.2f), Placed({-3.22f, 0.82f, 5.57f}), shade);
        PointLight("BedsideLamp", {-3.2f, 0.85f, 5.5f}, {1.0f, 0.7f, 0.42f}, 0.9f, 4);
        Window(b, {-4, 1.55f, 4.3f}, 1.2f, 1.1f, false, 1);

        // Wardrobe on the west wall.
        Block(b, wood, {{-3.95f, 0, 1.3f}, {-3.35f, 2.1f, 3.1f}}, "Wardrobe");
        Block(b, Paint({0.50f, 0.36f, 0.24f}, "WardrobeSeam", 0.2f),
              {{-3.36f, 0.05f, 2.19f}, {-3.34f, 2.05f, 2.21f}});
        for (float z : {2.1f, 2.3f}) Block(b, metal, {{-3.34f, 0.95f, z - 0.01f}, {-3.31f, 1.2f, z + 0.01f}});

        // Desk with its lamp on the east wall, and a chair.
        Span top{{1.35f, 0.72f, 3.0f}, {1.95f, 0.76f, 4.3f}};
        Block(b, wood, top);
        Legs(b, wood, top, 0.04f, 0.05f);
        Obstacle("Desk", {{1.35f, 0, 3.0f}, {1.95f, 0.76f, 4.3f}});
        Cyl(b, metal, {1.75f, 0.76f, 4.05f}, 0.08f, 0.02f);
        Block(b, metal, {{1.74f, 0.78f, 4.04f}, {1.76f, 1.15f, 4.06f}});
        b.Add(Mesh::Cone(0.11f, 0.14f), Placed({1.7f, 1.18f, 3.95f}, {20, 0, 0}), shade);
        PointLight("DeskLamp", {1.68f, 1.1f, 3.85f}, {1.0f, 0.68f, 0.38f}, 1.0f, 4.5f);
        Block(b, Paint({0.3f, 0.3f, 0.34f}, "Laptop", 0.5f), {{1.45f, 0.76f, 3.3f}, {1.8f, 0.78f, 3.65f}});
        Span seat{{0.8f, 0.44f, 3.45f}, {1.2f, 0.48f, 3.85f}};
        Block(b, wood, seat);
        Legs(b, wood, seat, 0.03f, 0.04f);
        Block(b, wood, {{0.8f, 0.48f, 3.45f}, {0.84f, 0.95f, 3.85f}});
        Obstacle("DeskChair", {{0.8f, 0, 3.45f}, {1.2f, 0.95f, 3.85f}});

        // Television on a low cabinet at the south wall, facing the bed.
        Block(b, wood, {{-2.7f, 0, 1.05f}, {-1.3f, 0.55f, 1.5f}}, "TvCabinet");
        Block(b, black, {{-2.1f, 0.55f, 1.15f}, {-1.9f, 0.62f, 1.3f}});
        Block(b, black, {{-2.5f, 0.62f, 1.2f}, {-1.5f, 1.2f, 1.27f}}, "Tv");
        SceneObject& screen =
            Solid(scene_, root_, "TvScreen", Mesh::Plane(0.94f, 0.52f),
                  Paint({0.0f, 0.0f, 0.0f}, "TvPicture", 0.3f), {-2.0f, 0.91f, 1.275f}, {90, 0, 0});
        screen.GetComponent<MeshRenderer>()->sharedMaterial()->emissionColor = {0.45f, 0.6f, 0.85f};
        screen.GetComponent<MeshRenderer>()->castShadows = false;
        screen.SetActive(false);
        m_.tvScreen = screen;
        SceneObject& tvSwitch = Solid(scene_, root_, "TvSwitch", Mesh::Box({0.07f, 0.03f, 0.05f}),
                                      Paint({0.75f, 0.12f, 0.1f}, "TvButton", 0.4f), {-1.42f, 0.565f, 1.42f});
        tvSwitch.tag = "Switch";
        tvSwitch.AddComponent<BoxCollider>().size = {0.09f, 0.05f, 0.07f};
        m_.tvSwitch = tvSwitch;
        m_.tvInteraction = Interaction(tvSwitch.transform(), {-1.42f, 0.6f, 1.42f});

        // Ceiling light and its wall switch beside the door.
        Cyl(b, shade, {-1, kHeight - 0.06f, 3.5f}, 0.28f, 0.06f);
        m_.bedroomLight =
            PointLight("BedroomCeilingLight", {-1, kHeight - 0.3f, 3.5f}, {1.0f, 0.82f, 0.6f}, 1.4f, 7);
        m_.bedroomLight->SetEnabled(false);
        SceneObject& plate = Solid(scene_, root_, "LightSwitch", Mesh::Box({0.09f, 0.13f, 0.012f}), linen,
                                   {0.25f, 1.25f, 1.056f});
        SceneObject& rocker = Solid(scene_, &plate.transform(), "Rocker", Mesh::Box({0.04f, 0.07f, 0.015f}),
                                    Paint({0.8f, 0.8f, 0.78f}, "Rocker", 0.3f), {0, 0, 0.01f}, {-12, 0, 0});
        (void)rocker;
        plate.AddComponent<Animator>(ToggleController("Rocker", {-12, 0, 0}, {12, 0, 0}, 0.25f));
        m_.lightSwitch = plate;
        m_.lightInteraction = Interaction(plate.transform(), {0.25f, 1.25f, 1.1f});

        // Standing fan beside the bed; its head turns its blades while "Open" is set.
        Cyl(b, metal, {0.9f, 0, 5.45f}, 0.18f, 0.04f);
        Cyl(b, metal, {0.9f, 0.04f, 5.45f}, 0.02f, 1.05f, 8);
        Obstacle("Fan", {{0.7f, 0, 5.25f}, {1.1f, 1.4f, 5.65f}});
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

        b.Flush(scene_, root_, "Bedroom");
    }

    void Bathroom() {
        MeshBatch b;
        auto ceramic = Paint({0.95f, 0.95f, 0.96f}, "Ceramic", 0.7f);
        auto tiles = Paint({0.70f, 0.84f, 0.86f}, "BathTiles", 0.5f);
        auto chrome = Paint({0.8f, 0.82f, 0.86f}, "Chrome", 0.9f);
        auto glass = Paint({0.75f, 0.88f, 0.95f}, "ShowerGlass", 0.8f, 0.28f);
        auto vanity = Paint({0.85f, 0.80f, 0.72f}, "Vanity", 0.2f);

        Floor("BathroomFloor", {{2, 0, 1}, {6, 0, 6}}, Paint({0.78f, 0.82f, 0.85f}, "BathFloor", 0.4f));
        Block(b, tiles, {{2.05f, 0, 5.94f}, {4.6f, 1.3f, 5.95f}});
        Block(b, tiles, {{5.94f, 0, 1.05f}, {5.95f, 2.1f, 5.95f}});
        Block(b, tiles, {{2.05f, 0, 1.05f}, {5.95f, 1.3f, 1.06f}});
        Block(b, tiles, {{2.05f, 0, 2.45f}, {2.06f, 1.3f, 5.95f}});
        Window(b, {3.2f, 1.9f, 6}, 0.8f, 0.5f, true, -1);

        // Bathtub along the east wall, tap at its south end.
        Block(b, ceramic, {{5.2f, 0, 1.1f}, {5.95f, 0.12f, 2.9f}}, "TubBottom");
        Block(b, ceramic, {{5.2f, 0.12f, 1.1f}, {5.28f, 0.56f, 2.9f}}, "TubRimWest");
        Block(b, ceramic, {{5.87f, 0.12f, 1.1f}, {5.95f, 0.56f, 2.9f}}, "TubRimEast");
        Block(b, ceramic, {{5.28f, 0.12f, 1.1f}, {5.87f, 0.56f, 1.18f}}, "TubRimSouth");
        Block(b, ceramic, {{5.28f, 0.12f, 2.82f}, {5.87f, 0.56f, 2.9f}}, "TubRimNorth");
        SceneObject& water = Solid(scene_, root_, "BathWater", Mesh::Box({0.59f, 0.01f, 1.64f}),
                                   Paint({0.45f, 0.7f, 0.85f}, "Water", 0.9f, 0.55f), {5.575f, 0.42f, 2.0f});
        water.GetComponent<MeshRenderer>()->castShadows = false;
        water.AddComponent<Animator>(WaterController());
        m_.bathWater = water;
        SceneObject& tap = Solid(scene_, root_, "BathtubTap", Mesh::Box({0.05f, 0.05f, 0.14f}), chrome,
                                 {5.575f, 0.68f, 1.2f});
        tap.tag = "Switch";
        tap.AddComponent<BoxCollider>().size = {0.14f, 0.12f, 0.16f};
        SceneObject& handle = Solid(scene_, &tap.transform(), "Handle", Mesh::Cylinder(0.035f, 0.03f, 12),
                                    Paint({0.85f, 0.3f, 0.3f}, "TapHandle", 0.5f), {0, 0.045f, -0.03f});
        (void)handle;
        tap.AddComponent<Animator>(TapController());
        m_.bathtubTap = tap;

        // Toilet and vanity with mirror along the north wall.
        Cyl(b, ceramic, {2.45f, 0, 5.55f}, 0.18f, 0.4f);
        Block(b, ceramic, {{2.25f, 0.4f, 5.75f}, {2.65f, 0.8f, 5.93f}});
        Obstacle("Toilet", {{2.25f, 0, 5.3f}, {2.65f, 0.8f, 5.95f}});
        Block(b, vanity, {{3.2f, 0, 5.5f}, {4.0f, 0.82f, 5.95f}}, "Vanity");
        Block(b, ceramic, {{3.3f, 0.82f, 5.55f}, {3.9f, 0.88f, 5.9f}});
        Block(b, chrome, {{3.58f, 0.88f, 5.82f}, {3.62f, 1.0f, 5.88f}});
        Block(b, Paint({0.6f, 0.68f, 0.75f}, "Mirror", 1.0f), {{3.25f, 1.1f, 5.93f}, {3.95f, 1.8f, 5.945f}});
        SceneObject& bottle = Solid(scene_, root_, "ShampooBottle", Mesh::Capsule(0.035f, 0.2f, 12, 4),
                                    Paint({0.95f, 0.55f, 0.7f}, "Shampoo", 0.5f), {3.35f, 0.98f, 5.7f});
        bottle.tag = "Hold";
        bottle.AddComponent<BoxCollider>().size = {0.08f, 0.2f, 0.08f};
        m_.shampooBottle = bottle;
        SceneObject& soap = Solid(scene_, root_, "Soap", Mesh::Box({0.09f, 0.03f, 0.06f}),
                                  Paint({0.98f, 0.9f, 0.55f}, "Soap", 0.4f), {3.8f, 0.9f, 5.7f});
        soap.AddComponent<BoxCollider>().size = {0.09f, 0.03f, 0.06f};
        m_.soap = soap;

        // Shower room: glass walls, a hinged glass door, the shower head.
        Span side{{4.58f, 0, 4.3f}, {4.62f, 2.1f, 5.95f}};
        Block(b, glass, side, "ShowerGlassWest");
        Block(b, glass, {{4.6f, 0, 4.28f}, {4.85f, 2.1f, 4.32f}}, "ShowerGlassFront");
        Block(b, glass, {{5.65f, 0, 4.28f}, {5.95f, 2.1f, 4.32f}}, "ShowerGlassFrontEast");
        Block(b, chrome, {{4.57f, 2.1f, 4.27f}, {5.95f, 2.14f, 4.33f}});
        Block(b, chrome, {{4.57f, 2.1f, 4.3f}, {4.63f, 2.14f, 5.95f}});
        Block(b, Paint({0.9f, 0.92f, 0.94f}, "ShowerTray", 0.5f),
              {{4.63f, 0, 4.33f}, {5.94f, 0.008f, 5.94f}});
        Block(b, chrome, {{5.88f, 1.0f, 5.13f}, {5.94f, 2.15f, 5.17f}});
        b.Add(Mesh::Cylinder(0.1f, 0.03f, 16), Placed({5.8f, 2.12f, 5.15f}), chrome);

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

        // Presence volumes for the later levels.
        auto area = [&](const char* name, const Span& s) -> SceneObject& {
            SceneObject& o = scene_.CreateObject(name, root_);
            o.transform().SetPosition(s.center());
            auto& box = o.AddComponent<BoxCollider>();
            box.size = s.size();
            box.isTrigger = true;
            return o;
        };
        m_.bathRoomArea = area("BathRoomArea", {{2.05f, 0, 1.05f}, {5.95f, 2.6f, 5.95f}});
        m_.showerArea = area("ShowerArea", {{4.65f, 0, 4.35f}, {5.9f, 2.0f, 5.9f}});
        m_.bathtubWaterArea = area("BathtubWaterArea", {{5.28f, 0.12f, 1.18f}, {5.87f, 0.5f, 2.82f}});

        Cyl(b, Paint({1.0f, 0.95f, 0.85f}, "BathLampShade", 0), {3.6f, kHeight - 0.05f, 3.2f}, 0.2f, 0.05f);
        b.Flush(scene_, root_, "Bathroom");
        m_.bathRoomLight =
            PointLight("BathRoomLight", {3.6f, kHeight - 0.3f, 3.2f}, {1.0f, 0.9f, 0.78f}, 1.5f, 7);
    }

    void Markers() {
        Marker("sleepPath", {-0.85f, 0, 4.75f}); // beside her bed; she lies down from here
        Marker("toOpenShowerDoorPath", {5.2f, 0, 3.7f});
        Marker("toOpenFanPath", {1.5f, 0, 5.4f});
        Marker("toOpenLightPath", {0.25f, 0, 1.5f}); // at the light's wall switch
        Marker("toCloseTVPath", {-1.45f, 0, 1.95f}); // in front of the television's switch
        Marker("toBathPath", {4.85f, 0, 2.0f});      // beside the bathtub; she climbs in from here
        Marker("toShowerPath", {5.3f, 0, 5.15f});    // under the shower head
        // Mosquito starts: a metre from the bed facing her, and in the bathroom.
        Marker("bedroomSpawn", {0.25f, 0.7f, 4.4f}, 288);
        Marker("bathRoomSpawn", {3.4f, 1.5f, 3.0f});
        Marker("livingRoomSpawn", {-0.8f, 0, -0.4f}); // a free spot (her start in tests and views)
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
    Transform* colliders_ = nullptr;
    Transform* floors_ = nullptr;
    Transform* markers_ = nullptr;
    MeshBatch walls_;
    std::shared_ptr<Material> wallPaint_, trimPaint_, nightSky_, curtain_;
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
