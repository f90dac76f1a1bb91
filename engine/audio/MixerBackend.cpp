#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"

namespace nb {

namespace {
constexpr int kChannels = 32;
// Bumped by the mixer's thread whenever a channel falls silent, so a stale voice never controls
// the next sound that reuses its channel.
std::atomic<uint32_t> channelGeneration[kChannels];

void OnChannelFinished(int channel) {
    if (channel >= 0 && channel < kChannels) channelGeneration[channel].fetch_add(1);
}

class MixerBackend final : public AudioBackend {
public:
    ~MixerBackend() override {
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
        int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (channel < 0 || channel >= kChannels) return 0; // every channel busy: the sound is dropped
        Mix_Volume(channel, ToMixer(volume));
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
        if (int c = Channel(voice); c >= 0) Mix_Volume(c, ToMixer(volume));
    }
    bool IsAlive(VoiceId voice) override {
        int c = Channel(voice);
        return c >= 0 && Mix_Playing(c);
    }

private:
    static int ToMixer(float volume) {
        return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME);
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
};
} // namespace

void QuitAudioSubsystem() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<AudioBackend> MakeMixerBackend(std::string* failure) {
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
