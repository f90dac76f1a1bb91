#pragma once
#include <cstddef>
#include <cstdint>

namespace nb {

// The last stage of the mix: brings the voices (mixed with headroom) back up by `makeup` and holds
// every sample under `ceiling` (of full scale). Loud moments turn the gain down at once, for the
// sample that would pass the ceiling, and it comes back smoothly over `releaseSeconds`; so the output
// never clips, however many sounds meet.
class Limiter {
public:
    Limiter(float makeup, float ceiling, int sampleRate, float releaseSeconds = 0.08f);
    // Interleaved 16-bit frames of `channels` samples, in place.
    void Process(int16_t* samples, size_t frames, int channels);
    float gain() const { return gain_; }

private:
    float makeup_, ceiling_, release_;
    float gain_;
};

} // namespace nb
