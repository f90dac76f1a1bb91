/*
 * Plays no sound but tracks how long each voice would have sounded, so callers see clips end on
 * time. Start stores a voice, Pause and Resume move its running time into and out of a stored
 * total, and Find compares that total with the clip's length. Nothing expires in the background: a
 * finished voice is erased when Find next meets it, so even IsAlive and Voices can change the map.
 */
#include <unordered_map>

#include "engine/audio/Audio.h"
#include "engine/core/Time.h"

namespace nb {

namespace {
// Keeps each voice's clock like a sound card would: real (unscaled) time, stopped while paused.
class SilentBackend final : public AudioBackend {
public:
    VoiceId Start(const AudioClipPtr& clip, float volume, bool loop) override {
        // Ids start at 1, which leaves 0 free to mean that nothing was started.
        if (!clip) return 0;
        VoiceId id = ++lastId_;
        voices_[id] = Voice{clip, volume, loop, Time::unscaledTime, 0, false};
        return id;
    }
    void Stop(VoiceId voice) override { voices_.erase(voice); }
    void Pause(VoiceId voice) override {
        if (Voice* v = Find(voice); v && !v->paused) {
            v->played += Time::unscaledTime - v->resumedAt;
            v->paused = true;
        }
    }
    void Resume(VoiceId voice) override {
        if (Voice* v = Find(voice); v && v->paused) {
            v->resumedAt = Time::unscaledTime;
            v->paused = false;
        }
    }
    void SetVolume(VoiceId voice, float volume) override {
        if (Voice* v = Find(voice)) v->volume = volume;
    }
    bool IsAlive(VoiceId voice) override { return Find(voice) != nullptr; }
    std::vector<VoiceInfo> Voices() override {
        std::vector<VoiceInfo> alive;
        std::vector<VoiceId> ids;
        // The ids are copied first because Find may erase a voice, which would invalidate an
        // iterator over the map.
        for (const auto& [id, v] : voices_) ids.push_back(id);
        for (VoiceId id : ids)
            if (const Voice* v = Find(id)) alive.push_back({v->clip, v->volume, v->loop, v->paused});
        return alive;
    }

private:
    struct Voice {
        AudioClipPtr clip;
        float volume;
        bool loop;
        double resumedAt;
        double played; // seconds heard before the last resume
        bool paused;
    };
    Voice* Find(VoiceId id) {
        auto it = voices_.find(id);
        if (it == voices_.end()) return nullptr;
        Voice& v = it->second;
        // A 2 s clip started at 10, paused at 10.5 and resumed at 20 has 0.5 stored and ends at
        // 21.5.
        double played = v.played + (v.paused ? 0.0 : Time::unscaledTime - v.resumedAt);
        if (!v.loop && played >= v.clip->length - 1e-6) {
            voices_.erase(it);
            return nullptr;
        }
        return &v;
    }

    std::unordered_map<VoiceId, Voice> voices_;
    VoiceId lastId_ = 0;
};
} // namespace

std::unique_ptr<AudioBackend> MakeSilentBackend() {
    return std::make_unique<SilentBackend>();
}

} // namespace nb
