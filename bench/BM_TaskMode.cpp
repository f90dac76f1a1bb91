#include <benchmark/benchmark.h>

#include <cmath>

#include "content/scenes/LevelScenes.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/levelflow/GameManager.h"
#include "game/levels/Level3MainTask.h"
#include "game/player/PlayerManager.h"
#include "game/woman/Woman.h"

using namespace nb;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void OpenLevel(int level) {
    PreferenceStore::Global().Close(); // in memory: the benchmark stores nothing
    PreferenceStore::Global().SetInt("SelectLevel", level);
    Time::Reset();
    RegisterLevelScenes();
    SceneManager::LoadSceneNow("TaskMode");
    for (int i = 0; i < 120; ++i) SceneManager::RunFrame(kFrame); // settle: panel in, nav built
}

void Report(benchmark::State& state) {
    Scene& scene = SceneManager::Active();
    state.counters["objects"] = static_cast<double>(scene.objectCount());
    state.counters["colliders"] = static_cast<double>(scene.System<PhysicsWorld>().colliderCount());
    SceneManager::Shutdown();
}

// One headless frame of the task-mode level: every component, physics, navigation, animation and
// the user interface, without GL, two seconds after the level opened (the first level, asleep).
void BM_TaskModeFrame(benchmark::State& state) {
    OpenLevel(0);
    for (auto _ : state) SceneManager::RunFrame(kFrame);
    Report(state);
}
BENCHMARK(BM_TaskModeFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same for level 3 with her up and walking after the mosquito, which circles 1.5 to 4.5 m
// around where she got up, so she keeps turning and walking: her errand's switches and presence
// areas are live (the walk counts towards her 100 m).
void BM_TaskModeFrameLevel3Walking(benchmark::State& state) {
    OpenLevel(3);
    Woman* woman = SceneManager::Active().FindComponent<Woman>();
    PlayerManager* player = GameManager::instance->player->GetComponent<PlayerManager>();
    woman->enduranceCount = 0; // out of bed now
    player->fleeTime = 1e9f;   // and never loses it
    for (int i = 0; i < 240 && woman->state != Woman::State::GoPlayer; ++i) SceneManager::RunFrame(kFrame);
    glm::vec3 centre = woman->transform().position();
    int frame = 0;
    auto circle = [&] {
        float t = static_cast<float>(frame++) * kFrame;
        float radius = 3.0f + 1.5f * std::sin(t * 0.7f);
        player->transform().SetPosition(
            centre + glm::vec3(radius * std::sin(t * 0.5f), 1.1f, radius * std::cos(t * 0.5f)));
        player->SetHp(100);
    };
    for (int i = 0; i < 180; ++i) {
        circle();
        SceneManager::RunFrame(kFrame);
    }
    for (auto _ : state) {
        circle();
        SceneManager::RunFrame(kFrame);
    }
    if (woman->state != Woman::State::GoPlayer) state.SkipWithError("she is not after the mosquito");
    state.counters["state"] = static_cast<double>(woman->state);
    if (auto* task = SceneManager::Active().FindComponent<Level3MainTask>())
        state.counters["walked_m"] = task->currentWalkDistance;
    Report(state);
}
BENCHMARK(BM_TaskModeFrameLevel3Walking)
    ->Name("BM_TaskModeFrame/level:3/walking")
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
