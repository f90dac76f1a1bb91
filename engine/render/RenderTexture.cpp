/*
 * Keeps one framebuffer with a colour texture and a depth renderbuffer, made only when first
 * needed. The constructor touches no GL; Bind and colorTextureId run Create while framebuffer_ is
 * 0, and the destructor deletes whichever of the three names were made.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>

#include "engine/render/GlApi.h"

#include "engine/core/Log.h"
#include "engine/render/Gl.h"

namespace nb {

// Sizes below 1 are raised, so (0, -5) becomes 1 x 1 and storage is never asked for with an empty
// side.
RenderTexture::RenderTexture(int width, int height)
    : width_(std::max(1, width)), height_(std::max(1, height)), color_(new Texture) {
    color_->width_ = width_;
    color_->height_ = height_;
    color_->owned_ = false;
}

RenderTexture::~RenderTexture() {
    // GL names die with their context, so nothing is left to delete once it is gone.
    if (!gl::contextAlive) return;
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    if (color_->id_) glDeleteTextures(1, &color_->id_);
}

unsigned RenderTexture::colorTextureId() {
    if (!framebuffer_ && gl::contextAlive) Create();
    return color_->id_;
}

bool RenderTexture::Bind() {
    if (!framebuffer_ && !Create()) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

bool RenderTexture::Create() {
    if (!gl::contextAlive) return false;
    glGenTextures(1, &color_->id_);
    glBindTexture(GL_TEXTURE_2D, color_->id_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // There is only one mip level: GL's default minifying filter expects a full chain and would
    // leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_->id_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Create ends with framebuffer 0 bound, so Bind has to bind its own again afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) Log("render: render texture framebuffer is incomplete");
    return complete;
}

} // namespace nb
