#pragma once
#include <cstdint>

namespace nb {

// What the GPU did between Begin() and End(): fragment-shader invocations and primitives sent
// down the pipeline, where the driver counts them (pipeline statistics queries); both stay 0
// elsewhere (the browser, OpenGL ES). Reading the result waits for the GPU: for benchmarks and
// tests, not for play. One counter runs at a time.
class GpuCounters {
public:
    GpuCounters() = default;
    ~GpuCounters();
    GpuCounters(const GpuCounters&) = delete;
    GpuCounters& operator=(const GpuCounters&) = delete;

    static bool Available();
    void Begin();
    void End();
    uint64_t fragments() const; // of the last Begin()..End()
    uint64_t primitives() const;

private:
    // The browser build has no counters to keep.
    [[maybe_unused]] unsigned queries_[2] = {};
    [[maybe_unused]] bool running_ = false;
    [[maybe_unused]] bool counted_ = false;
};

} // namespace nb
