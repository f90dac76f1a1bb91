#if defined(__linux__) && !defined(__ANDROID__)
#include <dlfcn.h>
#endif

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/Limiter.h"
#include "engine/core/Log.h"

namespace nb {

namespace {
constexpr int kChannels = 32;
// The channel budget: copies of one clip (a buzz asked for again and again, a burst of swats) take
// at most this many channels, the oldest giving way, so other sounds always find one.
constexpr int kVoicesPerClip = 4;
// Voices mix at this share of their volume; the limiter on the output makes it up, so a few loud
// sounds meeting are turned down together instead of clipping.
constexpr float kHeadroom = 0.5f;
constexpr float kCeiling = 0.89f; // -1 dB of full scale
// Bumped by the mixer's thread whenever a channel falls silent, so a stale voice never controls
// the next sound that reuses its channel.
std::atomic<uint32_t> channelGeneration[kChannels];

void OnChannelFinished(int channel) {
    if (channel >= 0 && channel < kChannels) channelGeneration[channel].fetch_add(1);
}

void LimitOutput(void* limiter, Uint8* stream, int length) {
    static_cast<Limiter*>(limiter)->Process(reinterpret_cast<int16_t*>(stream), size_t(length) / 4, 2);
}

class MixerBackend final : public AudioBackend {
public:
    MixerBackend() {
        int rate = 0, channels = 0;
        Uint16 format = 0;
        // The limiter reads 16-bit stereo, what the device is opened with.
        if (Mix_QuerySpec(&rate, &format, &channels) && format == AUDIO_S16SYS && channels == 2) {
            limiter_ = std::make_unique<Limiter>(1 / kHeadroom, kCeiling, rate);
            Mix_SetPostMix(LimitOutput, limiter_.get());
        }
    }
    ~MixerBackend() override {
        Mix_SetPostMix(nullptr, nullptr);
        Mix_HaltChannel(-1);
        Mix_ChannelFinished(nullptr);
        for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    VoiceId Start(const AudioClipPtr& clip, float volume, bool loop) override {
        if (!clip) return 0;
        Mix_Chunk* chunk = ChunkOf(*clip);
        if (!chunk) return 0;
        if (int oldest = Oldest(clip->path, kVoicesPerClip); oldest >= 0) Mix_HaltChannel(oldest);
        int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel < 0) {
            // Every channel busy: the clip with the most copies gives up its oldest.
            std::map<std::string, int> copies;
            for (int c = 0; c < kChannels; ++c)
                if (Mix_Playing(c)) ++copies[used_[c].clip ? used_[c].clip->path : std::string()];
            auto most = std::max_element(copies.begin(), copies.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
            if (most != copies.end() && most->second > 1) {
                Mix_HaltChannel(Oldest(most->first, 1));
                channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
            }
        }
        if (channel < 0 || channel >= kChannels) return 0; // still none: the sound is dropped
        Mix_Volume(channel, ToMixer(volume));
        used_[channel] = {clip, volume, loop, ++starts_};
        return Encode(channel);
    }
    void Stop(VoiceId voice) override {
        if (int c = Channel(voice); c >= 0) Mix_HaltChannel(c);
    }
    void Pause(VoiceId voice) override {
        if (int c = Channel(voice); c >= 0) Mix_Pause(c);
    }
    void Resume(VoiceId voice) override {
        if (int c = Channel(voice); c >= 0) Mix_Resume(c);
    }
    void SetVolume(VoiceId voice, float volume) override {
        if (int c = Channel(voice); c >= 0) {
            Mix_Volume(c, ToMixer(volume));
            used_[c].volume = volume;
        }
    }
    bool IsAlive(VoiceId voice) override {
        int c = Channel(voice);
        return c >= 0 && Mix_Playing(c);
    }
    std::vector<VoiceInfo> Voices() override {
        std::vector<VoiceInfo> alive;
        for (int c = 0; c < kChannels; ++c)
            if (Mix_Playing(c) && used_[c].clip)
                alive.push_back({used_[c].clip, used_[c].volume, used_[c].loop, Mix_Paused(c) != 0});
        return alive;
    }

private:
    static int ToMixer(float volume) {
        return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * kHeadroom * MIX_MAX_VOLUME);
    }
    // The channel of the earliest started of the clip's voices, when it has at least `count`; else -1.
    int Oldest(const std::string& path, int count) const {
        int oldest = -1, found = 0;
        for (int c = 0; c < kChannels; ++c) {
            if (!Mix_Playing(c) || !used_[c].clip || used_[c].clip->path != path) continue;
            ++found;
            if (oldest < 0 || used_[c].startedAt < used_[oldest].startedAt) oldest = c;
        }
        return found >= count ? oldest : -1;
    }
    static VoiceId Encode(int channel) {
        return (static_cast<VoiceId>(channelGeneration[channel].load()) << 8) |
               static_cast<VoiceId>(channel + 1);
    }
    static int Channel(VoiceId voice) {
        if (voice == 0) return -1;
        int channel = static_cast<int>(voice & 0xff) - 1;
        if (channel < 0 || channel >= kChannels) return -1;
        return static_cast<uint32_t>(voice >> 8) == channelGeneration[channel].load() ? channel : -1;
    }
    Mix_Chunk* ChunkOf(const AudioClip& clip) {
        auto it = chunks_.find(clip.path);
        if (it != chunks_.end()) return it->second;
        Mix_Chunk* chunk = Mix_LoadWAV(clip.path.c_str());
        if (!chunk) Log("audio clip \"" + clip.name + "\": " + Mix_GetError());
        chunks_[clip.path] = chunk;
        return chunk;
    }

    std::map<std::string, Mix_Chunk*> chunks_;
    struct Use {
        AudioClipPtr clip;
        float volume = 1;
        bool loop = false;
        uint64_t startedAt = 0;
    };
    Use used_[kChannels];
    uint64_t starts_ = 0;
    std::unique_ptr<Limiter> limiter_;
};
} // namespace

void QuitAudioSubsystem() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

namespace {
#if defined(__linux__) && !defined(__ANDROID__)
void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
#endif

// ALSA prints every step of probing for a device to stderr (nine lines on a machine without
// sound); the game's own line says what came of it. SDL opens the same library, so a handler set
// here holds for it; the library stays loaded for that.
void QuietAlsa() {
#if defined(__linux__) && !defined(__ANDROID__)
    static const bool done = [] {
        if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL))
            if (void* set = dlsym(alsa, "snd_lib_error_set_handler"))
                reinterpret_cast<int (*)(decltype(&IgnoreAlsaMessage))>(set)(IgnoreAlsaMessage);
        return true;
    }();
    (void)done;
#endif
}
} // namespace

std::unique_ptr<AudioBackend> MakeMixerBackend(std::string* failure) {
    QuietAlsa();
    auto fail = [&](const std::string& why) {
        if (failure)
            *failure = why;
        else
            Log(why);
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        fail(std::string("audio: ") + SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        fail(std::string("audio: ") + Mix_GetError());
        if (!failure) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    Mix_ChannelFinished(OnChannelFinished);
    return std::make_unique<MixerBackend>();
}

} // namespace nb
