#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace nb {

// A sound among the resources ("sounds/<name>.wav"), with what its header says.
class AudioClip {
public:
    // None (and one log line per name) when the resources lack it or the file is no readable WAV.
    static std::shared_ptr<AudioClip> Load(std::string_view name);
    // Reads a WAV file directly; none and a log line naming the fault when it cannot.
    static std::shared_ptr<AudioClip> FromFile(const std::string& name, const std::string& path);
    // Forgets loaded clips and reported misses (after the resource folders change).
    static void ClearCache();

    std::string name;
    std::string path;
    float length = 0; // seconds
    int sampleRate = 0;
    int channels = 0;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

} // namespace nb
