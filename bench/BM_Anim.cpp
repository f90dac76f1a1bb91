#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

using namespace nb;

namespace {

constexpr int kRigs = 20;
constexpr int kBones = 20;

std::string BonePath(int i) {
    std::string path;
    for (int b = 0; b <= i; ++b) path += (b ? "/B" : "B") + std::to_string(b);
    return path;
}

// A looping clip turning and moving bones [first, last) through three keys.
ClipPtr Sway(const std::string& name, int first, int last, float amount) {
    auto clip = std::make_shared<AnimationClip>(name, 1.0f, true);
    for (int i = first; i < last; ++i) {
        clip->Euler(BonePath(i),
                    {{0.0f, glm::vec3(0)}, {0.5f, glm::vec3(amount, i, 0)}, {1.0f, glm::vec3(0)}});
        clip->Position(BonePath(i),
                       {{0.0f, glm::vec3(0, 0.1f, 0)}, {1.0f, glm::vec3(0, 0.1f + amount * 1e-3f, 0)}},
                       Interpolation::Smooth);
    }
    return clip;
}

// Three layers: a base that may crossfade between two full-body states, an upper-body override at half
// weight and a one-arm override at full weight.
ControllerPtr MakeController() {
    auto c = std::make_shared<AnimatorController>();
    c->AddReal("Forward");
    auto& base = c->AddLayer("Base");
    base.AddState("Idle", Sway("Idle", 0, kBones, 10));
    base.AddState("Walk", Sway("Walk", 0, kBones, 30));
    base.AddTransition("Idle", "Walk").WhenGreater("Forward", 0.5f).Duration(1e6f); // a crossfade for good
    c->AddLayer("Upper", 0.5f).AddState("Wave", Sway("Wave", 5, 15, 45));
    c->AddLayer("Arm", 1.0f).AddState("Reach", Sway("Reach", 15, 20, 60));
    return c;
}

// The argument is how many of the rigs are in a base-layer crossfade (sampling both states).
void BM_AnimateControllers(benchmark::State& state) {
    const int crossfading = static_cast<int>(state.range(0));
    Time::Reset();
    SceneManager::Shutdown();
    ControllerPtr controller = MakeController();
    SceneManager::Register("Bench", [&](Scene& s) {
        for (int r = 0; r < kRigs; ++r) {
            auto& root = s.CreateObject("Rig" + std::to_string(r));
            Transform* parent = &root.transform();
            for (int b = 0; b < kBones; ++b) // append(): `"B" + ...` is a false -Wrestrict in GCC 12 -O3
                parent = &s.CreateObject(std::string("B").append(std::to_string(b)), parent).transform();
            root.AddComponent<Animator>(controller).SetFloat("Forward", r < crossfading ? 1.0f : 0.0f);
        }
    });
    SceneManager::LoadSceneNow("Bench");
    AnimationSystem& system = SceneManager::Active().System<AnimationSystem>();
    system.AfterRoutines(1.0f / 60); // binds the curves
    for (auto _ : state) system.AfterRoutines(1.0f / 60);
    state.counters["controllers"] = kRigs;
    SceneManager::Shutdown();
}
BENCHMARK(BM_AnimateControllers)->Arg(5)->Arg(kRigs)->Unit(benchmark::kMicrosecond);

} // namespace
