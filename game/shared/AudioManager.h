#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Signal.h"

namespace nb {

class AudioSource;

// The sound-effects and music switches, kept in the store; clips play only while their switch is
// on. The screens show the switches and flip them through here.
class AudioManager final : public Component {
public:
    static inline Ref<AudioManager> instance;

    int sound = 1;     // 1: on
    int music = 1;     // 1: on
    Signal<> switched; // a switch was flipped

    void OnWake() override;
    void Describe(Fields& f) override;

    // Turns the switch over and stores it at once: a switch must outlive a killed app.
    void FlipSound();
    void FlipMusic();

    // Plays the clip on the source unless music is off or the source is already playing.
    void PlayMusic(AudioSource& musicPlayer, const std::string& name);
    // Plays the clip once, overlapping, when sound is on.
    void PlaySound(AudioSource& soundPlayer, const std::string& name);
    // A sound effect that waits for its source (her cries, footsteps): plays the clip on the source
    // when sound is on and the source is not already playing.
    void PlaySoundUnlessPlaying(AudioSource& soundPlayer, const std::string& name);
    // A held sound (the buzz while flying, the sip while drawing), asked for again each step:
    // loops the clip as the source's main sound, starting it only when it is not already the one
    // looping, and follows `volume`. Stops it while sound is off.
    void PlayLoop(AudioSource& soundPlayer, const std::string& name, float volume = 1);
    // Ends the held sound of the source; its one-shots play on.
    static void StopLoop(AudioSource& soundPlayer);
};

} // namespace nb
