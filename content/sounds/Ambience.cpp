// The night outside the windows under a level: soft moving air and two crickets far apart.
#include "content/sounds/Clips.h"

namespace nb::sound {

Buffer MakeNightAmbience() {
    // Eight seconds that loop without a seam: the air's swell holds whole cycles and chirps that ring
    // past the end come back in at the start.
    Buffer out(8.0);
    const long n = static_cast<long>(out.Size());

    // Air: noise darkened twice, breathing slowly in and out (one and three cycles per loop).
    Noise noise(0x2a17);
    OnePole dark, darker;
    dark.SetCutoff(900.0);
    darker.SetCutoff(300.0);
    // The air runs on a quarter second past the end and is faded into the start, so the loop joins.
    const long fade = ToSample(0.25);
    for (long i = 0; i < 4410; ++i) darker.Process(dark.Process(noise.Next())); // settle the filters
    std::vector<double> air(static_cast<size_t>(n + fade));
    for (double& a : air) a = darker.Process(dark.Process(noise.Next()));
    for (long i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double swell =
            0.75 + 0.18 * std::sin(kTwoPi * t / 8.0) + 0.07 * std::sin(kTwoPi * 3.0 * t / 8.0 + 1.0);
        double a = air[static_cast<size_t>(i)];
        if (i < fade) {
            double w = static_cast<double>(i) / static_cast<double>(fade);
            a = a * w + air[static_cast<size_t>(n + i)] * (1.0 - w);
        }
        out.samples[static_cast<size_t>(i)] += static_cast<float>(0.5 * swell * a);
    }

    // Crickets: a chirp is a few 14 ms pulses of a high tone; each cricket keeps its own pace.
    struct Cricket {
        double hz, pulseGap, chirpEvery, gain;
        int pulses;
        uint32_t seed;
    };
    const Cricket crickets[] = {{4400.0, 0.032, 0.85, 0.16, 4, 0x51u}, {5100.0, 0.027, 1.3, 0.09, 3, 0x77u}};
    for (const Cricket& c : crickets) {
        Noise jitter(c.seed);
        for (double start = jitter.Uniform(0.0, 0.5); start < 8.0;
             start += c.chirpEvery * jitter.Uniform(0.85, 1.15)) {
            for (int p = 0; p < c.pulses; ++p) {
                double pulseStart = start + p * c.pulseGap;
                const double length = 0.014;
                for (long k = 0; k < ToSample(length); ++k) {
                    double t = static_cast<double>(k) / kSampleRate;
                    double envelope = std::sin(std::numbers::pi * t / length);
                    double v = std::sin(kTwoPi * c.hz * t) + 0.25 * std::sin(kTwoPi * 2.0 * c.hz * t);
                    out.AddWrapped(ToSample(pulseStart) + k, c.gain * envelope * envelope * v);
                }
            }
        }
    }
    // Played quietly (the level sets its volume), under everything else.
    Normalize(out, -10.0);
    return out;
}

} // namespace nb::sound
