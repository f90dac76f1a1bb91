// The mosquito's and the woman's noises: buzz, sip, sting, swat, spray and footsteps.
#include "content/sounds/Clips.h"

namespace nb::sound {

Buffer MakeMosquitoMove() {
    // One second holding whole numbers of buzz and vibrato cycles, so it loops without a seam.
    Buffer out(1.0);
    struct Wing {
        double hz, vibratoHz, vibratoDepth, gain;
    };
    const Wing wings[2] = {{520.0, 6.0, 14.0, 1.0}, {523.0, 7.0, 11.0, 0.6}};
    const double harmonics[] = {1.0, 0.55, 0.4, 0.22, 0.16, 0.09, 0.06, 0.035};
    for (const Wing& w : wings) {
        for (size_t i = 0; i < out.Size(); ++i) {
            double t = static_cast<double>(i) / kSampleRate;
            // Integral of hz + depth * sin(2 pi rate t): the phase comes back to a whole cycle at 1 s.
            double phase =
                kTwoPi * w.hz * t + w.vibratoDepth / w.vibratoHz * (1.0 - std::cos(kTwoPi * w.vibratoHz * t));
            double v = 0.0;
            for (size_t k = 0; k < std::size(harmonics); ++k)
                v += harmonics[k] * std::sin(static_cast<double>(k + 1) * phase);
            double flutter = 1.0 + 0.15 * std::sin(kTwoPi * 3.0 * t) + 0.08 * std::sin(kTwoPi * 11.0 * t);
            out.samples[i] += static_cast<float>(w.gain * flutter * v);
        }
    }
    // One loop held for the whole flight, under the one-shots.
    Normalize(out, -9.0);
    return out;
}

Buffer MakeSmoking() {
    // Two gulps through a straw: band-passed noise whose pitch rises, plus a few bubble blips.
    Buffer out(0.6);
    Noise noise(0x51ad);
    Svf straw;
    const double gulp = 0.3;
    double bodyPhase = 0.0;
    for (size_t i = 0; i < out.Size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double local = std::fmod(t, gulp);
        straw.Set(500.0 + 1400.0 * local / gulp, 4.0);
        double env = SwellEnvelope(local, gulp, 0.12, 0.14);
        out.samples[i] += static_cast<float>(0.8 * env * straw.Process(noise.Next()).band);
        bodyPhase += kTwoPi * (110.0 + 60.0 * local / gulp) / kSampleRate;
        double body = std::sin(bodyPhase);
        out.samples[i] += static_cast<float>(0.25 * env * body);
    }
    const double blips[][2] = {{0.07, 380}, {0.16, 520}, {0.36, 450}, {0.45, 600}}; // start, hz
    for (const auto& b : blips) {
        long first = ToSample(b[0]);
        for (long i = 0; i < ToSample(0.03); ++i) {
            double t = static_cast<double>(i) / kSampleRate;
            // Bubbles chirp upward: the phase of b * (1 + 8t).
            double phase = kTwoPi * b[1] * (t + 4.0 * t * t);
            out.AddClamped(first + i, 0.35 * PluckEnvelope(t, 0.002, 0.008) * std::sin(phase));
        }
    }
    Normalize(out, -6.0);
    return out;
}

Buffer MakeAttack() {
    // "Tsk": a bright noise tick with a tiny high ping.
    Buffer out(0.15);
    Noise noise(0xa77ac);
    Svf bright;
    bright.Set(4500.0, 0.9);
    Svf soften; // keeps the tick crisp without a hissy top
    soften.Set(8000.0, 0.7);
    for (size_t i = 0; i < out.Size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double tick = soften.Process(bright.Process(noise.Next()).high).low * PluckEnvelope(t, 0.001, 0.018);
        double ping = 0.3 * std::sin(kTwoPi * 3200.0 * t) * PluckEnvelope(t, 0.001, 0.012);
        out.samples[i] = static_cast<float>(tick + ping);
    }
    FadeEdges(out, 0.0, 0.02);
    Normalize(out, -3.0);
    return out;
}

Buffer MakeWomanAttack() {
    // A hand whooshes through the air, then smacks.
    Buffer out(0.5);
    Noise noise(0x5a7);
    Svf air, crack;
    crack.Set(2200.0, 0.7);
    const double whoosh = 0.26;
    double thumpPhase = 0.0;
    for (size_t i = 0; i < out.Size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double n = noise.Next();
        double sweep = std::min(t / whoosh, 1.0);
        air.Set(350.0 + 1500.0 * sweep * sweep, 1.6);
        double swoosh = 0.7 * SwellEnvelope(t, whoosh + 0.02, 0.18, 0.06) * air.Process(n).band;
        double hit = t - whoosh;
        double smack = 0.0;
        if (hit >= 0.0) {
            thumpPhase += kTwoPi * (150.0 - 60.0 * std::min(hit / 0.08, 1.0)) / kSampleRate;
            smack = 0.9 * crack.Process(n).low * PluckEnvelope(hit, 0.0008, 0.03) +
                    0.6 * std::sin(thumpPhase) * PluckEnvelope(hit, 0.002, 0.05);
        }
        out.samples[i] = static_cast<float>(swoosh + smack);
    }
    FadeEdges(out, 0.0, 0.05);
    Normalize(out, -3.0);
    return out;
}

Buffer MakeInsecticideAttack() {
    // Aerosol spray: a high hiss with a short burst as the valve opens.
    Buffer out(0.65);
    Noise noise(0x5b4a7);
    Svf hiss, sheen;
    hiss.Set(3000.0, 0.7);
    sheen.Set(6500.0, 1.2);
    OnePole soften;
    soften.SetCutoff(11000.0);
    for (size_t i = 0; i < out.Size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double n = noise.Next();
        double level = SwellEnvelope(t, 0.62, 0.02, 0.18) * (0.75 + 0.35 * std::exp(-t / 0.06));
        double v = soften.Process(0.6 * hiss.Process(n).high + 0.5 * sheen.Process(n).band);
        out.samples[i] = static_cast<float>(level * v);
    }
    Normalize(out, -4.0);
    return out;
}

Buffer MakeHumanWalk() {
    // Two soft barefoot steps on a wooden floor, heel then toe; silence at both ends loops cleanly.
    Buffer out(1.0);
    Noise noise(0xf007);
    struct Step {
        double at, gain, pitch;
    };
    const Step steps[2] = {{0.04, 1.0, 1.0}, {0.54, 0.85, 0.92}};
    for (const Step& s : steps) {
        Svf floor;
        floor.Set(900.0 * s.pitch, 0.8);
        for (double part : {0.0, 0.05}) { // heel, then the lighter toe
            double gain = part == 0.0 ? s.gain : 0.45 * s.gain;
            long first = ToSample(s.at + part);
            double phase = 0.0;
            for (long i = 0; i < ToSample(0.2); ++i) {
                double t = static_cast<double>(i) / kSampleRate;
                phase += kTwoPi * s.pitch * (120.0 - 50.0 * std::min(t / 0.06, 1.0)) / kSampleRate;
                double thud = std::sin(phase) * PluckEnvelope(t, 0.004, 0.045);
                double scuff = floor.Process(noise.Next()).low * PluckEnvelope(t, 0.002, 0.025);
                out.AddClamped(first + i, gain * (0.8 * thud + 0.9 * scuff));
            }
        }
    }
    Normalize(out, -4.0);
    return out;
}

} // namespace nb::sound
