/*
 * Gates playback behind two on/off switches, read from the store on waking and written back at
 * each flip. Each play method tests its switch, then loads the clip by name and returns with the
 * source untouched if there is none. A flip does not itself stop what is already sounding: a held
 * loop ends at its next PlayLoop call.
 */
#include "game/shared/AudioManager.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/InstanceSlots.h"
#include "engine/prefs/PreferenceStore.h"

namespace nb {

NB_INSTANCE_SLOT(AudioManager);

void AudioManager::OnWake() {
    instance = this;
    sound = PreferenceStore::Global().GetInt("Sound", 1);
    music = PreferenceStore::Global().GetInt("Music", 1);
}

void AudioManager::FlipSound() {
    // Only 1 counts as on, so any other stored number flips to 1.
    sound = sound == 1 ? 0 : 1;
    PreferenceStore::Global().SetInt("Sound", sound);
    PreferenceStore::Global().Save();
    switched.Emit();
}

void AudioManager::FlipMusic() {
    music = music == 1 ? 0 : 1;
    PreferenceStore::Global().SetInt("Music", music);
    PreferenceStore::Global().Save();
    switched.Emit();
}

void AudioManager::PlayMusic(AudioSource& musicPlayer, const std::string& name) {
    if (music != 1 || musicPlayer.isPlaying()) return;
    auto clip = AudioClip::Load(name);
    if (!clip) return;
    musicPlayer.clip = clip;
    musicPlayer.Play();
}

void AudioManager::PlaySound(AudioSource& soundPlayer, const std::string& name) {
    if (sound != 1) return;
    auto clip = AudioClip::Load(name);
    if (!clip) return;
    soundPlayer.clip = clip;
    soundPlayer.PlayOneShot(clip);
}

void AudioManager::PlaySoundUnlessPlaying(AudioSource& soundPlayer, const std::string& name) {
    if (sound != 1 || soundPlayer.isPlaying()) return;
    auto clip = AudioClip::Load(name);
    if (!clip) return;
    soundPlayer.clip = clip;
    soundPlayer.Play();
}

void AudioManager::PlayLoop(AudioSource& soundPlayer, const std::string& name, float volume) {
    if (sound != 1) {
        StopLoop(soundPlayer);
        return;
    }
    // Asks for the main clip rather than reading `clip`, which PlaySound overwrites when it plays
    // a one-shot on the same source.
    AudioClipPtr playing = soundPlayer.mainClip();
    if (playing && playing->name == name && soundPlayer.loop) {
        if (soundPlayer.volume != volume) soundPlayer.SetVolume(volume);
        return;
    }
    auto clip = AudioClip::Load(name);
    if (!clip) return;
    soundPlayer.clip = clip;
    soundPlayer.loop = true;
    soundPlayer.volume = volume;
    soundPlayer.Play();
}

void AudioManager::StopLoop(AudioSource& soundPlayer) {
    // Without the loop test this would also cut off a clip that PlaySoundUnlessPlaying started.
    if (soundPlayer.loop) soundPlayer.StopMain();
}

void AudioManager::Describe(Fields& f) {
    f("sound", sound);
    f("music", music);
}

} // namespace nb
