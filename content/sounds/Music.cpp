// The tunes: the menu loop, the win and loss jingles and the task chime.
#include "content/sounds/Clips.h"

namespace nb::sound {

namespace {

struct Note {
    double start;  // seconds
    double length; // seconds until release
    double midi;
    double velocity;
};

// Soft electric piano: a one-to-one FM pair whose brightness dies away faster than its body.
void EPiano(Buffer& out, const Note& n, bool wrap) {
    double hz = MidiToHz(n.midi);
    double decay = 1.6 * std::pow(0.5, (n.midi - 60.0) / 24.0);
    double total = n.length + 0.6;
    long first = ToSample(n.start), count = ToSample(total);
    for (long i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double env = PluckEnvelope(t, 0.004, decay);
        if (t > n.length) env *= std::exp(-(t - n.length) / 0.12);
        double index = (0.25 + 1.3 * n.velocity) * std::exp(-t / 0.35);
        double phase = kTwoPi * hz * t;
        double v =
            std::sin(phase + index * std::sin(phase)) + 0.08 * std::sin(4.0 * phase) * std::exp(-t / 0.06);
        double s = n.velocity * env * v;
        wrap ? out.AddWrapped(first + i, s) : out.AddClamped(first + i, s);
    }
}

// Warm pad: three slightly detuned voices with a swell (slow for chords, quick for the bass).
void Pad(Buffer& out, const Note& n, bool wrap, double attack = 1.0) {
    double hz = MidiToHz(n.midi);
    double release = 1.2, total = n.length + release;
    long first = ToSample(n.start), count = ToSample(total);
    for (long i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double env = SwellEnvelope(t, total, attack, release);
        double v = 0.0;
        for (double detune : {0.998, 1.0, 1.002}) {
            double phase = kTwoPi * hz * detune * t;
            v += std::sin(phase) + 0.25 * std::sin(2.0 * phase);
        }
        double s = n.velocity * env * v / 3.0;
        wrap ? out.AddWrapped(first + i, s) : out.AddClamped(first + i, s);
    }
}

// Breathy flute-like lead with vibrato that comes in once the note has settled.
void Lead(Buffer& out, const Note& n, bool wrap, double bendCents = 0.0) {
    double hz = MidiToHz(n.midi);
    double release = 0.25, total = n.length + release;
    long first = ToSample(n.start), count = ToSample(total);
    double phase = 0.0;
    for (long i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double vibrato = 0.005 * std::min(1.0, std::max(0.0, (t - 0.25) / 0.3)) * std::sin(kTwoPi * 5.0 * t);
        double bend = bendCents * std::min(1.0, t / std::max(n.length, 0.01)) / 1200.0;
        phase += kTwoPi * hz * std::pow(2.0, bend) * (1.0 + vibrato) / kSampleRate;
        double env = SwellEnvelope(t, total, 0.06, release);
        double v = std::sin(phase) + 0.22 * std::sin(2.0 * phase) + 0.07 * std::sin(3.0 * phase);
        double s = n.velocity * env * v;
        wrap ? out.AddWrapped(first + i, s) : out.AddClamped(first + i, s);
    }
}

// Reed-like voice for the sad tune: mostly odd harmonics, soft attack.
void Reed(Buffer& out, const Note& n, double bendCents) {
    double hz = MidiToHz(n.midi);
    double release = 0.12, total = n.length + release;
    long first = ToSample(n.start), count = ToSample(total);
    double phase = 0.0;
    for (long i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double vibrato = 0.006 * std::min(1.0, t / 0.4) * std::sin(kTwoPi * 4.5 * t);
        double bend = bendCents * std::min(1.0, t / n.length) / 1200.0;
        phase += kTwoPi * hz * std::pow(2.0, bend) * (1.0 + vibrato) / kSampleRate;
        double env = SwellEnvelope(t, total, 0.04, release);
        double v = std::sin(phase) + 0.3 * std::sin(3.0 * phase) + 0.12 * std::sin(5.0 * phase) +
                   0.1 * std::sin(2.0 * phase);
        out.AddClamped(first + i, n.velocity * env * v);
    }
}

// Struck bell: a few slightly inharmonic partials, the high ones fading first.
void Bell(Buffer& out, double start, double hz, double velocity) {
    constexpr double ratios[] = {1.0, 2.0, 3.01, 4.17, 5.43};
    constexpr double gains[] = {1.0, 0.45, 0.25, 0.12, 0.06};
    constexpr double decays[] = {0.32, 0.2, 0.12, 0.08, 0.05};
    long first = ToSample(start), count = ToSample(1.0);
    for (long i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / kSampleRate;
        double v = 0.0;
        for (int p = 0; p < 5; ++p)
            v += gains[p] * PluckEnvelope(t, 0.002, decays[p]) * std::sin(kTwoPi * hz * ratios[p] * t);
        out.AddClamped(first + i, velocity * v);
    }
}

} // namespace

Buffer MakeBgm() {
    // 84 bpm makes a beat a whole number of samples, so the loop is exactly eight bars.
    constexpr double beat = 60.0 / 84.0;
    Buffer out(32 * beat);
    struct Chord {
        double bass;
        double tones[4];
    };
    const Chord chords[4] = {
        {48, {60, 64, 67, 71}}, // Cmaj7
        {45, {57, 60, 64, 67}}, // Am7
        {41, {53, 57, 60, 64}}, // Fmaj7
        {43, {55, 59, 62, 64}}, // G6
    };
    const int arpUp[8] = {0, 1, 2, 3, 4, 3, 2, 1};
    const int arpTurn[8] = {0, 2, 1, 3, 4, 2, 3, 1};
    const double arpVelocity[8] = {0.9, 0.55, 0.7, 0.55, 0.8, 0.55, 0.65, 0.5};
    for (int c = 0; c < 4; ++c) {
        const Chord& chord = chords[c];
        double chordStart = c * 8 * beat;
        for (double tone : chord.tones) Pad(out, {chordStart, 8 * beat - 0.6, tone, 0.10}, true);
        for (int bar = 0; bar < 2; ++bar) {
            double barStart = chordStart + bar * 4 * beat;
            Pad(out, {barStart, 1.5 * beat, chord.bass, 0.35}, true, 0.06);
            Pad(out, {barStart + 2 * beat, 1.5 * beat, chord.bass + 7, 0.22}, true, 0.06);
            const int* pattern = bar == 0 ? arpUp : arpTurn;
            for (int e = 0; e < 8; ++e) {
                int k = pattern[e];
                double tone = k == 4 ? chord.tones[0] + 12 : chord.tones[k];
                EPiano(out, {barStart + e * 0.5 * beat, 0.45 * beat, tone, 0.16 * arpVelocity[e]}, true);
            }
        }
    }
    // Melody: {beat, beats, note}; it ends on G so the loop falls back home to C.
    const double melody[][3] = {
        {1, 1, 76},    {2, 2, 79},      {4, 1, 76},  {5, 1, 74},  {6, 2, 72},  {9, 1, 72},  {10, 2, 76},
        {12, 1.5, 79}, {13.5, 0.5, 76}, {14, 2, 74}, {17, 1, 69}, {18, 2, 76}, {20, 1, 74}, {21, 1, 72},
        {22, 2, 69},   {25, 1, 71},     {26, 2, 74}, {28, 1, 74}, {29, 1, 71}, {30, 2, 67},
    };
    for (const auto& m : melody) Lead(out, {m[0] * beat, m[1] * beat * 0.92, m[2], 0.17}, true);
    Reverb().ApplyToLoop(out.samples, 0.45);
    Normalize(out, -6.0);
    return out;
}

Buffer MakeGameWin() {
    Buffer out(2.2);
    const double run[4] = {72, 76, 79, 84}; // C E G C rising
    for (int i = 0; i < 4; ++i) EPiano(out, {0.11 * i, 0.1, run[i], 0.5}, false);
    for (double tone : {72.0, 76.0, 79.0, 84.0}) EPiano(out, {0.5, 1.2, tone, 0.35}, false);
    Lead(out, {0.5, 1.1, 88, 0.3}, false);
    Pad(out, {0.5, 0.9, 48, 0.5}, false, 0.05);
    Bell(out, 0.5, MidiToHz(96), 0.12);
    Reverb reverb;
    for (float& s : out.samples) s = static_cast<float>(s + 0.3 * reverb.Process(s));
    FadeEdges(out, 0.0, 0.35);
    Normalize(out, -3.0);
    return out;
}

Buffer MakeGameLose() {
    Buffer out(2.5);
    // G, F#, F falling by half steps, then a long E that sags under a quiet A minor chord.
    Reed(out, {0.0, 0.36, 67, 0.5}, 0.0);
    Reed(out, {0.42, 0.36, 66, 0.5}, 0.0);
    Reed(out, {0.84, 0.36, 65, 0.5}, 0.0);
    Reed(out, {1.26, 0.95, 64, 0.55}, -60.0);
    for (double tone : {57.0, 60.0, 64.0}) Pad(out, {1.26, 0.6, tone - 12, 0.18}, false);
    Reverb reverb;
    for (float& s : out.samples) s = static_cast<float>(s + 0.3 * reverb.Process(s));
    FadeEdges(out, 0.0, 0.3);
    Normalize(out, -3.0);
    return out;
}

Buffer MakeTaskOk() {
    Buffer out(0.6);
    Bell(out, 0.0, MidiToHz(83), 0.6);  // B5
    Bell(out, 0.09, MidiToHz(88), 0.8); // E6
    FadeEdges(out, 0.0, 0.1);
    Normalize(out, -3.0);
    return out;
}

} // namespace nb::sound
