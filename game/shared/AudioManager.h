#pragma once
#include <string>

#include "engine/core/Component.h"

namespace nb {

class AudioSource;

// The sound-effects and music switches; clips play only while their switch is on.
class AudioManager final : public Component {
public:
    static inline Ref<AudioManager> instance;

    int sound = 1; // 1: on
    int music = 1; // 1: on

    void OnWake() override;
    void Describe(Fields& f) override;

    // Plays the clip on the source unless music is off or the source is already playing.
    void PlayMusic(AudioSource& musicPlayer, const std::string& name);
    // Plays the clip once, overlapping, when sound is on.
    void PlaySound(AudioSource& soundPlayer, const std::string& name);
    // A sound effect that waits for its source (her cries, footsteps): plays the clip on the source
    // when sound is on and the source is not already playing.
    void PlaySoundUnlessPlaying(AudioSource& soundPlayer, const std::string& name);
};

} // namespace nb
