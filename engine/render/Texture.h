#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace nb {

// An RGBA8 picture. Pixels stay on the CPU until the first draw that uses it (headless runs never upload).
class Texture {
public:
    // `rgba` holds width × height × 4 bytes, first row at the bottom.
    static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<uint8_t> rgba);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // The GL texture, uploaded on first use; 0 without a GL context.
    unsigned Id();

private:
    friend class RenderTexture;
    Texture() = default;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    std::vector<std::vector<uint8_t>> smaller_; // the mipmap levels below the picture, halving each time
    unsigned id_ = 0;
    unsigned generation_ = 0; // the GL context id_ belongs to
    bool owned_ = true;       // false for a render texture's colour, which that render texture deletes
};

} // namespace nb
