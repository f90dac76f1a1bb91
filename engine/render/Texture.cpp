#include "engine/render/Texture.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/render/GlApi.h"

#include "engine/render/Gl.h"

namespace nb {

namespace {

// The next smaller level of an RGBA8 picture: each pixel the mean of the 2×2 below it (the last
// row or column repeats where a size is odd), as the GL sizes its levels: max(1, size / 2).
std::vector<uint8_t> HalfSize(const std::vector<uint8_t>& pixels, int width, int height, int& outWidth,
                              int& outHeight) {
    outWidth = std::max(1, width / 2);
    outHeight = std::max(1, height / 2);
    std::vector<uint8_t> out(size_t(outWidth) * size_t(outHeight) * 4);
    for (int y = 0; y < outHeight; ++y) {
        int y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
        for (int x = 0; x < outWidth; ++x) {
            int x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
            const uint8_t* a = &pixels[(size_t(y0) * width + x0) * 4];
            const uint8_t* b = &pixels[(size_t(y0) * width + x1) * 4];
            const uint8_t* c = &pixels[(size_t(y1) * width + x0) * 4];
            const uint8_t* d = &pixels[(size_t(y1) * width + x1) * 4];
            uint8_t* o = &out[(size_t(y) * outWidth + x) * 4];
            for (int k = 0; k < 4; ++k) o[k] = uint8_t((a[k] + b[k] + c[k] + d[k] + 2) / 4);
        }
    }
    return out;
}

} // namespace

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<uint8_t> rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4)
        throw std::invalid_argument(
            "Texture::FromPixels: " + std::to_string(width) + " x " + std::to_string(height) + " needs " +
            std::to_string(size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4) + " bytes, got " +
            std::to_string(rgba.size()));
    std::shared_ptr<Texture> t(new Texture);
    t->width_ = width;
    t->height_ = height;
    t->pixels_ = std::move(rgba);
    // The smaller levels are made here, on whatever thread reads the picture (models are read on
    // threads of their own), rather than by glGenerateMipmap at the first draw: a software GL renders
    // them through a pipeline it first has to compile, which cost the first frame tens of milliseconds.
    const std::vector<uint8_t>* above = &t->pixels_;
    for (int w = width, h = height; w > 1 || h > 1;) {
        int nextW = 0, nextH = 0;
        t->smaller_.push_back(HalfSize(*above, w, h, nextW, nextH));
        w = nextW;
        h = nextH;
        above = &t->smaller_.back();
    }
    return t;
}

Texture::~Texture() {
    if (owned_ && id_ && gl::contextAlive && generation_ == gl::contextGeneration) glDeleteTextures(1, &id_);
}

unsigned Texture::Id() {
    if (owned_ && id_ && generation_ != gl::contextGeneration) id_ = 0; // made in a context now gone
    if (id_ || !owned_ || !gl::contextAlive) return id_;
    glGenTextures(1, &id_);
    generation_ = gl::contextGeneration;
    glBindTexture(GL_TEXTURE_2D, id_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    int w = width_, h = height_;
    for (size_t i = 0; i < smaller_.size(); ++i) {
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
        glTexImage2D(GL_TEXTURE_2D, GLint(i + 1), GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     smaller_[i].data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return id_;
}

} // namespace nb
