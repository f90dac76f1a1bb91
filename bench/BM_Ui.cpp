/*
 * Measures one frame of interface work: a sample display is registered as a scene, a touch is held
 * and moved, and each iteration runs a frame and then rebuilds the triangle batch. Time, input and
 * the scene manager are global state, so they are reset before the scene loads, and the last two
 * again at the end.
 */
#include <benchmark/benchmark.h>

#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiSystem.h"

using namespace nb;

namespace {

// A heads-up display's worth of interface: 8 panels of 6 images and a label, a joystick, buttons.
void BuildHud(Scene& scene) {
    SceneObject& canvas = ui::CreateCanvas(scene, "Hud").object();
    for (int p = 0; p < 8; ++p) {
        SceneObject& panel =
            ui::CreateRect(scene, "Panel", canvas, {0, 1}, {40.0f + p * 220, -40}, {200, 400}).object();
        for (int i = 0; i < 6; ++i) {
            Image& bar = ui::CreateImage(scene, "Bar", panel, {0.5f, 1}, {0, -20.0f - i * 60}, {180, 40});
            bar.fillMethod = FillMethod::Horizontal;
            bar.fillAmount = 0.5f;
        }
        ui::CreateLabel(scene, "Label", panel, {0.5f, 0}, {0, 20}, {200, 40}, "任务 (3/5)", 30, true);
    }
    ui::CreateJoystick(scene, "Joystick", canvas, {0, 0}, {80, 80}, 360);
    for (int b = 0; b < 3; ++b)
        ui::CreateButton(scene, "Button", canvas, {1, 0}, {-80.0f - b * 260, 80}, {240, 240}, "吸血",
                         glm::vec4(1));
}

// One frame's interface work without GL: layout, a finger dragging the stick, and the triangles.
void BM_UiFrame(benchmark::State& state) {
    Time::Reset();
    Input::Reset();
    SceneManager::Shutdown();
    SceneManager::Register("BenchHud", BuildHud);
    SceneManager::LoadSceneNow("BenchHud");
    UiSystem& ui = SceneManager::Active().System<UiSystem>();
    UiBatch batch;
    // The touch begins once and is not lifted inside the loop, so each iteration continues the
    // same drag.
    Input::InjectTouch(0, TouchPhase::Began, {100, 100});
    float x = 100;
    for (auto _ : state) {
        // Runs 100, 103 and so on to 301, then starts again at 100, so the finger has moved on
        // every frame.
        x = x > 300 ? 100 : x + 3;
        Input::InjectTouch(0, TouchPhase::Moved, {x, 120});
        SceneManager::RunFrame(1.0f / 60);
        batch.Clear();
        ui.BuildBatch(batch);
        benchmark::DoNotOptimize(batch.vertices().data());
    }
    state.counters["vertices"] = double(batch.vertices().size());
    SceneManager::Shutdown();
    Input::Reset();
}
BENCHMARK(BM_UiFrame)->Unit(benchmark::kMicrosecond);

} // namespace
