// Writes a clip as a 16-bit PCM mono WAV file.
#pragma once

#include "content/sounds/Dsp.h"

#include <string>

namespace nb::sound {

// Returns an empty string on success, otherwise what went wrong with which file.
std::string WriteWav(const std::string& path, const Buffer& buffer);

} // namespace nb::sound
