// Small building blocks for the build-time sound synthesizer: a mono float buffer and the
// oscillators, filters and envelopes the clips are made of.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace nb::sound {

constexpr int kSampleRate = 44100;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A clip under construction: mono samples in about [-1, 1].
struct Buffer {
    std::vector<float> samples;

    explicit Buffer(double seconds)
        : samples(static_cast<size_t>(std::lround(seconds * kSampleRate)), 0.0f) {}
    size_t Size() const { return samples.size(); }
    double Seconds() const { return static_cast<double>(samples.size()) / kSampleRate; }

    // Loops render circularly: whatever rings past the end comes back in at the start.
    void AddWrapped(long index, double value) {
        long n = static_cast<long>(samples.size());
        samples[static_cast<size_t>(((index % n) + n) % n)] += static_cast<float>(value);
    }
    void AddClamped(long index, double value) {
        if (index >= 0 && index < static_cast<long>(samples.size()))
            samples[static_cast<size_t>(index)] += static_cast<float>(value);
    }
};

inline long ToSample(double seconds) {
    return std::lround(seconds * kSampleRate);
}
inline double MidiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}
inline double DbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}

// Fixed-seed white noise so every build writes the same bytes.
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    double Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483647.5 - 1.0;
    }
    double Uniform(double lo, double hi) { return lo + (hi - lo) * 0.5 * (Next() + 1.0); }

private:
    uint32_t state;
};

// One-pole smoothing low-pass.
class OnePole {
public:
    void SetCutoff(double hz) { coefficient = 1.0 - std::exp(-kTwoPi * hz / kSampleRate); }
    double Process(double x) { return state += coefficient * (x - state); }

private:
    double coefficient = 1.0;
    double state = 0.0;
};

// State-variable filter (trapezoidal form): stable while its cutoff sweeps every sample.
class Svf {
public:
    void Set(double hz, double q) {
        g = std::tan(std::numbers::pi * std::min(hz, 0.45 * kSampleRate) / kSampleRate);
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }
    struct Out {
        double low, band, high;
    };
    Out Process(double x) {
        double v3 = x - ic2;
        double v1 = a1 * ic1 + a2 * v3;
        double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        return {v2, v1, x - k * v1 - v2};
    }

private:
    double g = 0.1, k = 1.0, a1 = 0.0, a2 = 0.0, a3 = 0.0;
    double ic1 = 0.0, ic2 = 0.0;
};

// Small room reverb (parallel damped combs into allpasses) for the music.
class Reverb {
public:
    Reverb() {
        constexpr std::array<size_t, 4> combLengths{1116, 1277, 1356, 1491};
        constexpr std::array<size_t, 2> allpassLengths{556, 441};
        for (size_t i = 0; i < combs.size(); ++i) combs[i].line.assign(combLengths[i], 0.0);
        for (size_t i = 0; i < allpasses.size(); ++i) allpasses[i].line.assign(allpassLengths[i], 0.0);
    }
    double Process(double x) {
        double out = 0.0;
        for (Comb& c : combs) {
            double delayed = c.line[c.pos];
            c.damped += 0.35 * (delayed - c.damped);
            c.line[c.pos] = x + 0.8 * c.damped;
            c.pos = (c.pos + 1) % c.line.size();
            out += delayed;
        }
        out *= 0.25;
        for (Allpass& a : allpasses) {
            double delayed = a.line[a.pos];
            a.line[a.pos] = out + 0.5 * delayed;
            a.pos = (a.pos + 1) % a.line.size();
            out = delayed - 0.5 * out;
        }
        return out;
    }

    // Adds the reverb of a loop as it sounds once playing round and round (tails wrap).
    void ApplyToLoop(std::vector<float>& samples, double wet) {
        std::vector<float> dry = samples;
        for (int pass = 0; pass < 3; ++pass)
            for (size_t i = 0; i < dry.size(); ++i) {
                double y = Process(dry[i]);
                if (pass == 2) samples[i] = static_cast<float>(dry[i] + wet * y);
            }
    }

private:
    struct Comb {
        std::vector<double> line;
        size_t pos = 0;
        double damped = 0.0;
    };
    struct Allpass {
        std::vector<double> line;
        size_t pos = 0;
    };
    std::array<Comb, 4> combs;
    std::array<Allpass, 2> allpasses;
};

// Attack then exponential decay; t in seconds since the note started.
inline double PluckEnvelope(double t, double attack, double decay) {
    if (t < 0.0) return 0.0;
    if (t < attack) return std::sin(0.5 * std::numbers::pi * t / attack);
    return std::exp(-(t - attack) / decay);
}

// Smooth rise, hold, smooth fall over [0, length]; zero at both ends.
inline double SwellEnvelope(double t, double length, double attack, double release) {
    if (t <= 0.0 || t >= length) return 0.0;
    double rise = t < attack ? std::sin(0.5 * std::numbers::pi * t / attack) : 1.0;
    double fall = t > length - release ? std::sin(0.5 * std::numbers::pi * (length - t) / release) : 1.0;
    return rise * rise * fall * fall;
}

// Scales the clip so its loudest sample sits at `peakDb` dBFS.
inline void Normalize(Buffer& buffer, double peakDb) {
    float peak = 0.0f;
    for (float s : buffer.samples) peak = std::max(peak, std::abs(s));
    if (peak <= 0.0f) return;
    auto gain = static_cast<float>(DbToGain(peakDb) / peak);
    for (float& s : buffer.samples) s *= gain;
}

// Short fades at the edges of a one-shot so it neither starts nor stops with a click.
inline void FadeEdges(Buffer& buffer, double fadeIn, double fadeOut) {
    size_t n = buffer.Size();
    auto in = static_cast<size_t>(ToSample(fadeIn)), out = static_cast<size_t>(ToSample(fadeOut));
    for (size_t i = 0; i < in && i < n; ++i)
        buffer.samples[i] *= static_cast<float>(i) / static_cast<float>(in);
    for (size_t i = 0; i < out && i < n; ++i)
        buffer.samples[n - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

} // namespace nb::sound
