/*
 * Measures the cost of one headless frame in which a simple jointed figure walks an endless route
 * through a small furnished home. BuildHome assembles the room, skeleton, clips, controller, agent
 * and route by hand, so the benchmark reads no model or level. WalkingBody stands in for the full
 * character: it owns the Human record and calls its Init at start and its Move each frame. The
 * benchmark function loads that scene, lets it settle, times RunFrame alone, then checks that the
 * walk state is really playing before it reports.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/Animator.h"
#include "engine/anim/LookAtIK.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/physics/Collider.h"
#include "game/shared/Interfaces.h"
#include "game/woman/Human.h"
#include "game/woman/NavMeshAI.h"

using namespace nb;

namespace {

// Her body walking its route, without her behaviour on top: what the walk itself costs.
class WalkingBody final : public Component, public IHuman {
public:
    Human record;
    Ref<SceneObject> eyePoint;

    // The interface asks for a const method that returns a mutable pointer, hence the cast;
    // callers can change the record through it, and the pointer is valid only as long as this
    // component.
    Human* human() const override { return const_cast<Human*>(&record); }
    // Copies the value into the component's own record, so the caller keeps ownership of its
    // object; null leaves the record as it was.
    void SetHuman(Human* value) override {
        if (value) record = *value;
    }
    SceneObject* eye() const override { return eyePoint.get(); }
    void SetEye(SceneObject* value) override { eyePoint = value; }
    void OnStart() override { record.Init(object()); }
    void OnFrame() override { record.Move(); }
};

// One call gives an object both its collider and its navigation source. The size is the full
// extent: a floor 0.1 high centred at -0.05 has its top at y = 0.
void Box(Scene& s, const char* name, glm::vec3 centre, glm::vec3 size, NavSourceKind kind) {
    SceneObject& o = s.CreateObject(name);
    o.transform().SetPosition(centre);
    o.AddComponent<BoxCollider>().size = size;
    o.AddComponent<NavMeshSource>().kind = kind;
}

// Two rooms with a doorway, a bed, a table and a sofa; a 15-bone figure with a walk cycle.
void BuildHome(Scene& s) {
    Box(s, "Floor", {0, -0.05f, 0}, {8, 0.1f, 6}, NavSourceKind::Walkable);
    // The walls cover z from -3 to -1 and from 1 to 3 at x = 0, which leaves a doorway 2 m wide
    // around the origin.
    Box(s, "WallLeft", {0, 1.25f, -2}, {0.1f, 2.5f, 2}, NavSourceKind::Obstacle);
    Box(s, "WallRight", {0, 1.25f, 2}, {0.1f, 2.5f, 2}, NavSourceKind::Obstacle);
    Box(s, "Bed", {-3, 0.25f, -2}, {1.6f, 0.5f, 2}, NavSourceKind::Obstacle);
    Box(s, "Table", {2.5f, 0.4f, 1.5f}, {1.2f, 0.8f, 0.8f}, NavSourceKind::Obstacle);
    Box(s, "Sofa", {2.5f, 0.4f, -2.3f}, {2, 0.8f, 0.8f}, NavSourceKind::Obstacle);

    SceneObject& root = s.CreateObject("Woman");
    root.transform().SetPosition({-2.5f, 0, 1.5f});
    SceneObject& model = s.CreateObject("Model", &root.transform());
    // Returns the new bone's transform so that the next call can hang from it. Positions are local
    // to the parent, so the heights add up: pelvis 0.95, spine 1.10, chest 1.30, neck 1.50, head
    // 1.60.
    auto bone = [&](const char* name, Transform& parent, glm::vec3 at) -> Transform& {
        SceneObject& b = s.CreateObject(name, &parent);
        b.transform().SetLocalPosition(at);
        return b.transform();
    };
    Transform& pelvis = bone("Pelvis", model.transform(), {0, 0.95f, 0});
    Transform& spine = bone("Spine", pelvis, {0, 0.15f, 0});
    Transform& chest = bone("Chest", spine, {0, 0.2f, 0});
    Transform& neck = bone("Neck", chest, {0, 0.2f, 0});
    Transform& head = bone("Head", neck, {0, 0.1f, 0});
    Transform& eye = bone("Eye", head, {0, 0.08f, 0.1f});
    for (const char* side : {"L", "R"}) {
        // Mirrors the x offsets: -1 puts a limb on the left, 1 on the right.
        float x = side[0] == 'L' ? -1.0f : 1.0f;
        Transform& upperArm = bone(side[0] == 'L' ? "UpperArmL" : "UpperArmR", chest, {0.18f * x, 0.15f, 0});
        Transform& lowerArm = bone(side[0] == 'L' ? "LowerArmL" : "LowerArmR", upperArm, {0, -0.28f, 0});
        bone(side[0] == 'L' ? "HandL" : "HandR", lowerArm, {0, -0.25f, 0});
        Transform& upperLeg = bone(side[0] == 'L' ? "UpperLegL" : "UpperLegR", pelvis, {0.1f * x, -0.05f, 0});
        Transform& lowerLeg = bone(side[0] == 'L' ? "LowerLegL" : "LowerLegR", upperLeg, {0, -0.42f, 0});
        bone(side[0] == 'L' ? "FootL" : "FootR", lowerLeg, {0, -0.42f, 0});
    }

    // Clip paths start at the child of the object that holds the Animator, so they must spell the
    // bone names given above.
    auto walk = std::make_shared<AnimationClip>("Walk", 1.0f, true);
    const char* swings[][2] = {{"Pelvis/UpperLegL", "Pelvis/UpperLegR"},
                               {"Pelvis/Spine/Chest/UpperArmR", "Pelvis/Spine/Chest/UpperArmL"}};
    // Each pair swings in opposite phase. The right arm shares the left leg's keys, as in a
    // natural walk, and the first and last keys match so the loop closes without a jump.
    for (auto& pair : swings) {
        walk->Euler(pair[0], {{0, {-25, 0, 0}}, {0.5f, {25, 0, 0}}, {1, {-25, 0, 0}}}, Interpolation::Smooth);
        walk->Euler(pair[1], {{0, {25, 0, 0}}, {0.5f, {-25, 0, 0}}, {1, {25, 0, 0}}}, Interpolation::Smooth);
    }
    // The knees peak half a cycle apart: left at 0.25, right at 0.75.
    walk->Euler("Pelvis/UpperLegL/LowerLegL",
                {{0, {10, 0, 0}}, {0.25f, {40, 0, 0}}, {0.5f, {10, 0, 0}}, {1, {10, 0, 0}}});
    walk->Euler("Pelvis/UpperLegR/LowerLegR", {{0, {10, 0, 0}}, {0.75f, {40, 0, 0}}, {1, {10, 0, 0}}});
    // The pelvis rises 3 cm twice per cycle, once for each step, from the same 0.95 the bone was
    // created with.
    walk->Position("Pelvis", {{0, {0, 0.95f, 0}},
                              {0.25f, {0, 0.98f, 0}},
                              {0.5f, {0, 0.95f, 0}},
                              {0.75f, {0, 0.98f, 0}},
                              {1, {0, 0.95f, 0}}});
    auto idle = std::make_shared<AnimationClip>("Idle", 2.0f, true);
    idle->Euler("Pelvis/Spine/Chest", {{0, {0, 0, 0}}, {1, {2, 0, 0}}, {2, {0, 0, 0}}},
                Interpolation::Smooth);

    auto controller = std::make_shared<AnimatorController>();
    controller->AddReal("Forward");
    AnimatorLayer& base = controller->AddLayer("Base");
    // The benchmark later looks for "Move" by name, and no transition into it is declared here.
    base.AddState("Idle", idle);
    base.AddState("Move", walk);
    base.AddState("BeAttack");
    base.AddState("Dead");
    base.DefaultState("Idle");
    model.AddComponent<Animator>(controller);
    auto& look = model.AddComponent<LookAtIK>();
    // The weights grow from spine to head, so the head follows the target most.
    look.AddBone(spine, 0.2f);
    look.AddBone(neck, 0.5f);
    look.AddBone(head, 1);

    auto& agent = root.AddComponent<NavAgent>();
    auto& ai = root.AddComponent<NavMeshAI>();
    ai.meshAgent = agent;
    // The benchmark decides how many frames it runs, so the route has to repeat rather than end.
    ai.loopPath = true;
    std::vector<NavMeshAI::Path> route;
    // The first point is where she already stands. The leg to the second crosses the wall line at
    // z = 0.75 and the leg to the third at about z = 0.23, both within the doorway.
    for (glm::vec3 at : {glm::vec3(-2.5f, 0, 1.5f), glm::vec3(2.5f, 0, 0), glm::vec3(-3, 0, 0.5f)}) {
        SceneObject& point = s.CreateObject("Waypoint");
        point.transform().SetPosition(at);
        route.push_back({point.transform(), 0});
    }
    ai.SetFixedPath(route);
    ai.run = true;
    root.AddComponent<AudioSource>().playOnAwake = false;
    root.AddComponent<WalkingBody>().eyePoint = eye.object();

    SceneObject& mosquito = s.CreateObject("Mosquito");
    mosquito.transform().SetPosition({0, 1.5f, 0});
    look.target = mosquito.transform();
}

void BM_WomanWalkFrame(benchmark::State& state) {
    Time::Reset();
    // Clears any scene left by an earlier benchmark. The library may call this function several
    // times with different iteration counts, and each call builds the home afresh.
    SceneManager::Shutdown();
    SceneManager::Register("WomanWalk", BuildHome);
    SceneManager::LoadSceneNow("WomanWalk");
    for (int i = 0; i < 120; ++i) SceneManager::RunFrame(1.0f / 60.0f); // mesh built, walking under way
    Scene& scene = SceneManager::Active();
    // Looked up once, outside the timed loop. These pointers belong to the scene, so they must not
    // be used after the Shutdown at the end.
    NavAgent* agent = scene.FindComponent<NavAgent>();
    Animator* animator = scene.FindComponent<Animator>();
    LookAtIK* look = scene.FindComponent<LookAtIK>();
    NavMeshAI* ai = scene.FindComponent<NavMeshAI>();
    int waypointChanges = 0, lastIndex = ai->currentIndex();
    for (auto _ : state) {
        SceneManager::RunFrame(1.0f / 60.0f);
        if (ai->currentIndex() != lastIndex) ++waypointChanges, lastIndex = ai->currentIndex();
    }
    // Guards against timing a figure that stands still; it looks only at the state after the last
    // frame.
    if (!animator->GetCurrentStateInfo(0).IsName("Move")) state.SkipWithError("she is not walking");
    state.counters["speed"] = glm::length(agent->velocity());
    state.counters["forward"] = animator->GetFloat("Forward");
    state.counters["lookWeight"] = look->appliedWeight();
    // A total over all timed frames, so it grows with the iteration count.
    state.counters["waypoints"] = waypointChanges;
    SceneManager::Shutdown();
}
BENCHMARK(BM_WomanWalkFrame)->Unit(benchmark::kMicrosecond);

} // namespace
