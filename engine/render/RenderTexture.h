#pragma once
#include <memory>

#include "engine/render/Texture.h"

namespace nb {

// An off-screen picture a camera draws into (Camera::targetTexture). Its colour can be shown by a
// material (`texture()`) or by the user interface (`colorTextureId()`); rows start at the bottom.
class RenderTexture {
public:
    RenderTexture(int width, int height);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    // The colour as a texture for materials.
    const std::shared_ptr<Texture>& texture() const { return color_; }
    // The GL id of the colour texture, made on first call with a GL context; 0 headless.
    unsigned colorTextureId();

    // ---- renderer internals ----
    // Binds the framebuffer for drawing (making it on first use).
    bool Bind();

private:
    bool Create();
    int width_, height_;
    std::shared_ptr<Texture> color_;
    unsigned framebuffer_ = 0, depth_ = 0;
};

} // namespace nb
