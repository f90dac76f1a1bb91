// The woman's two short cries, made by shaping a voiced harmonic series with moving formants.
#include "content/sounds/Clips.h"

namespace nb::sound {

namespace {

struct Vowel {
    double f1, f2, f3;
};

struct Cry {
    double voiceLength;                    // seconds of voicing
    double startHz, peakHz, peakAt, endHz; // pitch: rises quickly to a peak, then glides down
    Vowel from, to;
    double glideFrom, glideTo;           // when the vowel moves from `from` to `to`
    double breathAtStart;                // an "h" of breath before the voice
    double fricativeHz, fricativeLength; // a closing consonant ("ch"), or 0 length for none
    uint32_t seed;
};

double Smooth(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return x * x * (3.0 - 2.0 * x);
}

// Gain of the vocal tract at `hz`: a resonance peak per formant over a small floor.
double TractGain(const Vowel& v, double hz) {
    auto peak = [hz](double centre, double bandwidth, double gain) {
        double x = (hz - centre) / (0.5 * bandwidth);
        return gain / (1.0 + x * x);
    };
    return 0.03 + peak(v.f1, 150.0, 1.0) + peak(v.f2, 180.0, 0.55) + peak(v.f3, 250.0, 0.25);
}

Buffer Speak(const Cry& cry) {
    Buffer out(cry.voiceLength + cry.fricativeLength + 0.05);
    Noise noise(cry.seed);
    OnePole jitterSmooth;
    jitterSmooth.SetCutoff(18.0);
    Svf breath, fricative;
    breath.Set(1800.0, 0.8);
    fricative.Set(cry.fricativeHz > 0.0 ? cry.fricativeHz : 3000.0, 3.0);
    double phase = 0.0;
    const double maxHz = 5000.0;
    for (size_t i = 0; i < out.Size(); ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double n = noise.Next();
        double pitch = t < cry.peakAt
                           ? cry.startHz + (cry.peakHz - cry.startHz) * Smooth(t / cry.peakAt)
                           : cry.peakHz + (cry.endHz - cry.peakHz) *
                                              Smooth((t - cry.peakAt) / (cry.voiceLength - cry.peakAt));
        pitch *= 1.0 + 0.012 * std::sin(kTwoPi * 6.0 * t) + 0.02 * jitterSmooth.Process(n);
        phase += kTwoPi * pitch / kSampleRate;
        double glide = Smooth((t - cry.glideFrom) / (cry.glideTo - cry.glideFrom));
        Vowel v{cry.from.f1 + glide * (cry.to.f1 - cry.from.f1),
                cry.from.f2 + glide * (cry.to.f2 - cry.from.f2),
                cry.from.f3 + glide * (cry.to.f3 - cry.from.f3)};
        double voiced = 0.0;
        for (int k = 1; k * pitch < maxHz; ++k) {
            double hz = k * pitch;
            double taper = std::min(1.0, (maxHz - hz) / 600.0);
            voiced += taper * TractGain(v, hz) / k * std::sin(k * phase);
        }
        // A cry bursts out and then tires.
        double tiring = 1.0 - 0.5 * Smooth(t / cry.voiceLength);
        double voice = SwellEnvelope(t, cry.voiceLength, 0.03, 0.14) * tiring * voiced;
        double h = cry.breathAtStart * SwellEnvelope(t, 0.07, 0.02, 0.04) * breath.Process(n).band;
        double fricativeT = t - (cry.voiceLength - 0.03);
        double f = cry.fricativeLength > 0.0
                       ? 0.3 * SwellEnvelope(fricativeT, cry.fricativeLength, 0.015, 0.05) *
                             fricative.Process(n).band
                       : 0.0;
        out.samples[i] = static_cast<float>(voice + h + f);
    }
    Normalize(out, -3.0);
    return out;
}

const Vowel kAh{900.0, 1450.0, 2900.0};
const Vowel kOo{420.0, 950.0, 2650.0};
const Vowel kEe{350.0, 2350.0, 3050.0};

} // namespace

Buffer MakeWomanBeAttack0() {
    // "Ouch!": ah gliding to oo, pitch leaping up and falling, closed by a "ch".
    return Speak({0.5, 330.0, 440.0, 0.09, 290.0, kAh, kOo, 0.16, 0.38, 0.06, 3400.0, 0.09, 0x0c4});
}

Buffer MakeWomanBeAttack1() {
    // "Ai!": higher and quicker, ah brightening to ee, with a breath before it.
    return Speak({0.42, 410.0, 540.0, 0.06, 360.0, kAh, kEe, 0.14, 0.32, 0.12, 0.0, 0.0, 0xa1});
}

} // namespace nb::sound
