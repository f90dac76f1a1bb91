#include "engine/audio/Audio.h"

#include "engine/core/Log.h"

namespace nb {

namespace {
struct Current {
    AudioBackendKind kind = AudioBackendKind::Silent;
    std::unique_ptr<AudioBackend> backend;
};
Current& State() {
    static Current current;
    return current;
}
} // namespace

void Audio::UseBackend(AudioBackendKind kind) {
    Current& c = State();
    if (c.backend && c.kind == kind) return;
    c.backend.reset();
    if (kind == AudioBackendKind::Mixer) {
        c.backend = MakeMixerBackend();
        if (!c.backend) {
            Log("audio: no sound device, playing silently");
            kind = AudioBackendKind::Silent;
        }
    }
    if (!c.backend) c.backend = MakeSilentBackend();
    c.kind = kind;
}

AudioBackendKind Audio::backendKind() {
    return State().kind;
}

AudioBackend& Audio::Backend() {
    Current& c = State();
    if (!c.backend) c.backend = MakeSilentBackend();
    return *c.backend;
}

} // namespace nb
