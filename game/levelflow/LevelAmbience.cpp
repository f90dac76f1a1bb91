/*
 * Compares the music switch with the source's state every frame and starts or stops the loop when
 * they disagree.
 */
#include "game/levelflow/LevelAmbience.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "game/shared/AudioManager.h"

namespace nb {

void LevelAmbience::OnFrame() {
    AudioSource* player = source.get();
    AudioManager* audio = AudioManager::instance.get();
    if (!player || !audio) return;
    bool playing = player->isPlaying();
    if (audio->music != 1) {
        if (playing) player->Stop();
        return;
    }
    if (playing) return;
    // Reached only while nothing plays, so a running loop is not restarted; a clip that fails to
    // load is tried again next frame.
    AudioClipPtr clip = AudioClip::Load(clipName);
    if (!clip) return;
    player->clip = clip;
    player->loop = true;
    player->volume = volume;
    player->Play();
}

void LevelAmbience::Describe(Fields& f) {
    f("clipName", clipName);
    f("volume", volume);
    f("source", source);
}

} // namespace nb
