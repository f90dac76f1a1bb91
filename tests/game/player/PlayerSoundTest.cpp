/*
 * Checks which clips the mosquito sounds and how loud they are, by asking the audio backend for
 * its voices after stepped frames. Scripted input axes make it fly, the manager's calls make it
 * draw, and the fixture adds an AudioManager whose sound field is the switch. Loudness is judged
 * against the clip's own WAV data, so two buzzes stacked on each other would show up as too high a
 * level.
 */
#include <cmath>
#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "game/shared/AudioManager.h"
#include "tests/game/player/PlayerTestScene.h"

namespace nb::test {
namespace {

// Root mean square of a 16-bit PCM WAV file, full scale 1.
double RmsOf(const std::string& path) {
    // A file that cannot be opened leaves bytes empty; the loop is then skipped and the level is
    // 0.
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
        return v;
    };
    // Chunks begin after the 12-byte RIFF header, each with a 4-byte name and a 4-byte size. A
    // 16-byte chunk at 12 puts the next one at 36.
    for (size_t at = 12; at + 8 <= bytes.size(); at += 8 + u32(at + 4)) {
        if (std::string(&bytes[at], 4) != "data") continue;
        // The stated size is capped by the bytes really there, so a cut-off file is not read past
        // its end.
        size_t count = std::min<size_t>(u32(at + 4), bytes.size() - at - 8) / 2;
        double energy = 0;
        for (size_t i = 0; i < count; ++i) {
            // The low byte comes first. Going through uint8_t keeps a negative char from spreading
            // its sign over the high byte, and the int16_t cast then gives the sample its sign: FF
            // FF is -1.
            int16_t s = static_cast<int16_t>(static_cast<uint8_t>(bytes[at + 8 + 2 * i]) |
                                             (static_cast<uint8_t>(bytes[at + 9 + 2 * i]) << 8));
            energy += (s / 32768.0) * (s / 32768.0);
        }
        return count ? std::sqrt(energy / static_cast<double>(count)) : 0;
    }
    return 0;
}

class PlayerSoundTest : public PlayerTest {
protected:
    AudioManager* audio = nullptr;

    void LoadWithSound(float skinAt) {
        Load(skinAt,
             [this](Scene& scene) { audio = &scene.CreateObject("Audio").AddComponent<AudioManager>(); });
        audio->sound = 1;
    }
    // How many voices play each clip.
    static std::map<std::string, int> Playing() {
        std::map<std::string, int> count;
        // Paused voices are still listed by the backend, so they have to be left out here.
        for (const VoiceInfo& v : Audio::Backend().Voices())
            if (!v.paused) ++count[v.clip->name];
        return count;
    }
    // The loudest the voices could add up to: each clip's RMS at its volume, all in phase.
    static double MixedLevel() {
        double level = 0;
        for (const VoiceInfo& v : Audio::Backend().Voices())
            if (!v.paused) level += v.volume * RmsOf(v.clip->path);
        return level;
    }
    static double BuzzClipLevel() {
        AudioClipPtr clip = AudioClip::Load("MosquitoMove");
        return clip ? RmsOf(clip->path) : 0;
    }
};

TEST_F(PlayerSoundTest, HoldingForwardKeepsOneBuzzAtTheClipsLevelAndItStopsWithTheMosquito) {
    LoadWithSound(-1);
    const double clipLevel = BuzzClipLevel();
    ASSERT_GT(clipLevel, 0.01) << "the buzz clip is missing";
    Input::SetScriptAxis("Vertical", 1);
    for (int second = 0; second < 3; ++second) {
        Frames(50);
        SCOPED_TRACE(second);
        EXPECT_EQ(Playing(), (std::map<std::string, int>{{"MosquitoMove", 1}}));
        EXPECT_LE(MixedLevel(), clipLevel * 1.001);
    }
    // At full speed the buzz is at full volume.
    EXPECT_GT(MixedLevel(), clipLevel * 0.95);

    Input::SetScriptAxis("Vertical", 0);
    Frames(10);
    EXPECT_EQ(Playing().count("MosquitoMove"), 1u) << "still coasting";
    EXPECT_LT(MixedLevel(), clipLevel * 0.95) << "quieter as it slows";
    Frames(200);
    EXPECT_TRUE(Playing().empty()) << "the buzz outlasted the flight";
}

TEST_F(PlayerSoundTest, TheSoundSwitchSilencesTheBuzzAtOnce) {
    LoadWithSound(-1);
    audio->sound = 0;
    Input::SetScriptAxis("Vertical", 1);
    Frames(20);
    EXPECT_TRUE(Playing().empty());
    audio->sound = 1;
    // The axis is still at full, so one frame is enough for the buzz to return.
    Frames(1);
    EXPECT_EQ(Playing().count("MosquitoMove"), 1u);
    audio->sound = 0;
    Frames(1);
    EXPECT_TRUE(Playing().empty());
}

TEST_F(PlayerSoundTest, DrawingLoopsOneSipInsteadOfTheBuzzAndEndsWithTheDraw) {
    LoadWithSound(0.04f);
    Input::SetScriptAxis("Horizontal", 0.3f);
    Frames(5);
    // The sideways input could have carried the mouth off the skin, which the draw below needs.
    ASSERT_TRUE(manager->aim);
    Input::SetScriptAxis("Horizontal", 0);
    HoldButton(60);
    ASSERT_TRUE(manager->inSmoking);
    EXPECT_EQ(Playing(), (std::map<std::string, int>{{"Smoking", 1}}));
    manager->StopSmoking();
    Frames(300);
    EXPECT_TRUE(Playing().empty());
}

TEST_F(PlayerSoundTest, APausedGameHoldsTheBuzzAndResumesIt) {
    LoadWithSound(-1);
    Input::SetScriptAxis("Vertical", 1);
    Frames(20);
    Time::timeScale = 0;
    Frames(5);
    EXPECT_TRUE(Playing().empty());
    // One voice is still in the list: the buzz is held, not ended and started anew.
    ASSERT_EQ(Audio::Backend().Voices().size(), 1u);
    Time::timeScale = 1;
    Frames(1);
    EXPECT_EQ(Playing().count("MosquitoMove"), 1u);
}

} // namespace
} // namespace nb::test
