// Her model: reading the file, and twenty of her animated and skinned on the CPU side.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "content/woman/WomanPrefab.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/model/Model.h"
#include "engine/render/MeshRenderer.h"

namespace {

using namespace nb;

// woman.glb from the file to meshes, skins, materials with their pictures, and clips.
void BM_LoadWomanModel(benchmark::State& state) {
    auto path = Resources::Find("models/woman.glb");
    if (!path) {
        state.SkipWithError("models/woman.glb not found");
        return;
    }
    size_t triangles = 0;
    for (auto _ : state) {
        std::string error;
        auto model = LoadModel(*path, &error);
        if (!model) {
            state.SkipWithError(error.c_str());
            return;
        }
        triangles = 0;
        for (const Model::Node& node : model->nodes)
            for (const Model::Primitive& p : node.primitives) triangles += p.mesh->triangleCount();
        benchmark::DoNotOptimize(model);
    }
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_LoadWomanModel)->Unit(benchmark::kMillisecond);

// Twenty of her walking (base, legs and arms layers), as BM_AnimateControllers steps its rigs:
// the controllers advanced and applied, then the bone matrices of her shown skinned meshes as the
// renderer works them out, which is the CPU's share of drawing her.
void BM_AnimateSkinnedWomen(benchmark::State& state) {
    constexpr int kWomen = 20;
    Time::Reset();
    SceneManager::Shutdown();
    SceneManager::Register("BenchWomen", [](Scene& s) {
        for (int i = 0; i < kWomen; ++i) {
            SceneObject& woman = s.Instantiate(BuildWoman, nullptr);
            woman.transform().SetPosition({float(i % 5), 0, float(i / 5)});
        }
    });
    SceneManager::LoadSceneNow("BenchWomen");
    std::vector<Animator*> animators;
    std::vector<MeshRenderer*> skinned;
    for (SceneObject* root : SceneManager::Active().roots()) {
        Animator* a = root->GetComponentInChildren<Animator>();
        a->Play("Move", 0, 0);
        a->SetFloat("Forward", 1);
        a->SetLayerWeight(4, 1);
        a->SetLayerWeight(5, 1);
        animators.push_back(a);
        for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>())
            if (r->skinned()) skinned.push_back(r);
    }
    AnimationSystem& system = SceneManager::Active().System<AnimationSystem>();
    system.AfterRoutines(1.0f / 60); // binds the curves
    SkinPalette palette;             // as the renderer works them out, once per skeleton
    for (auto _ : state) {
        system.AfterRoutines(1.0f / 60);
        palette.Clear();
        for (MeshRenderer* r : skinned) palette.Add(*r);
        benchmark::DoNotOptimize(palette.matrices().data());
    }
    state.counters["women"] = kWomen;
    state.counters["skinned_meshes"] = double(skinned.size());
    SceneManager::Shutdown();
}
BENCHMARK(BM_AnimateSkinnedWomen)
    ->Name("BM_AnimateControllers/skinned_women:20")
    ->Unit(benchmark::kMicrosecond);

} // namespace
