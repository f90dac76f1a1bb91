#include "engine/ui/UiRenderer.h"

#include <cstddef>
#include <stdexcept>
#include <string>

#include "engine/render/GlApi.h"
#include <SDL.h>

#include "engine/render/Shaders.h"
#include "engine/ui/GlyphAtlas.h"

namespace nb {
namespace {

const char* kVertex = R"(
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
uniform vec2 screenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = uv;
    vColor = color;
    gl_Position = vec4(position / screenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D image;
uniform int alphaOnly;
out vec4 fragColor;
void main() {
    vec4 t = texture(image, vUv);
    fragColor = alphaOnly == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
)";

unsigned MakeTexture(int w, int h, GLenum format, const void* pixels) {
    unsigned t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum internal = format == GL_RED ? GL_R8 : GL_RGBA8;
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

} // namespace

const shaders::Source& UiShader() {
    static const shaders::Source s{"user interface", kVertex, kFragment};
    return s;
}

UiRenderer::UiRenderer() {
    std::string error;
    program_ = shaders::Build(UiShader(), !gl::IsDesktopGl(), &error);
    if (!program_) throw std::runtime_error(error);
    screenSizeLocation_ = glGetUniformLocation(program_, "screenSize");
    alphaOnlyLocation_ = glGetUniformLocation(program_, "alphaOnly");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, color));
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    white_ = MakeTexture(1, 1, GL_RGBA, white);
}

UiRenderer::~UiRenderer() {
    if (!SDL_GL_GetCurrentContext()) return; // the window went first: its context took everything along
    glDeleteProgram(program_);
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
    glDeleteTextures(1, &white_);
    if (atlas_) glDeleteTextures(1, &atlas_);
    for (auto& [key, s] : sprites_) glDeleteTextures(1, &s.texture);
}

void UiRenderer::UploadAtlas() {
    GlyphAtlas& atlas = GlyphAtlas::Get();
    if (!atlas.available()) return;
    int first = 0, last = 0;
    bool dirty = atlas.TakeDirtyRows(first, last);
    if (!atlas_ || atlasGeneration_ != atlas.generation()) {
        if (!atlas_)
            atlas_ = MakeTexture(GlyphAtlas::kSize, GlyphAtlas::kSize, GL_RED, atlas.pixels().data());
        glBindTexture(GL_TEXTURE_2D, atlas_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GlyphAtlas::kSize, GlyphAtlas::kSize, GL_RED,
                        GL_UNSIGNED_BYTE, atlas.pixels().data());
        atlasGeneration_ = atlas.generation();
    } else if (dirty) {
        glBindTexture(GL_TEXTURE_2D, atlas_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, GlyphAtlas::kSize, last - first, GL_RED, GL_UNSIGNED_BYTE,
                        atlas.pixels().data() + size_t(first) * GlyphAtlas::kSize);
    }
}

unsigned UiRenderer::TextureFor(const UiTexture& t) {
    if (t.glyphAtlas) return atlas_;
    if (t.glTexture) return t.glTexture;
    if (!t.sprite) return white_;
    auto it = sprites_.find(t.sprite);
    if (it != sprites_.end() && !it->second.owner.expired()) return it->second.texture;
    if (it != sprites_.end()) glDeleteTextures(1, &it->second.texture); // a new sprite at a freed address
    SpriteTexture entry;
    entry.texture = MakeTexture(t.sprite->width, t.sprite->height, GL_RGBA, t.sprite->rgba.data());
    entry.owner = t.sprite->weak_from_this();
    sprites_[t.sprite] = entry;
    return entry.texture;
}

void UiRenderer::Draw(const UiBatch& batch, int w, int h) {
    UploadAtlas();
    if (++framesSinceSweep_ > 600) {
        framesSinceSweep_ = 0;
        std::erase_if(sprites_, [](auto& kv) {
            if (!kv.second.owner.expired()) return false;
            glDeleteTextures(1, &kv.second.texture);
            return true;
        });
    }
    if (batch.vertices().empty()) return;

    GLboolean depth = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE),
              blend = glIsEnabled(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, w, h);

    glUseProgram(program_);
    glUniform2f(screenSizeLocation_, float(w), float(h));
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, batch.vertices().size() * sizeof(UiVertex), batch.vertices().data(),
                 GL_STREAM_DRAW);
    for (const UiBatch::Command& c : batch.commands()) {
        unsigned texture = TextureFor(c.texture);
        if (!texture) continue;
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(alphaOnlyLocation_, c.texture.glyphAtlas ? 1 : 0);
        glDrawArrays(GL_TRIANGLES, c.firstVertex, c.vertexCount);
    }
    glBindVertexArray(0);
    glUseProgram(0);
    if (depth) glEnable(GL_DEPTH_TEST);
    if (cull) glEnable(GL_CULL_FACE);
    if (!blend) glDisable(GL_BLEND);
}

} // namespace nb
