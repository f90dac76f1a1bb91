#pragma once
#include <string>

#include "engine/core/Component.h"

namespace nb {

class AudioSource;

// The night outside under a level (air, crickets): a quiet loop on its own source while the music
// switch is on, stopped as soon as it is turned off.
class LevelAmbience final : public Component {
public:
    std::string clipName = "NightAmbience";
    float volume = 0.45f;
    Ref<AudioSource> source;

    void OnFrame() override;
    void Describe(Fields& f) override;
};

} // namespace nb
