#include "engine/render/Texture.h"

#include <stdexcept>
#include <string>

#include <epoxy/gl.h>

#include "engine/render/Gl.h"

namespace nb {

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
    return t;
}

Texture::~Texture() {
    if (owned_ && id_ && gl::contextAlive) glDeleteTextures(1, &id_);
}

unsigned Texture::Id() {
    if (id_ || !owned_ || !gl::contextAlive) return id_;
    glGenTextures(1, &id_);
    glBindTexture(GL_TEXTURE_2D, id_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels_.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return id_;
}

} // namespace nb
