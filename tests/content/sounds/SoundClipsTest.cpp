// Checks the synthesized clips as the mixer will see them: readable, sized, loud enough and never clipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

struct Wav {
    int channels = 0, rate = 0, bits = 0, format = 0;
    std::vector<int16_t> samples;
};

// Works from the last byte down so that the first ends up lowest: bytes 44 AC with size 2 give
// 0xAC44, which is 44100. The cast to uint8_t keeps a negative char from filling the upper bits.
// The caller checks the range.
uint32_t ReadLittle(const std::string& bytes, size_t at, int size) {
    uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

// Reads the RIFF chunks; an empty result (no samples) means the file is not a usable WAV.
Wav ReadWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Wav wav;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return wav;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        std::string id = bytes.substr(at, 4);
        size_t size = ReadLittle(bytes, at + 4, 4);
        // A chunk that claims to run past the end discards whatever was read before it.
        if (at + 8 + size > bytes.size()) return Wav{};
        if (id == "fmt " && size >= 16) {
            wav.format = static_cast<int>(ReadLittle(bytes, at + 8, 2));
            wav.channels = static_cast<int>(ReadLittle(bytes, at + 10, 2));
            wav.rate = static_cast<int>(ReadLittle(bytes, at + 12, 4));
            wav.bits = static_cast<int>(ReadLittle(bytes, at + 22, 2));
        } else if (id == "data") {
            // Pairs bytes as 16-bit samples whatever wav.bits says; the test checks that field
            // afterwards. An odd last byte is dropped, so a size of 5 gives two samples.
            for (size_t i = 0; i + 1 < size; i += 2)
                wav.samples.push_back(static_cast<int16_t>(ReadLittle(bytes, at + 8 + i, 2)));
        }
        // RIFF pads odd chunks to an even length: a size of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return wav;
}

// Reads pairs until one fails to parse. A missing file gives an empty map, and a repeated name
// keeps its last length.
std::map<std::string, double> ReadClipList() {
    std::ifstream in(std::string(NB_SOUNDS_DIR) + "/clips.txt");
    std::map<std::string, double> lengths;
    std::string name;
    double seconds = 0.0;
    while (in >> name >> seconds) lengths[name] = seconds;
    return lengths;
}

struct Expected {
    const char* name;
    double minSeconds, maxSeconds;
    bool loops;
};

const Expected kClips[] = {
    {"BGM", 16.0, 24.0, true},
    {"GameWin", 1.5, 3.0, false},
    {"GameLose", 1.5, 3.0, false},
    {"WomanBeAttack0", 0.3, 1.2, false},
    {"WomanBeAttack1", 0.3, 1.2, false},
    {"HumanWalk", 0.5, 2.0, true},
    {"Smoking", 0.2, 1.5, true},
    {"Attack", 0.05, 0.4, false},
    {"MosquitoMove", 0.5, 1.5, true},
    {"WomanAttack", 0.2, 1.0, false},
    {"InsecticideAttack", 0.4, 1.0, false},
    {"TaskOk", 0.3, 1.0, false},
    {"NightAmbience", 6.0, 10.0, true},
};

TEST(SoundClips, EveryClipIsAModerateWavOfItsLengthAndLoopsJoinWithoutAClick) {
    const std::map<std::string, double> listed = ReadClipList();
    for (const Expected& clip : kClips) {
        SCOPED_TRACE(clip.name);
        const Wav wav = ReadWav(std::string(NB_SOUNDS_DIR) + "/" + clip.name + ".wav");
        // The divisions by sample count below need at least one sample.
        ASSERT_FALSE(wav.samples.empty()) << "missing or unreadable";
        // Format 1 is uncompressed PCM.
        EXPECT_EQ(wav.format, 1);
        EXPECT_EQ(wav.channels, 1);
        EXPECT_EQ(wav.bits, 16);
        EXPECT_TRUE(wav.rate == 44100 || wav.rate == 22050) << wav.rate;

        // With one channel, samples divided by rate is the length in seconds.
        const double seconds = static_cast<double>(wav.samples.size()) / wav.rate;
        EXPECT_GE(seconds, clip.minSeconds);
        EXPECT_LE(seconds, clip.maxSeconds);
        ASSERT_TRUE(listed.count(clip.name)) << "not in clips.txt";
        EXPECT_NEAR(listed.at(clip.name), seconds, 0.001);

        int peak = 0;
        double energy = 0.0;
        for (int16_t s : wav.samples) {
            // Widened to int because 32768, the magnitude of the lowest sample, does not fit 16
            // bits.
            peak = std::max(peak, std::abs(static_cast<int>(s)));
            energy += static_cast<double>(s) * s;
        }
        const double rms = std::sqrt(energy / static_cast<double>(wav.samples.size()));
        EXPECT_LT(peak, 32767 * 0.8) << "louder than about -2 dBFS";
        EXPECT_GT(peak, 32767 * 0.25) << "peak below -12 dBFS";
        EXPECT_GT(rms, 32767 * 0.01) << "nearly silent";

        if (clip.loops) {
            // A click is a kink: the bend (second difference) across the wrap must stay within
            // what the signal itself does in the 10 ms either side of it.
            const size_t n = wav.samples.size(), window = static_cast<size_t>(wav.rate / 100);
            // Wraps the index at both ends. The length is added first because % keeps a negative
            // sign: with 1000 samples, -1 reads 999 and 1000 reads 0.
            auto at = [&](long i) {
                return static_cast<int>(wav.samples[static_cast<size_t>((i + long(n)) % long(n))]);
            };
            // Zero on a straight line, so a steady slope across the join costs nothing, while
            // values 0, 0, 100 give 100.
            auto bend = [&](long i) { return std::abs(at(i - 1) - 2 * at(i) + at(i + 1)); };
            int localBend = 0;
            // Starting at 2 keeps bend(0) and bend(-1), the two that span the join, out of the
            // measure they are held against.
            for (long i = 2; i < long(window); ++i) localBend = std::max({localBend, bend(i), bend(-i)});
            // A local bend of 200 allows 350 at the join; the flat 50 leaves some room where the
            // signal around it hardly bends.
            EXPECT_LE(std::max(bend(0), bend(-1)), localBend * 3 / 2 + 50) << "click at the loop point";
        }
    }
}

} // namespace
