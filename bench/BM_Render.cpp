// Frame rate of a home-sized scene of primitives in a real window (run under Xvfb; llvmpipe with
// LP_NUM_THREADS=2): what her draw, the render scale and each way of smoothing edges cost.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <vector>

#include "engine/render/GlApi.h"
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "content/demo/DemoUi.h"
#include "content/home/HomeTourScene.h"
#include "content/woman/WomanPrefab.h"
#include "engine/core/Random.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "game/shared/WardrobeCatalogue.h"
#include "game/woman/ChangingClothes.h"

namespace {

using namespace nb;

constexpr int kDraws = 300;

// Flies its object in a circle over the living room.
class Circler final : public Component {
public:
    void OnFrame() override {
        float t = Time::time;
        transform().SetPosition({std::cos(t) * 2, 1.2f + 0.3f * std::sin(t * 3), std::sin(t) * 2});
    }
};
constexpr int kPointLights = 5; // plus the directional light: six lights

// Four rooms of 6 x 5 m with walls, and furniture of primitives up to 300 renderers.
void BuildHome(Scene& scene) {
    Random::InitState(7);
    auto box = Mesh::Box(), sphere = Mesh::Sphere(0.5f, 12, 8), cylinder = Mesh::Cylinder(0.5f, 1, 12),
         capsule = Mesh::Capsule(0.5f, 2, 12, 4);
    std::vector<std::shared_ptr<Material>> materials;
    for (int i = 0; i < 16; ++i)
        materials.push_back(Material::Make(
            {Random::Range(0.2f, 0.9f), Random::Range(0.2f, 0.8f), Random::Range(0.1f, 0.7f), 1}));
    int count = 0;
    auto add = [&](const std::shared_ptr<Mesh>& mesh, glm::vec3 position, glm::vec3 scale, int material) {
        SceneObject& o = scene.CreateObject("Part" + std::to_string(count++));
        o.transform().SetPosition(position);
        o.transform().SetLocalScale(scale);
        o.transform().SetEulerAngles({0, Random::Range(0.0f, 90.0f), 0});
        o.AddComponent<MeshRenderer>(mesh, materials[material % materials.size()]);
    };
    add(box, {0, -0.05f, 0}, {12, 0.1f, 10}, 0); // floor
    for (float x : {-6.0f, 0.0f, 6.0f}) add(box, {x, 1.4f, 0}, {0.1f, 2.8f, 10}, 1);
    for (float z : {-5.0f, 0.0f, 5.0f}) add(box, {0, 1.4f, z}, {12, 2.8f, 0.1f}, 1);
    // Mostly boxes, as furniture is.
    std::shared_ptr<Mesh> shapes[] = {box, box, box, box, box, box, sphere, cylinder, cylinder, capsule};
    while (count < kDraws - 1) {
        float size = Random::Range(0.15f, 0.9f);
        glm::vec3 scale(size, Random::Range(0.2f, 1.0f), size);
        int shape = Random::Range(0, 10);
        float y = shape == 9 ? scale.y : scale.y * 0.5f;
        add(shapes[shape], {Random::Range(-5.6f, 5.6f), y, Random::Range(-4.6f, 4.6f)}, scale, count);
    }

    // The mosquito: one thing that moves every frame, so the shadow map is redrawn as in play.
    SceneObject& mosquito = scene.CreateObject("Mosquito");
    mosquito.transform().SetLocalScale(glm::vec3(0.1f));
    mosquito.AddComponent<MeshRenderer>(sphere, materials[0]);
    mosquito.AddComponent<Circler>();

    SceneObject& sun = scene.CreateObject("Moonlight");
    sun.transform().SetEulerAngles({55, 20, 0});
    sun.AddComponent<Light>(LightType::Directional).intensity = 0.5f;
    for (int i = 0; i < kPointLights; ++i) {
        SceneObject& lamp = scene.CreateObject("Lamp" + std::to_string(i));
        lamp.transform().SetPosition({-4.5f + 2.25f * i, 2.4f, i % 2 ? 2.5f : -2.5f});
        Light& light = lamp.AddComponent<Light>(LightType::Point);
        light.color = {1, 0.75f, 0.45f};
        light.range = 6;
    }
    SceneObject& eye = scene.CreateObject("Main Camera");
    eye.tag = "MainCamera";
    eye.transform().SetPosition({-5, 1.6f, -4.5f});
    eye.transform().LookAt({2, 0.5f, 2});
    Camera& camera = eye.AddComponent<Camera>();
    auto picture = std::make_shared<RenderTexture>(256, 144);
    SceneObject& close = scene.CreateObject("Close-up Camera");
    close.transform().SetPosition({0, 1, -1});
    Camera& second = close.AddComponent<Camera>();
    second.targetTexture = picture;
    second.depth = -1;
    AddDemoUi(scene, picture.get());
    (void)camera;
}

// Her, standing in the main camera's view, in the outfit a first level dresses her in.
SceneObject& AddDressedWoman(Scene& scene) {
    SceneObject& woman = scene.Instantiate(BuildWoman, nullptr);
    woman.transform().SetPosition({-3, 0, -2.5f});
    woman.transform().SetEulerAngles({0, -135, 0});
    if (auto* clothes = woman.GetComponent<ChangingClothes>()) {
        clothes->SetClothes(WardrobeCatalogue::Get().firstTop());
        clothes->SetTrousers(WardrobeCatalogue::Get().firstBottom());
    }
    return woman;
}

double ProcessSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Frames per second over `frames` frames; `cpuMs` gets the CPU time per frame of every thread
// (the rasteriser's too), which a busy machine disturbs less than the wall clock.
double FramesPerSecond(Window& window, int frames, bool scene, double* cpuMs = nullptr) {
    auto start = std::chrono::steady_clock::now();
    double cpuStart = ProcessSeconds();
    for (int i = 0; i < frames; ++i) {
        if (scene) {
            SceneManager::RunFrame(1.0f / 60, true);
        } else {
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        window.Swap();
    }
    glFinish();
    if (cpuMs) *cpuMs = (ProcessSeconds() - cpuStart) * 1000 / frames;
    return frames / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RenderBoxHome(benchmark::State& state) {
    setenv("LP_NUM_THREADS", "2", 0); // llvmpipe's thread count, unless the caller chose one
    WindowOptions options;
    options.vsync = false;
    std::string error;
    auto window = Window::Open(options, &error);
    if (!window) {
        state.SkipWithError(
            ("no display for BM_RenderBoxHome (run it under tools/xvfb.sh): " + error).c_str());
        return;
    }
    Time::Reset();
    SceneManager::Shutdown();
    SceneManager::Register("BenchHome", BuildHome);
    SceneManager::LoadSceneNow("BenchHome");
    for (int i = 0; i < 5; ++i) FramesPerSecond(*window, 1, true); // uploads and shader start-up
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
    };
    double fps = 0, cpuMs = 0, scaledFps = 0;
    std::map<int, double> msaaFps;
    int draws = 0;
    for (auto _ : state) {
        fps = FramesPerSecond(*window, 120, true, &cpuMs);
        RenderSystem& render = SceneManager::Active().System<RenderSystem>();
        render.adaptiveRenderScale = false;
        render.renderScale = 0.75f;
        scaledFps = FramesPerSecond(*window, 120, true);
        render.renderScale = 1;
        draws = SceneManager::Active().System<RenderSystem>().drawCalls();
        // What clean edges cost: the same view multisampled, each way.
        int chosenSamples = render.msaaSamples;
        bool chosenSmoothing = render.edgeSmoothing;
        // 0: hard edges, 1: the edge-smoothing pass, 2 and 4: multisampled.
        for (int samples : {0, 1, 2, 4}) {
            render.msaaSamples = samples;
            render.edgeSmoothing = samples == 1;
            FramesPerSecond(*window, 2, true); // the targets' allocation
            msaaFps[samples] = FramesPerSecond(*window, 120, true);
        }
        render.msaaSamples = chosenSamples;
        render.edgeSmoothing = chosenSmoothing;
    }
    // Then her, skinned and dressed, standing in the main camera's view: what her draw adds. Blocks
    // of frames with her and without alternate (ABBA), each after two frames to settle, and the
    // median of each pair's ratio is taken, so the machine's drift and bursts of load on it fall on
    // both sides alike.
    Scene& home = SceneManager::Active();
    SceneObject& woman = AddDressedWoman(home);
    for (int i = 0; i < 5; ++i) FramesPerSecond(*window, 1, true); // her uploads
    constexpr int kPairs = 20, kBlockFrames = 20;
    std::vector<double> wallRatios, cpuRatios;
    double womanFps = 0;
    int womanDraws = 0;
    for (int pair = 0; pair < kPairs; ++pair) {
        double ms[2] = {}, cpu[2] = {};
        for (bool on : {pair % 2 == 0, pair % 2 != 0}) {
            woman.SetActive(on);
            FramesPerSecond(*window, 2, true);
            ms[on] = 1000 / FramesPerSecond(*window, kBlockFrames, true, &cpu[on]);
            if (on) womanDraws = home.System<RenderSystem>().drawCalls();
        }
        wallRatios.push_back(ms[1] / ms[0]);
        cpuRatios.push_back(cpu[1] / cpu[0]);
        womanFps += 1000 / ms[1] / kPairs;
    }
    state.counters["fps_with_woman"] = womanFps;
    state.counters["draws_with_woman"] = womanDraws;
    // Frame time with her over without (wall clock, and CPU time of every thread), and the first
    // and third quartiles of the wall-clock ratios, to show how far one run can be trusted.
    state.counters["woman_ratio"] = median(wallRatios);
    state.counters["woman_cpu_ratio"] = median(cpuRatios);
    std::sort(wallRatios.begin(), wallRatios.end());
    state.counters["woman_ratio_q1"] = wallRatios[kPairs / 4];
    state.counters["woman_ratio_q3"] = wallRatios[kPairs * 3 / 4 - 1];
    state.counters["fps"] = fps;
    state.counters["cpu_ms_per_frame"] = cpuMs;
    state.counters["fps_render_scale_75"] = scaledFps; // the 3D at 960 x 540, stretched
    state.counters["draws"] = draws;                   // camera passes plus the shadow pass
    state.counters["fps_hard_edges"] = msaaFps[0];
    state.counters["fps_edge_smoothing"] = msaaFps[1];
    state.counters["fps_msaa2"] = msaaFps[2];
    state.counters["fps_msaa4"] = msaaFps[4];
    state.counters["width"] = Screen::width;
    state.counters["height"] = Screen::height;
    state.counters["batches"] = double(home.System<RenderSystem>().staticBatches().batches().size());

    // The real home: the bedroom as a level opens on it (her asleep in bed), drawn the same way.
    SceneManager::Shutdown();
    RegisterHomeTourScene();
    SceneManager::LoadSceneNow("HomeTour.Bedroom");
    for (int i = 0; i < 5; ++i) FramesPerSecond(*window, 1, true);
    state.counters["bedroom_fps"] = FramesPerSecond(*window, 60, true);
    state.counters["bedroom_draws"] = SceneManager::Active().System<RenderSystem>().drawCalls();
    SceneManager::Shutdown();
    window.reset();
}
BENCHMARK(BM_RenderBoxHome)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
