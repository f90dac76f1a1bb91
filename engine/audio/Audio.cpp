#include "engine/audio/Audio.h"

#include <future>
#include <string>
#include <thread>

#include "engine/core/Log.h"

namespace nb {

namespace {
struct Current {
    AudioBackendKind kind = AudioBackendKind::Silent;
    std::unique_ptr<AudioBackend> backend;
    // The sound device being opened on another thread, and why it could not be.
    std::future<std::unique_ptr<AudioBackend>> opening;
    std::string openingFailure;
    std::thread opener; // goes on a while after a failure, ending SDL's audio
    ~Current() {
        if (opener.joinable()) opener.join();
    }
};
Current& State() {
    static Current current;
    return current;
}

// Waits for a device still being opened and takes it (or stays silent, saying why).
void Settle(Current& c) {
    if (!c.opening.valid()) return;
    c.backend = c.opening.get();
    if (c.backend) return;
    // One line: what SDL said, and what the game does about it.
    std::string why =
        c.openingFailure.rfind("audio: ", 0) == 0 ? c.openingFailure.substr(7) : c.openingFailure;
    Log(why.empty() ? "audio: no sound device, playing silently"
                    : "audio: no sound device (" + why + "), playing silently");
    c.kind = AudioBackendKind::Silent;
    c.backend = MakeSilentBackend();
}
} // namespace

void Audio::OpenMixerInBackground() {
    Current& c = State();
    Settle(c);
    if (c.backend && c.kind == AudioBackendKind::Mixer) return;
    if (c.opener.joinable()) c.opener.join();
    c.backend.reset();
    c.kind = AudioBackendKind::Mixer;
    c.openingFailure.clear();
    std::promise<std::unique_ptr<AudioBackend>> opened;
    c.opening = opened.get_future();
    auto open = [&c, opened = std::move(opened)]() mutable {
        std::unique_ptr<AudioBackend> backend = MakeMixerBackend(&c.openingFailure);
        bool failed = !backend;
        opened.set_value(std::move(backend));
        if (failed) QuitAudioSubsystem();
    };
#ifdef __EMSCRIPTEN__
    open(); // the browser build has no threads; its device opens at once anyway
#else
    c.opener = std::thread(std::move(open));
#endif
}

void Audio::WaitForDevice() {
    Current& c = State();
    Settle(c);
    if (c.opener.joinable()) c.opener.join();
}

void Audio::UseBackend(AudioBackendKind kind) {
    Current& c = State();
    Settle(c);
    if (c.backend && c.kind == kind) return;
    if (c.opener.joinable()) c.opener.join(); // SDL's audio must not start while it still ends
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
    Current& c = State();
    Settle(c);
    return c.kind;
}

AudioBackend& Audio::Backend() {
    Current& c = State();
    Settle(c);
    if (!c.backend) c.backend = MakeSilentBackend();
    return *c.backend;
}

} // namespace nb
