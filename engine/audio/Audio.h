#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace nb {

// One playing sound; 0 is none.
using VoiceId = uint64_t;

// A sound being played, as a backend lists it.
struct VoiceInfo {
    AudioClipPtr clip;
    float volume = 1;
    bool loop = false;
    bool paused = false;
};

// Where sources send their sounds. Voices end by themselves when a clip that does not loop is over.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual VoiceId Start(const AudioClipPtr& clip, float volume, bool loop) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void Pause(VoiceId voice) = 0;
    virtual void Resume(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    // Started and not over yet (paused voices are still alive).
    virtual bool IsAlive(VoiceId voice) = 0;
    // The voices alive now, for tests and diagnostics; a backend that cannot tell lists none.
    virtual std::vector<VoiceInfo> Voices() { return {}; }
};

enum class AudioBackendKind { Silent, Mixer };

class Audio {
public:
    // Silent is the default. Mixer opens the sound device; if that fails it logs and stays silent.
    static void UseBackend(AudioBackendKind kind);
    // Opens the sound device on another thread (it can take a tenth of a second), so start-up
    // goes on meanwhile; the first use of the backend waits for it. Call it once SDL's video is up
    // (SDL's subsystems must not start on two threads at once).
    static void OpenMixerInBackground();
    // Until the device opened in the background is ready, or has failed.
    static void WaitForDevice();
    static AudioBackendKind backendKind();
    static AudioBackend& Backend();
};

std::unique_ptr<AudioBackend> MakeSilentBackend();
// Null when the device cannot be opened: the reason is logged. With `failure` the reason goes there
// instead, and SDL's audio stays up for the caller to end with QuitAudioSubsystem (which can take a
// tenth of a second: SDL waits for its device watcher).
std::unique_ptr<AudioBackend> MakeMixerBackend(std::string* failure = nullptr);
void QuitAudioSubsystem();

} // namespace nb
