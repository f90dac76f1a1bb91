/*
 * Times navigation mesh builds and path queries in one generated home. Both benchmarks load the
 * same scene and use its NavWorld. The path benchmark builds the mesh once, then runs each query
 * twice, through CalculatePath and through bare Detour calls on the same mesh, and reports the
 * ratio of the two times.
 */
#include <benchmark/benchmark.h>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <chrono>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/nav/NavMeshSource.h"
#include "engine/nav/NavWorld.h"
#include "engine/physics/Collider.h"

using namespace nb;

namespace {

// A 12 x 10 m home: floor, outer walls, an inner wall with a doorway, and 40 pieces of furniture.
void BuildNavHome(Scene& s) {
    // Reseeding on every load gives both benchmarks the same furniture; adding or reordering
    // random draws changes the layout.
    Random::InitState(11);
    auto box = [&](glm::vec3 at, glm::vec3 size, NavSourceKind kind) {
        SceneObject& o = s.CreateObject("Box");
        o.transform().SetPosition(at);
        o.AddComponent<BoxCollider>().size = size;
        o.AddComponent<NavMeshSource>().kind = kind;
    };
    // Centred at -0.05 and 0.1 thick, the floor has its top at y = 0, where the path queries start
    // and end.
    box({0, -0.05f, 0}, {12, 0.1f, 10}, NavSourceKind::Walkable);
    for (float x : {-6.0f, 6.0f}) box({x, 1.25f, 0}, {0.2f, 2.5f, 10}, NavSourceKind::Obstacle);
    for (float z : {-5.0f, 5.0f}) box({0, 1.25f, z}, {12, 2.5f, 0.2f}, NavSourceKind::Obstacle);
    // The two inner walls cover z from -5 to -1 and from 1 to 5, leaving a 2 m gap; the door
    // stands in its middle, from -0.5 to 0.5.
    box({0, 1.25f, -3}, {0.2f, 2.5f, 4}, NavSourceKind::Obstacle);
    box({0, 1.25f, 3}, {0.2f, 2.5f, 4}, NavSourceKind::Obstacle);
    box({0, 1, 0}, {0.05f, 2, 1}, NavSourceKind::Door);
    for (int i = 0; i < 40; ++i)
        box({Random::Range(-5.5f, 5.5f), 0.4f, Random::Range(-4.5f, 4.5f)},
            {Random::Range(0.3f, 1.2f), 0.8f, Random::Range(0.3f, 1.2f)}, NavSourceKind::Obstacle);
}

NavWorld& LoadNavHome() {
    Time::Reset();
    SceneManager::Shutdown();
    SceneManager::Register("BenchNavHome", BuildNavHome);
    SceneManager::LoadSceneNow("BenchNavHome");
    return SceneManager::Active().System<NavWorld>();
}

void BM_NavMeshBuildHome(benchmark::State& state) {
    NavWorld& world = LoadNavHome();
    for (auto _ : state) benchmark::DoNotOptimize(world.Build());
    SceneManager::Shutdown();
}
BENCHMARK(BM_NavMeshBuildHome)->Unit(benchmark::kMillisecond);

void BM_PathQuery(benchmark::State& state) {
    NavWorld& world = LoadNavHome();
    world.Build();
    std::vector<std::pair<glm::vec3, glm::vec3>> queries;
    for (int i = 0; i < 64; ++i)
        queries.push_back({{Random::Range(-5.5f, 5.5f), 0, Random::Range(-4.5f, 4.5f)},
                           {Random::Range(-5.5f, 5.5f), 0, Random::Range(-4.5f, 4.5f)}});
    dtNavMeshQuery* raw = dtAllocNavMeshQuery();
    // The raw query attaches to a mesh that must already be built, and it is freed before Shutdown
    // ends the scene.
    raw->init(world.detourMesh(), 4096);
    dtQueryFilter filter;
    // A polygon needs the walk flag to pass, and the closed-door flag rules it out even then.
    filter.setIncludeFlags(NavWorld::kWalkFlag);
    filter.setExcludeFlags(NavWorld::kClosedDoorFlag);
    std::vector<dtPolyRef> polys(512);
    // Each of up to 512 corners takes three floats.
    std::vector<float> straight(512 * 3);
    using Clock = std::chrono::steady_clock;
    Clock::duration ours{}, reference{};
    NavPath path;
    size_t i = 0;
    for (auto _ : state) {
        // The mask wraps the index because there are 64 queries, a power of two: iteration 64
        // takes query 0 again.
        auto& [from, to] = queries[i++ & 63];
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(world.CalculatePath(from, to, path));
        auto t1 = Clock::now();
        dtPolyRef a = 0, b = 0;
        float pa[3], pb[3];
        raw->findNearestPoly(&from.x, &NavWorld::kSearchExtent.x, &filter, &a, pa);
        raw->findNearestPoly(&to.x, &NavWorld::kSearchExtent.x, &filter, &b, pb);
        int count = 0, corners = 0;
        // A zero reference means no polygon lay within the search extent; the path search is then
        // skipped and corners stays 0.
        if (a && b) {
            raw->findPath(a, b, pa, pb, &filter, polys.data(), &count, 512);
            if (count)
                raw->findStraightPath(pa, pb, polys.data(), count, straight.data(), nullptr, nullptr,
                                      &corners, 512);
        }
        auto t2 = Clock::now();
        benchmark::DoNotOptimize(corners);
        ours += t1 - t0;
        reference += t2 - t1;
    }
    state.counters["ratio"] = static_cast<double>(ours.count()) / static_cast<double>(reference.count());
    dtFreeNavMeshQuery(raw);
    SceneManager::Shutdown();
}
BENCHMARK(BM_PathQuery);

} // namespace
