/*
 * Turns a buffer of float samples into a RIFF file: a 44-byte header built field by field in
 * little-endian order, then one 16-bit value per sample.
 */
#include "content/sounds/Wav.h"

#include <fstream>

namespace nb::sound {

namespace {

void PutU32(std::ofstream& out, uint32_t v) {
    char bytes[4] = {char(v & 0xff), char((v >> 8) & 0xff), char((v >> 16) & 0xff), char((v >> 24) & 0xff)};
    out.write(bytes, 4);
}

void PutU16(std::ofstream& out, uint16_t v) {
    char bytes[2] = {char(v & 0xff), char((v >> 8) & 0xff)};
    out.write(bytes, 2);
}

} // namespace

std::string WriteWav(const std::string& path, const Buffer& buffer) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot open " + path + " for writing";
    auto dataBytes = static_cast<uint32_t>(buffer.Size() * 2);
    out.write("RIFF", 4);
    // The size counts what follows this field: 4 bytes of WAVE, 24 of format chunk and 8 of data
    // header, then the samples.
    PutU32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    PutU32(out, 16);
    PutU16(out, 1); // PCM
    PutU16(out, 1); // mono
    PutU32(out, kSampleRate);
    PutU32(out, kSampleRate * 2);
    PutU16(out, 2);
    PutU16(out, 16);
    out.write("data", 4);
    PutU32(out, dataBytes);
    for (float s : buffer.samples) {
        // Clamping first keeps the result within ±32767, so the cast to int16_t cannot wrap.
        long v = std::lround(std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0);
        PutU16(out, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    // Closing flushes, so a late write failure shows in the stream state tested next.
    out.close();
    if (!out) return "failed writing " + path;
    return {};
}

} // namespace nb::sound
