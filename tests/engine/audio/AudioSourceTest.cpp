/*
 * Checks clip loading and the playing state of an AudioSource against WAV files written on the
 * spot. The fixture points Resources at a temporary folder, selects the silent backend and loads a
 * scene with one speaker, so most tests need no sound device. Time passes only through Frame, in
 * steps of 0.125 s, and the expected states follow from adding up steps against clips of 0.5 s and
 * 0.25 s. The last test repeats the basic controls on the mixer backend.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

using namespace nb;

namespace {

// Writes the low byte first, as WAV requires, whatever the byte order of the machine: 8000 is
// 0x1F40 and goes out as 40 1F 00 00.
void Put32(std::ofstream& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
}
void Put16(std::ofstream& out, uint16_t v) {
    out.put(static_cast<char>(v & 0xff));
    out.put(static_cast<char>(v >> 8));
}

// A silent mono 16-bit WAV of the given length, with an extra chunk before the data.
void WriteWav(const std::filesystem::path& path, float seconds, uint32_t rate = 8000) {
    // Half a second at 8000 Hz is 4000 samples, or 8000 bytes of data at two bytes a sample.
    uint32_t samples = static_cast<uint32_t>(seconds * rate);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The size of everything after this field: 36 bytes for the WAVE tag, the fmt chunk and the
    // data header, 12 for the LIST chunk, then the samples. The half-second file gives 8048. It
    // has to change along with any chunk added below.
    Put32(out, 36 + 12 + samples * 2);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, 1);
    Put32(out, rate);
    Put32(out, rate * 2);
    Put16(out, 2);
    Put16(out, 16);
    // Moves the data chunk from byte 36 to byte 48, so a reader that expects it at a fixed place,
    // without walking the chunks by their sizes, gets the length wrong.
    out.write("LIST", 4);
    Put32(out, 4);
    out.write("INFO", 4);
    out.write("data", 4);
    Put32(out, samples * 2);
    std::vector<char> zeros(samples * 2, 0);
    out.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
}

class AudioTest : public ::testing::Test {
protected:
    // A power of two, so sums of frames are exact in floating point: four frames are 0.5 s and not
    // a hair less, which lets the tests name the very frame in which a clip ends.
    static constexpr float kFrame = 0.125f;

    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's files.
        dir = std::filesystem::temp_directory_path() / ("nb_audio_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "sounds");
        WriteWav(dir / "sounds" / "Half.wav", 0.5f);
        WriteWav(dir / "sounds" / "Quarter.wav", 0.25f);
        std::ofstream(dir / "sounds" / "Broken.wav") << "not a sound";
        savedFolders = Resources::Folders();
        Resources::SetFolders({dir.string()});
        // Follows the change of folders, so that clips are loaded from the new folder and not
        // handed out from an earlier test's cache.
        AudioClip::ClearCache();
        Audio::UseBackend(AudioBackendKind::Silent);
        Time::Reset();
        SceneManager::Shutdown();
        SceneManager::Register("AudioTest", [](Scene& s) {
            auto& source = s.CreateObject("Speaker").AddComponent<AudioSource>();
            source.playOnAwake = false;
        });
        SceneManager::LoadSceneNow("AudioTest");
        source = SceneManager::Active().Find("Speaker")->GetComponent<AudioSource>();
    }
    void TearDown() override {
        // Ends the scene that owns the AudioSource; the source pointer must not be used after
        // this.
        SceneManager::Shutdown();
        Resources::SetFolders(savedFolders);
        AudioClip::ClearCache();
        std::filesystem::remove_all(dir);
    }
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) SceneManager::RunFrame(kFrame);
    }

    std::filesystem::path dir;
    std::vector<std::string> savedFolders;
    AudioSource* source = nullptr;
};

TEST_F(AudioTest, ClipLengthComesFromTheWavHeader) {
    auto clip = AudioClip::Load("Half");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->length, 0.5f);
    EXPECT_EQ(clip->sampleRate, 8000);
    // Compares the pointers: a second load of the same name must return the same clip, not an
    // equal copy.
    EXPECT_EQ(AudioClip::Load("Half"), clip);
}

TEST_F(AudioTest, MissingOrBrokenClipGivesNoneAndOneLogLinePerName) {
    std::vector<std::string> logs;
    auto previous = SetLogSink([&](std::string_view line) { logs.emplace_back(line); });
    EXPECT_FALSE(AudioClip::Load("Nope"));
    EXPECT_FALSE(AudioClip::Load("Nope"));
    EXPECT_FALSE(AudioClip::Load("Broken"));
    EXPECT_FALSE(AudioClip::Load("Broken"));
    // A source given no clip must take Play and PlayOneShot quietly. These loads bring the
    // requests for this name to four, still with one log line.
    source->clip = AudioClip::Load("Nope");
    source->Play();
    source->PlayOneShot(AudioClip::Load("Nope"));
    // Put back before the assertions, because a failing ASSERT leaves the function at once and the
    // sink refers to the local logs.
    SetLogSink(previous);
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_NE(logs[0].find("sounds/Nope.wav"), std::string::npos);
    EXPECT_NE(logs[1].find("Broken.wav"), std::string::npos);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, PlayingEndsOnceTheClipLengthHasPassedUnlessLooping) {
    source->clip = AudioClip::Load("Half");
    source->Play();
    // Three frames reach 0.375 s of 0.5. The fourth lands exactly on the length, which already
    // counts as the end.
    Frame(3);
    EXPECT_TRUE(source->isPlaying());
    Frame();
    EXPECT_FALSE(source->isPlaying());

    source->loop = true;
    source->Play();
    // 2.5 s, five times the clip length.
    Frame(20);
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, RealTimeRunsTheClockEvenWhenGameTimeIsStopped) {
    Time::timeScale = 0;
    source->clip = AudioClip::Load("Half");
    source->Play();
    Frame(4);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, PauseStopsTheClockAndUnPauseGoesOn) {
    source->clip = AudioClip::Load("Half");
    source->Play();
    Frame(2);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    // 1.25 s of pause would outlast the clip if the clock kept running. It stands at 0.25 s
    // instead, so two more frames are needed to reach 0.5.
    Frame(10);
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    Frame(1);
    EXPECT_TRUE(source->isPlaying());
    Frame(1);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapEachOtherAndTheMainClip) {
    auto quarter = AudioClip::Load("Quarter");
    // The first shot covers 0 to 0.25 s and the second 0.125 to 0.375 s, so the checks after two
    // and three frames fall on the end of one and then past the end of both.
    source->PlayOneShot(quarter);
    Frame(1);
    source->PlayOneShot(quarter, 0.5f); // does not cut the first
    Frame(1);
    EXPECT_TRUE(source->isPlaying()); // the first is over, the second still sounds
    Frame(1);
    EXPECT_FALSE(source->isPlaying());

    source->clip = AudioClip::Load("Half");
    source->Play();
    source->PlayOneShot(quarter);
    source->Pause();
    // A full second, longer than either clip. After UnPause the main clip still needs its four
    // frames.
    Frame(8);
    source->UnPause(); // both were paused
    Frame(1);
    EXPECT_TRUE(source->isPlaying());
    Frame(3);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, DescribeShowsClipStateAndSettings) {
    source->clip = AudioClip::Load("Half");
    source->loop = true;
    source->Play();
    FieldDump dump;
    source->Describe(dump);
    EXPECT_EQ(dump.values["clip"], "Half");
    EXPECT_EQ(dump.values["isPlaying"], true);
    EXPECT_EQ(dump.values["loop"], true);
    // Never set here, so this is the default volume.
    EXPECT_EQ(dump.values["volume"], 1.0);
}

// The mixer on SDL's dummy device: sounds start and stop; without a device it falls back to silence.
TEST_F(AudioTest, MixerBackendPlaysAndStopsOrFallsBackToSilence) {
    // SDL reads the variable when it opens the device, so it must be set before the backend is
    // switched.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Audio::UseBackend(AudioBackendKind::Mixer);
    source->clip = AudioClip::Load("Half");
    source->loop = true;
    source->Play();
    source->PlayOneShot(AudioClip::Load("Quarter"));
    // No frames are run, and the backend kind is not checked after the switch, so the same
    // expectations hold for the mixer and for the silent fallback.
    EXPECT_TRUE(source->isPlaying());
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    Audio::UseBackend(AudioBackendKind::Silent);
    EXPECT_EQ(Audio::backendKind(), AudioBackendKind::Silent);
}

} // namespace
