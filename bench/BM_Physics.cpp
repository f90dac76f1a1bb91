/*
 * Times ray casts and physics steps in a generated home. Both benchmarks get their world from
 * LoadHome, which builds the scene afresh and steps it once. The ray benchmark sends each ray
 * through the engine's Raycast and then straight through the Bullet world beneath it, comparing
 * time and whether both hit; the other simply steps the world over and over.
 */
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"

using namespace nb;

namespace {

// A 12 x 10 m home: floor, walls, furniture and props (about 90 colliders), 20 trigger areas, one fly.
void BuildHome(Scene& s) {
    Random::InitState(7);
    auto box = [&](glm::vec3 at, glm::vec3 size, bool trigger = false) {
        SceneObject& o = s.CreateObject("Box");
        o.transform().SetPosition(at);
        auto& b = o.AddComponent<BoxCollider>();
        b.size = size;
        b.isTrigger = trigger;
    };
    // The floor's top is at y = 0 and the ceiling's underside at 2.5, so with the four walls they
    // close the room around the fly.
    box({0, -0.05f, 0}, {12, 0.1f, 10});
    box({0, 2.55f, 0}, {12, 0.1f, 10});
    for (float x : {-6.0f, 6.0f}) box({x, 1.25f, 0}, {0.2f, 2.5f, 10});
    for (float z : {-5.0f, 5.0f}) box({0, 1.25f, z}, {12, 2.5f, 0.2f});
    for (int i = 0; i < 50; ++i)
        box({Random::Range(-5.5f, 5.5f), Random::Range(0.2f, 1.0f), Random::Range(-4.5f, 4.5f)},
            {Random::Range(0.2f, 1.5f), Random::Range(0.2f, 1.2f), Random::Range(0.2f, 1.5f)});
    for (int i = 0; i < 20; ++i) {
        SceneObject& o = s.CreateObject("Ball");
        o.transform().SetPosition(
            {Random::Range(-5.5f, 5.5f), Random::Range(0.1f, 2.0f), Random::Range(-4.5f, 4.5f)});
        o.AddComponent<SphereCollider>().radius = Random::Range(0.05f, 0.3f);
    }
    // After 6 boxes for the shell, 50 of furniture and 20 balls, these 14 bring the solid
    // colliders to 90, before the triggers and the fly.
    for (int i = 0; i < 14; ++i) {
        SceneObject& o = s.CreateObject("Capsule");
        o.transform().SetPosition(
            {Random::Range(-5.5f, 5.5f), Random::Range(0.3f, 2.0f), Random::Range(-4.5f, 4.5f)});
        o.AddComponent<CapsuleCollider>().radius = 0.1f;
    }
    for (int i = 0; i < 20; ++i) box({Random::Range(-5, 5), 1, Random::Range(-4, 4)}, {1, 2, 1}, true);
    SceneObject& fly = s.CreateObject("Fly");
    fly.transform().SetPosition({0, 1.5f, 0});
    auto& capsule = fly.AddComponent<CapsuleCollider>();
    capsule.radius = 0.03f;
    capsule.height = 0.12f;
    capsule.direction = CapsuleAxis::Z;
    auto& body = fly.AddComponent<Rigidbody>();
    // Without gravity or rotation the fly sets out level at 0.5 m/s (0.4 along x, 0.3 along z),
    // which gives the steps a moving body.
    body.useGravity = false;
    body.SetFreezeRotation(true);
    body.SetVelocity({0.4f, 0, 0.3f});
}

PhysicsWorld& LoadHome() {
    Time::Reset();
    SceneManager::Shutdown();
    SceneManager::Register("BenchHome", BuildHome);
    SceneManager::LoadSceneNow("BenchHome");
    PhysicsWorld& world = SceneManager::Active().System<PhysicsWorld>();
    // The first step runs here, outside the timed loops, so they start on a world that has already
    // been stepped.
    world.PhysicsStep(0.02f);
    return world;
}

struct Ray {
    glm::vec3 origin, dir;
};

void BM_RayCast(benchmark::State& state) {
    PhysicsWorld& world = LoadHome();
    std::vector<Ray> rays;
    for (int i = 0; i < 256; ++i) {
        glm::vec3 d(Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f), Random::Range(-1.0f, 1.0f));
        // A vector near zero length has no dependable direction and exactly zero cannot be
        // normalized, so short ones become +x.
        if (glm::length(d) < 0.1f) d = glm::vec3(1, 0, 0);
        rays.push_back({{Random::Range(-5.0f, 5.0f), Random::Range(0.2f, 2.3f), Random::Range(-4.0f, 4.0f)},
                        glm::normalize(d)});
    }
    btDiscreteDynamicsWorld& bullet = world.bulletWorld();
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, reference{};
    size_t i = 0;
    int agree = 0, total = 0;
    for (auto _ : state) {
        const Ray& r = rays[i++ & 255];
        auto t0 = Clock::now();
        RaycastHit hit;
        bool a = world.Raycast(r.origin, r.dir, 10, hit);
        auto t1 = Clock::now();
        btVector3 from(r.origin.x, r.origin.y, r.origin.z);
        // Bullet takes two end points where Raycast takes a direction and a length, so the unit
        // direction is stretched to 10 m; this small conversion is timed as part of the reference.
        glm::vec3 e = r.origin + r.dir * 10.0f;
        btVector3 to(e.x, e.y, e.z);
        btCollisionWorld::ClosestRayResultCallback callback(from, to);
        bullet.rayTest(from, to, callback);
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(callback.m_closestHitFraction);
        ours += t1 - t0;
        reference += t2 - t1;
        // Counts one when both hit or both miss; which collider was hit, and how far away, is not
        // compared.
        agree += a == callback.hasHit();
        ++total;
    }
    state.counters["ratio"] = static_cast<double>(ours.count()) / static_cast<double>(reference.count());
    state.counters["agree"] = static_cast<double>(agree) / std::max(total, 1);
    SceneManager::Shutdown();
}
BENCHMARK(BM_RayCast);

void BM_PhysicsStepHome(benchmark::State& state) {
    PhysicsWorld& world = LoadHome();
    state.counters["colliders"] = static_cast<double>(world.colliderCount());
    // Nothing is reset between iterations, so each step carries on from where the last one left
    // the fly.
    for (auto _ : state) world.PhysicsStep(0.02f);
    SceneManager::Shutdown();
}
BENCHMARK(BM_PhysicsStepHome)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
