/*
 * Measures what the scene's own dispatch adds to running component callbacks. One scene is filled
 * with objects, half carrying a component that works in both callbacks and half one that does
 * nothing. Each iteration times a physics step and a frame run by the scene, then times the same
 * callbacks called straight from a flat vector, and the counters compare the two totals.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/core/Scene.h"

using namespace nb;

namespace {

// Three kinds of component with a little per-call work each, as game components have.
struct Mover : Component {
    float x = 0;
    void OnFrame() override { x += 1.0f; }
    void OnPhysicsStep() override { x *= 0.999f; }
};
struct Spinner : Component {
    int turns = 0;
    void OnFrame() override { ++turns; }
    void OnPhysicsStep() override { turns ^= 1; }
};
struct Blinker : Component {
    bool on = false;
    void OnFrame() override { on = !on; }
    void OnPhysicsStep() override { on = on && true; }
};
// Carries no per-frame work: must cost nothing per frame.
struct Label : Component {
    int text = 0;
};

constexpr int kObjects = 10000;

void BM_Dispatch(benchmark::State& state) {
    Scene scene("Bench");
    std::vector<Component*> plain;
    for (int i = 0; i < kObjects; ++i) {
        auto& o = scene.CreateObject("O");
        Component* c = nullptr;
        switch (i % 3) {
        case 0:
            c = &o.AddComponent<Mover>();
            break;
        case 1:
            c = &o.AddComponent<Spinner>();
            break;
        default:
            c = &o.AddComponent<Blinker>();
            break;
        }
        // Held by base pointer, so the plain loops pay for virtual calls too and the ratio shows
        // only what the scene adds.
        plain.push_back(c);
        scene.CreateObject("Idle").AddComponent<Label>();
    }
    scene.Activate();
    scene.RunStarts();

    using Clock = std::chrono::steady_clock;
    double oursNs = 0, plainNs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        scene.RunPhysicsStep(0.02f);
        scene.RunFrame();
        auto t1 = Clock::now();
        for (Component* c : plain) c->OnPhysicsStep();
        for (Component* c : plain) c->OnFrame();
        auto t2 = Clock::now();
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        ++frames;
    }
    state.counters["ours_us_per_frame"] = oursNs / frames / 1000.0;
    state.counters["plain_us_per_frame"] = plainNs / frames / 1000.0;
    state.counters["ratio"] = oursNs / plainNs;
    // Two callbacks per working object make 20,000 a frame, so 100,000 ns a frame reads as 5 ns
    // each; labels are not counted.
    state.counters["ns_per_callback"] = oursNs / frames / (2.0 * kObjects);
}
BENCHMARK(BM_Dispatch)->Unit(benchmark::kMicrosecond);

} // namespace
