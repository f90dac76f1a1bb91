#include <benchmark/benchmark.h>

#include "content/home/Home.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/nav/NavWorld.h"

using namespace nb;

// The navigation mesh build of the whole home: five rooms, furniture, walls and the shower door.
static void BM_NavMeshBuildWholeHome(benchmark::State& state) {
    Time::Reset();
    SceneManager::Shutdown();
    SceneManager::Register("BenchHome", [](Scene& scene) { BuildHome(scene); });
    SceneManager::LoadSceneNow("BenchHome");
    NavWorld& nav = SceneManager::Active().System<NavWorld>();
    for (auto _ : state) benchmark::DoNotOptimize(nav.Build());
    state.counters["triangles"] = static_cast<double>(nav.DebugTriangles().size() / 3);
    SceneManager::Shutdown();
}
BENCHMARK(BM_NavMeshBuildWholeHome)->Unit(benchmark::kMillisecond);
