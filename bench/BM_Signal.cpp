/*
 * Times the emit of one signal with eight connected handlers against a plain loop over the same
 * eight lambdas. Both loops run back to back inside each iteration with their own clock reads, so
 * the library's own time column covers the two together and the counters hold the separate
 * results.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Signal.h"

using namespace nb;

namespace {

struct Counter : Component {
    int heard = 0;
};

constexpr int kHandlers = 8;
constexpr int kEmits = 1000;

// One signal heard by a few screens, each handler tied to its listener, against a plain loop
// over the same std::functions.
void BM_SignalEmit(benchmark::State& state) {
    // Declared first and so destroyed last: the handlers hold references to components that live
    // in this scene.
    Scene scene("Bench");
    Signal<int> changed;
    std::vector<Connection> connections;
    std::vector<std::function<void(int)>> plain;
    for (int i = 0; i < kHandlers; ++i) {
        auto& counter = scene.CreateObject("Screen").AddComponent<Counter>();
        auto handler = [&counter](int n) { counter.heard += n; };
        connections.push_back(changed.Connect(counter, handler));
        plain.push_back(handler);
    }
    scene.Activate();

    using Clock = std::chrono::steady_clock;
    double oursNs = 0, plainNs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int e = 0; e < kEmits; ++e) changed.Emit(e);
        auto t1 = Clock::now();
        for (int e = 0; e < kEmits; ++e)
            for (auto& handler : plain) handler(e);
        auto t2 = Clock::now();
        oursNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    // Ten iterations make 10,000 emits, each reaching eight handlers, so the figures are per emit
    // and not per handler call.
    double emits = static_cast<double>(state.iterations()) * kEmits;
    state.counters["ns_per_emit"] = oursNs / emits;
    state.counters["plain_ns_per_emit"] = plainNs / emits;
    state.counters["ratio"] = oursNs / plainNs;
}
BENCHMARK(BM_SignalEmit)->Unit(benchmark::kMicrosecond);

} // namespace
