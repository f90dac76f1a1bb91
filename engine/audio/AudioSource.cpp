/*
 * Tracks the voices one component has started on the audio backend: a replaceable main voice and a
 * list of one-shots. The paused flag covers both, so each call that starts or stops sound has to
 * keep it in step with the voices. Voices can end by themselves, so held ids are checked with
 * IsAlive before they count as playing.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

namespace nb {

void AudioSource::Play() {
    AudioBackend& backend = Audio::Backend();
    if (main_) backend.Stop(main_);
    main_ = 0;
    // The old main voice is already forgotten here, so this resumes only paused one-shots.
    if (paused_) UnPause();
    if (clip) main_ = backend.Start(clip, volume, loop);
    // Kept apart from `clip`, which may be reassigned while the old sound plays on; a start that
    // gave no voice leaves none.
    mainClip_ = main_ ? clip : nullptr;
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!oneShot) return;
    AudioBackend& backend = Audio::Backend();
    // Finished voices are dropped here so the list does not grow with every shot.
    std::erase_if(oneShots_, [&](VoiceId v) { return !backend.IsAlive(v); });
    if (VoiceId v = backend.Start(oneShot, volume * volumeScale, false)) {
        // A shot fired while paused waits with the others until UnPause.
        if (paused_) backend.Pause(v);
        oneShots_.push_back(v);
    }
}

void AudioSource::Pause() {
    if (paused_) return;
    paused_ = true;
    AudioBackend& backend = Audio::Backend();
    if (main_) backend.Pause(main_);
    for (VoiceId v : oneShots_) backend.Pause(v);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    AudioBackend& backend = Audio::Backend();
    if (main_) backend.Resume(main_);
    for (VoiceId v : oneShots_) backend.Resume(v);
}

void AudioSource::Stop() {
    AudioBackend& backend = Audio::Backend();
    if (main_) backend.Stop(main_);
    for (VoiceId v : oneShots_) backend.Stop(v);
    main_ = 0;
    mainClip_ = nullptr;
    oneShots_.clear();
    paused_ = false;
}

void AudioSource::StopMain() {
    if (main_) Audio::Backend().Stop(main_);
    main_ = 0;
    mainClip_ = nullptr;
}

AudioClipPtr AudioSource::mainClip() const {
    return main_ && Audio::Backend().IsAlive(main_) ? mainClip_ : nullptr;
}

void AudioSource::SetVolume(float value) {
    volume = std::clamp(value, 0.0f, 1.0f);
    // Only the main voice follows; one-shots keep the volume they started with.
    if (main_) Audio::Backend().SetVolume(main_, volume);
}

bool AudioSource::isPlaying() const {
    if (paused_) return false;
    AudioBackend& backend = Audio::Backend();
    if (main_ && backend.IsAlive(main_)) return true;
    // Pruning inside a const query is why the list is mutable.
    std::erase_if(oneShots_, [&](VoiceId v) { return !backend.IsAlive(v); });
    return !oneShots_.empty();
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Describe(Fields& f) {
    f.Property(
        "clip", [this] { return clip ? clip->name : std::string(); },
        [this](const std::string& name) { clip = name.empty() ? nullptr : AudioClip::Load(name); });
    // Writing true restarts the main sound even if it is already playing.
    f.Property(
        "isPlaying", [this] { return isPlaying(); }, [this](bool play) { play ? Play() : Stop(); });
    f("loop", loop);
    f.Property(
        "volume", [this] { return volume; }, [this](float v) { SetVolume(v); });
    f("playOnAwake", playOnAwake);
    f("paused", paused_);
    f.Method("Play", [this](const Json&) -> Json {
        Play();
        return nullptr;
    });
    f.Method("Pause", [this](const Json&) -> Json {
        Pause();
        return nullptr;
    });
    f.Method("UnPause", [this](const Json&) -> Json {
        UnPause();
        return nullptr;
    });
    f.Method("Stop", [this](const Json&) -> Json {
        Stop();
        return nullptr;
    });
}

} // namespace nb
