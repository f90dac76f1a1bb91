#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "content/scenes/LevelScenes.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/levelflow/GameManager.h"
#include "game/player/PlayerManager.h"
#include "game/woman/ChangingFace.h"
#include "game/woman/Insecticide.h"
#include "game/woman/NavMeshAI.h"
#include "game/woman/Woman.h"

using namespace nb;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Battle {
    Woman* woman = nullptr;
    PlayerManager* player = nullptr;
    glm::vec3 centre{0};
    int frame = 0;
};

// The battle scene, headless, with her hunting: the mosquito circles her 0.6 to 2.4 m away, so she
// turns, sprays or swats it within reach and chases it beyond; it never escapes and never dies.
Battle StartBattle() {
    PreferenceStore::Global().Close(); // in memory: the benchmark stores nothing
    Time::Reset();
    RegisterLevelScenes();
    SceneManager::LoadSceneNow("BattleMode");
    Battle b;
    b.woman = SceneManager::Active().FindComponent<Woman>();
    b.player = GameManager::instance->player->GetComponent<PlayerManager>();
    b.player->fleeTime = 1e9f;
    b.centre = b.woman->transform().position();
    return b;
}

void CircleHer(Battle& b) {
    float t = static_cast<float>(b.frame++) * kFrame;
    float radius = 1.5f + 0.9f * std::sin(t * 0.7f);
    glm::vec3 around = b.centre + glm::vec3(radius * std::sin(t * 0.5f), 1.1f, radius * std::cos(t * 0.5f));
    b.player->transform().SetPosition(around);
    b.player->SetHp(100);
}

void Report(benchmark::State& state, const Battle& b) {
    if (b.woman->state != Woman::State::GoPlayer) state.SkipWithError("she is not hunting");
    state.counters["state"] = static_cast<double>(b.woman->state);
    state.counters["weapon"] = b.woman->useWeaponIndex;
    state.counters["swings"] = b.woman->swingsHeard();
    if (auto* can = b.woman->weapon ? b.woman->weapon->GetComponent<Insecticide>() : nullptr)
        state.counters["puffs"] = can->puffsFired();
}

// Her own frame while she hunts: her behaviour (sight ray, reach and turning, chase, attack), her
// path follower, her face and the can's puffs. The rest of the scene runs untimed around it.
void BM_WomanHunt(benchmark::State& state) {
    Battle b = StartBattle();
    SceneManager::RunFrame(kFrame); // everything started
    NavMeshAI* ai = b.woman->GetComponent<NavMeshAI>();
    ChangingFace* face = b.woman->GetComponent<ChangingFace>();
    for (Component* mine :
         {static_cast<Component*>(b.woman), static_cast<Component*>(ai), static_cast<Component*>(face)})
        mine->SetEnabled(false); // called by hand below, timed
    for (int i = 0; i < 180; ++i) {
        CircleHer(b);
        SceneManager::RunFrame(kFrame);
        b.woman->OnFrame();
    }
    for (auto _ : state) {
        CircleHer(b);
        SceneManager::RunFrame(kFrame);
        Insecticide* can = b.woman->weapon ? b.woman->weapon->GetComponent<Insecticide>() : nullptr;
        if (can) can->SetEnabled(false);
        auto start = std::chrono::steady_clock::now();
        b.woman->OnFrame();
        ai->OnFrame();
        face->OnFrame();
        if (can) can->OnFrame();
        auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    Report(state, b);
    SceneManager::Shutdown();
}
BENCHMARK(BM_WomanHunt)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(20000);

// A whole battle-mode frame, headless: every component, physics, navigation, animation and the
// user interface, without GL, while she hunts.
void BM_BattleFrame(benchmark::State& state) {
    Battle b = StartBattle();
    for (int i = 0; i < 180; ++i) {
        CircleHer(b);
        SceneManager::RunFrame(kFrame);
    }
    for (auto _ : state) {
        CircleHer(b);
        SceneManager::RunFrame(kFrame);
    }
    Report(state, b);
    state.counters["objects"] = static_cast<double>(SceneManager::Active().objectCount());
    SceneManager::Shutdown();
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
