// What comes out of the mix: the limiter on the output and the channel budget.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Limiter.h"
#include "engine/core/Resources.h"

namespace nb {
namespace {

std::vector<int16_t> Sine(float amplitude, float hz, int frames, int rate = 44100) {
    std::vector<int16_t> stereo;
    for (int i = 0; i < frames; ++i) {
        auto v = int16_t(std::lround(amplitude * 32767 * std::sin(2 * 3.14159265 * hz * i / rate)));
        stereo.insert(stereo.end(), {v, v});
    }
    return stereo;
}

int Peak(const std::vector<int16_t>& samples, size_t from = 0) {
    int peak = 0;
    for (size_t i = from; i < samples.size(); ++i) peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
}

TEST(Limiter, PassesQuietSoundAtTheMakeupGainAndHoldsLoudOnesUnderTheCeiling) {
    const int ceiling = int(0.89f * 32767);
    struct Case {
        float amplitude; // of the mixed input, as a share of full scale
        int expectedPeak;
    } cases[] = {
        {0.1f, int(0.2f * 32767)}, // one quiet voice: twice as loud, as mixed at half
        {0.4f, int(0.8f * 32767)}, // just under the ceiling after makeup
        {0.6f, ceiling},           // would pass it: held there
        {1.0f, ceiling},           // the mix at full scale: still held
    };
    for (const Case& c : cases) {
        Limiter limiter(2, 0.89f, 44100);
        std::vector<int16_t> samples = Sine(c.amplitude, 440, 44100 / 4);
        limiter.Process(samples.data(), samples.size() / 2, 2);
        EXPECT_LE(Peak(samples), ceiling) << c.amplitude;
        EXPECT_NEAR(Peak(samples, samples.size() / 2), c.expectedPeak, 40) << c.amplitude;
    }
    // After a loud moment the gain comes back up within a fraction of a second.
    Limiter limiter(2, 0.89f, 44100);
    std::vector<int16_t> loud = Sine(1, 440, 4410), quiet = Sine(0.1f, 440, 44100 / 2);
    limiter.Process(loud.data(), loud.size() / 2, 2);
    EXPECT_LT(limiter.gain(), 1);
    limiter.Process(quiet.data(), quiet.size() / 2, 2);
    EXPECT_NEAR(limiter.gain(), 2, 0.01);
}

void WriteSineWav(const std::filesystem::path& path, float amplitude, float hz, float seconds) {
    const int rate = 44100, frames = int(seconds * rate);
    std::vector<int16_t> mono;
    for (int i = 0; i < frames; ++i)
        mono.push_back(int16_t(std::lround(amplitude * 32767 * std::sin(2 * 3.14159265 * hz * i / rate))));
    std::ofstream out(path, std::ios::binary);
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(char((v >> (8 * i)) & 0xff));
    };
    out.write("RIFF", 4);
    put(36 + frames * 2, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    out.write("data", 4);
    put(frames * 2, 4);
    out.write(reinterpret_cast<const char*>(mono.data()), std::streamsize(mono.size() * 2));
}

// The real mixer writing to SDL's disk device: a pile of loud voices never clips, and one clip piled
// up cannot take the channels another needs.
TEST(Mix, ManyLoudVoicesNeverClipAndOneClipCannotStarveTheOthers) {
    auto dir = std::filesystem::temp_directory_path() / ("nb_mix_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "sounds");
    WriteSineWav(dir / "sounds" / "Loud.wav", 0.9f, 440, 1);
    WriteSineWav(dir / "sounds" / "Other.wav", 0.9f, 660, 1);
    auto savedFolders = Resources::Folders();
    Resources::SetFolders({dir.string()});
    AudioClip::ClearCache();
    const std::string recording = (dir / "out.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", recording.c_str(), 1);
    Audio::UseBackend(AudioBackendKind::Mixer);
    if (Audio::backendKind() != AudioBackendKind::Mixer) {
        Resources::SetFolders(savedFolders);
        GTEST_SKIP() << "SDL has no disk audio device here";
    }
    AudioBackend& mixer = Audio::Backend();
    auto loud = AudioClip::Load("Loud"), other = AudioClip::Load("Other");
    ASSERT_TRUE(loud && other);
    for (int i = 0; i < 40; ++i) mixer.Start(loud, 1, true); // asked for again and again
    VoiceId second = mixer.Start(other, 1, true);
    int louds = 0;
    for (const VoiceInfo& v : mixer.Voices()) louds += v.clip == loud;
    EXPECT_LE(louds, 4);
    EXPECT_TRUE(mixer.IsAlive(second)) << "the other clip found a channel";
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Audio::UseBackend(AudioBackendKind::Silent); // closes the device, which finishes the file
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");

    std::vector<int16_t> pcm(std::filesystem::file_size(recording) / 2);
    std::ifstream(recording, std::ios::binary)
        .read(reinterpret_cast<char*>(pcm.data()), std::streamsize(pcm.size() * 2));
    ASSERT_GT(pcm.size(), 8000u) << "the device wrote next to nothing";
    int clipped = 0;
    double energy = 0;
    for (int16_t s : pcm) {
        clipped += std::abs(int(s)) >= 32767;
        energy += double(s) * s;
    }
    EXPECT_EQ(clipped, 0);
    EXPECT_LE(Peak(pcm), int(0.89f * 32767) + 1);
    EXPECT_GT(std::sqrt(energy / double(pcm.size())), 0.2 * 32767) << "the mix is there, and loud";
    Resources::SetFolders(savedFolders);
    AudioClip::ClearCache();
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace nb
