#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace nb {

// An 8-bit RGB or RGBA picture, first row at the top.
struct Image {
    int width = 0, height = 0, channels = 4;
    std::vector<uint8_t> pixels;
};

// Writes `image` as a PNG; false and `error` (naming the file) on failure.
bool WritePng(const std::string& path, const Image& image, std::string* error = nullptr);
// Reads a PNG written by WritePng (8-bit RGB/RGBA, not interlaced, any row filter).
bool ReadPng(const std::string& path, Image& image, std::string* error = nullptr);

} // namespace nb
