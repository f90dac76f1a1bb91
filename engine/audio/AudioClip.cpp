/*
 * Finds sounds by name and reads just enough of a WAV file to know its rate, channels and length.
 * Load asks the cache, then the resource folders, then FromFile, which walks the chunks up to the
 * sample data without reading it. Failures are logged and come back as null; Load caches them too,
 * so a retry under the same name needs ClearCache first.
 */
#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace nb {

namespace {
// The transparent comparator lets Load search with a string_view without building a string.
std::map<std::string, AudioClipPtr, std::less<>>& Cache() {
    static std::map<std::string, AudioClipPtr, std::less<>> cache; // a null entry is a reported miss
    return cache;
}

uint32_t U32(const unsigned char* p) {
    // The top byte is widened to unsigned first, since shifting a value of 128 or more by 24 would
    // not fit a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t U16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
} // namespace

AudioClipPtr AudioClip::FromFile(const std::string& name, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    auto fail = [&](const std::string& why) -> AudioClipPtr {
        Log("audio clip \"" + name + "\": " + path + ": " + why);
        return nullptr;
    };
    if (!in) return fail("cannot be opened");
    unsigned char riff[12];
    if (!in.read(reinterpret_cast<char*>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");
    uint16_t channels = 0, blockAlign = 0;
    uint32_t sampleRate = 0;
    bool haveFormat = false;
    unsigned char header[8];
    while (in.read(reinterpret_cast<char*>(header), 8)) {
        uint32_t size = U32(header + 4);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16)) return fail("short format chunk");
            channels = U16(fmt + 2);
            sampleRate = U32(fmt + 4);
            blockAlign = U16(fmt + 12);
            haveFormat = true;
            // Skips what is left of a longer format chunk, plus the pad byte RIFF puts after odd
            // sizes: an 18-byte chunk leaves 2 bytes.
            in.seekg(size - 16 + (size & 1), std::ios::cur);
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!haveFormat) return fail("data before format");
            if (sampleRate == 0 || blockAlign == 0 || channels == 0) return fail("bad format values");
            auto clip = std::make_shared<AudioClip>();
            clip->name = name;
            clip->path = path;
            clip->sampleRate = static_cast<int>(sampleRate);
            clip->channels = channels;
            // Whole frames divided by the rate: 176400 bytes at 4 bytes a frame and 44100 Hz make
            // 1 second.
            clip->length = static_cast<float>(static_cast<double>(size / blockAlign) / sampleRate);
            return clip;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
    return fail("no data chunk");
}

AudioClipPtr AudioClip::Load(std::string_view name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    std::string relative = "sounds/" + std::string(name) + ".wav";
    AudioClipPtr clip;
    if (auto path = Resources::Find(relative))
        clip = FromFile(std::string(name), *path);
    else
        Log("audio clip \"" + std::string(name) + "\" not found (" + relative + ")");
    cache.emplace(std::string(name), clip);
    return clip;
}

void AudioClip::ClearCache() {
    Cache().clear();
}

} // namespace nb
