/*
 * Scales 16-bit samples by a gain that drops at once for a loud frame and creeps back afterwards,
 * carried over from one Process call to the next.
 */
#include "engine/audio/Limiter.h"

#include <algorithm>
#include <cmath>

namespace nb {

Limiter::Limiter(float makeup, float ceiling, int sampleRate, float releaseSeconds)
    : makeup_(makeup), ceiling_(std::floor(ceiling * 32767.0f)),
      release_(1.0f - std::exp(-1.0f / (std::max(releaseSeconds, 1e-4f) * float(sampleRate)))),
      gain_(makeup) {}

void Limiter::Process(int16_t* samples, size_t frames, int channels) {
    for (size_t f = 0; f < frames; ++f) {
        int16_t* frame = samples + f * size_t(channels);
        float peak = 0;
        for (int c = 0; c < channels; ++c) peak = std::max(peak, std::abs(float(frame[c])));
        // Back toward the makeup gain, but never so far that this frame passes the ceiling.
        gain_ += (makeup_ - gain_) * release_;
        // With a ceiling of 29162 and a gain of 2, a peak of 20000 lowers the gain to about 1.458.
        // A silent frame skips the division.
        if (peak * gain_ > ceiling_) gain_ = ceiling_ / peak;
        for (int c = 0; c < channels; ++c)
            frame[c] = int16_t(std::clamp(std::lround(frame[c] * gain_), -32767L, 32767L));
    }
}

} // namespace nb
