#include <benchmark/benchmark.h>

#include "content/scenes/LevelScenes.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/prefs/PreferenceStore.h"

using namespace nb;

namespace {

// One headless frame of the task-mode level: every component, physics, navigation, animation and
// the user interface, without GL, two seconds after the level opened.
void BM_TaskModeFrame(benchmark::State& state) {
    PreferenceStore::Global().Close(); // in memory: the benchmark stores nothing
    Time::Reset();
    RegisterLevelScenes();
    SceneManager::LoadSceneNow("TaskMode");
    for (int i = 0; i < 120; ++i) SceneManager::RunFrame(1.0f / 60.0f); // settle: panel in, nav built
    for (auto _ : state) SceneManager::RunFrame(1.0f / 60.0f);
    state.counters["objects"] = static_cast<double>(SceneManager::Active().objectCount());
    SceneManager::Shutdown();
}
BENCHMARK(BM_TaskModeFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
