#pragma once
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"

namespace nb {

// Plays clips on the current audio backend: one main sound (Play) plus any number of overlapping
// one-shots. Pause, UnPause and Stop act on all of them.
class AudioSource final : public Component {
public:
    AudioClipPtr clip;
    float volume = 1; // 0..1
    bool loop = false;
    bool playOnAwake = true; // plays `clip` whenever the source becomes enabled

    void Play();
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1);
    void Pause();
    void UnPause();
    void Stop();
    // Stops the main sound only; one-shots play on.
    void StopMain();
    void SetVolume(float value);
    // Some sound of this source is audible: false while paused and once every sound is over.
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    // The clip of the main sound while it is alive (paused counts), else none.
    AudioClipPtr mainClip() const;

    void OnEnable() override;
    void OnDisable() override;
    void Describe(Fields& f) override;

private:
    VoiceId main_ = 0;
    AudioClipPtr mainClip_;
    mutable std::vector<VoiceId> oneShots_;
    bool paused_ = false;
};

} // namespace nb
