/*
 * Draws a UiBatch with OpenGL, either straight to the current framebuffer or by way of a kept
 * picture of it. Draw first brings the glyph atlas texture up to date, then hashes the batch to
 * tell whether it equals the one before. A changed batch goes through DrawBatch; a still one with
 * enough overdraw goes through DrawCache, which fills its picture once with DrawBatch and then
 * shows only that. Textures for sprites are made on first use and released after their sprite is
 * gone. All of it needs a current GL context, and the drawing helpers need the state Draw sets up.
 */
#include "engine/ui/UiRenderer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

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
uniform vec4 veil; // a backdrop over this layer, laid on its colour (its alpha stays)
out vec4 fragColor;
void main() {
    vec4 t = texture(image, vUv);
    vec4 c = alphaOnly == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
    fragColor = vec4(mix(c.rgb, veil.rgb, veil.a), c.a);
}
)";

unsigned MakeTexture(int w, int h, GLenum format, const void* pixels) {
    unsigned t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    // Rows are tightly packed. With GL's default alignment of 4, a one-byte-per-texel row 5 wide
    // would be read as 8 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum internal = format == GL_RED ? GL_R8 : GL_RGBA8;
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    // There are no mipmaps, and GL's default minifying filter needs them: without this line the
    // texture would be incomplete.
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
    veilLocation_ = glGetUniformLocation(program_, "veil");

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    // The vertex array remembers the attribute layout and the buffer it reads from, so later draws
    // only bind vao_ to get both.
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
    // Plain draws sample this one white texel, so the shader's vertex colour times texture leaves
    // the vertex colour and needs no branch of its own.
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
    if (cacheTexture_) glDeleteTextures(1, &cacheTexture_);
    if (cacheFramebuffer_) glDeleteFramebuffers(1, &cacheFramebuffer_);
}

// Returns whether the atlas texture's contents were written, which Draw takes as a reason to drop
// the still picture.
bool UiRenderer::UploadAtlas() {
    GlyphAtlas& atlas = GlyphAtlas::Get();
    if (!atlas.available()) return false;
    int first = 0, last = 0;
    bool dirty = atlas.TakeDirtyRows(first, last);
    // A new generation replaces the whole texture, since the dirty rows alone would not cover
    // everything that may have moved.
    if (!atlas_ || atlasGeneration_ != atlas.generation()) {
        if (!atlas_)
            atlas_ = MakeTexture(GlyphAtlas::kSize, GlyphAtlas::kSize, GL_RED, atlas.pixels().data());
        glBindTexture(GL_TEXTURE_2D, atlas_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GlyphAtlas::kSize, GlyphAtlas::kSize, GL_RED,
                        GL_UNSIGNED_BYTE, atlas.pixels().data());
        atlasGeneration_ = atlas.generation();
        return true;
    }
    if (!dirty) return false;
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Rows run from `first` up to but not including `last`, at one byte a texel: first 10 and last
    // 14 send 4 rows, starting 10 * kSize bytes in.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, GlyphAtlas::kSize, last - first, GL_RED, GL_UNSIGNED_BYTE,
                    atlas.pixels().data() + size_t(first) * GlyphAtlas::kSize);
    return true;
}

// Can return 0 for the glyph atlas while no atlas texture exists; DrawBatch skips such a command.
// Sprite pixels are read once, at the first upload, so later changes to `rgba` do not reach the
// screen.
unsigned UiRenderer::TextureFor(const UiTexture& t) {
    if (t.glyphAtlas) return atlas_;
    if (t.glTexture) return t.glTexture;
    if (!t.sprite) return white_;
    auto it = sprites_.find(t.sprite);
    if (it != sprites_.end() && !it->second.owner.expired()) return it->second.texture;
    if (it != sprites_.end()) glDeleteTextures(1, &it->second.texture); // a new sprite at a freed address
    SpriteTexture entry;
    entry.texture = MakeTexture(t.sprite->width, t.sprite->height, GL_RGBA, t.sprite->rgba.data());
    // The map's key is a bare address and does not keep the sprite alive; this weak reference
    // tells whether the address still means the same sprite. It needs the sprite to be owned by a
    // shared_ptr, or it counts as expired from the start.
    entry.owner = t.sprite->weak_from_this();
    sprites_[t.sprite] = entry;
    return entry.texture;
}

namespace {

// FNV-1a over raw bytes.
void Mix(uint64_t& hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The multiplication wraps modulo 2^64, as the hash intends. The running value is carried on
    // from call to call, so the order of the calls counts too.
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
}

// The batch's triangles' area over the screen's: how many screens of pixels it draws.
double Layers(const UiBatch& batch, int w, int h) {
    double area = 0;
    const std::vector<UiVertex>& v = batch.vertices();
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        glm::vec2 a = v[i + 1].position - v[i].position, b = v[i + 2].position - v[i].position;
        // Only what lands on the screen: a panel parked below it draws nothing.
        glm::vec2 lo =
            glm::max(glm::min(glm::min(v[i].position, v[i + 1].position), v[i + 2].position), glm::vec2(0));
        glm::vec2 hi = glm::min(glm::max(glm::max(v[i].position, v[i + 1].position), v[i + 2].position),
                                glm::vec2(float(w), float(h)));
        // A triangle whose bounding box touches the screen counts with its full area, including
        // any part outside. One rectangle over the whole screen adds two halves, so 1.0.
        if (hi.x > lo.x && hi.y > lo.y) area += std::abs(double(a.x) * b.y - double(a.y) * b.x) * 0.5;
    }
    return area / (double(w) * h);
}

} // namespace

void UiRenderer::SetVeil(const glm::vec4& veil) {
    // `veil_` mirrors the uniform's value to save repeated calls, so the uniform must be set
    // nowhere else, and program_ must be in use here.
    if (veil == veil_) return;
    veil_ = veil;
    glUniform4f(veilLocation_, veil.r, veil.g, veil.b, veil.a);
}

// Layers drawn before a folded backdrop lie under it: they take its veil; it is not drawn itself.
void UiRenderer::DrawBatch(const UiBatch& batch, const UiBatch::Backdrop& folded) {
    glBindVertexArray(vao_);
    // Bound again although vao_ is: the array buffer binding is not part of a vertex array, and
    // glBufferData writes to whatever is bound.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, batch.vertices().size() * sizeof(UiVertex), batch.vertices().data(),
                 GL_STREAM_DRAW);
    const bool folding = folded.firstVertex >= 0;
    // With nothing folded both limits are INT_MAX, so each command is drawn whole by the first
    // branch. With a backdrop at vertex 12 the limits are 12 and 18, and a command over 6 to 30 is
    // split into 6 to 12 veiled and 18 to 30 unveiled.
    const int skipFrom = folding ? folded.firstVertex : INT_MAX, skipTo = folding ? skipFrom + 6 : INT_MAX;
    for (const UiBatch::Command& c : batch.commands()) {
        unsigned texture = TextureFor(c.texture);
        if (!texture) continue;
        // Must follow TextureFor, which may bind another texture while uploading a sprite.
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1i(alphaOnlyLocation_, c.texture.glyphAtlas ? 1 : 0);
        const int begin = c.firstVertex, end = c.firstVertex + c.vertexCount;
        if (begin < skipFrom) {
            SetVeil(folding ? folded.color : glm::vec4(0));
            glDrawArrays(GL_TRIANGLES, begin, std::min(end, skipFrom) - begin);
        }
        if (end > skipTo) {
            SetVeil(glm::vec4(0));
            const int from = std::max(begin, skipTo);
            glDrawArrays(GL_TRIANGLES, from, end - from);
        }
    }
    // DrawCache shows its picture without setting a veil, so none may be left over; the veil is
    // already in the picture's colours.
    SetVeil(glm::vec4(0));
}

namespace {

// The pixel rectangles the batch's triangles (but the folded backdrop's) cover on screen, merged
// until none overlaps another: the picture is shown over these alone.
std::vector<glm::ivec4> CoveredRects(const UiBatch& batch, int w, int h, const UiBatch::Backdrop& folded) {
    std::vector<glm::ivec4> rects;
    const std::vector<UiVertex>& v = batch.vertices();
    for (size_t i = 0; i + 2 < v.size(); i += 3) {
        if (folded.firstVertex >= 0 && int(i) >= folded.firstVertex && int(i) < folded.firstVertex + 6)
            continue;
        glm::vec2 lo = glm::min(glm::min(v[i].position, v[i + 1].position), v[i + 2].position);
        glm::vec2 hi = glm::max(glm::max(v[i].position, v[i + 1].position), v[i + 2].position);
        // Rounded outwards so partly covered pixels are kept, then clipped to the screen: 10.2 to
        // 20.6 becomes 10 to 21. x and y hold the low corner, z and w the high one, which is
        // exclusive.
        glm::ivec4 r(std::max(0, int(std::floor(lo.x))), std::max(0, int(std::floor(lo.y))),
                     std::min(w, int(std::ceil(hi.x))), std::min(h, int(std::ceil(hi.y))));
        if (r.x >= r.z || r.y >= r.w) continue;
        // A merged box can reach rectangles that the smaller one missed, so the search starts over
        // after each merge. Rectangles that only share an edge stay apart. An overlap left in
        // would blend the picture twice there and darken or thicken see-through parts.
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t k = 0; k < rects.size(); ++k) {
                const glm::ivec4& o = rects[k];
                if (o.x < r.z && r.x < o.z && o.y < r.w && r.y < o.w) {
                    r = glm::ivec4(std::min(r.x, o.x), std::min(r.y, o.y), std::max(r.z, o.z),
                                   std::max(r.w, o.w));
                    rects.erase(rects.begin() + std::ptrdiff_t(k));
                    grew = true;
                    break;
                }
            }
        }
        rects.push_back(r);
    }
    return rects;
}

} // namespace

// Draws the batch into the still picture when it is not there yet, then the picture over the screen.
void UiRenderer::DrawCache(const UiBatch& batch, int w, int h, const UiBatch::Backdrop& folded) {
    GLint screen = 0;
    // The caller may be drawing into a framebuffer other than 0, so its binding is noted here and
    // put back once the picture is filled.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &screen);
    if (!cacheValid_) {
        if (!cacheFramebuffer_ || cacheWidth_ != w || cacheHeight_ != h) {
            if (!cacheFramebuffer_) glGenFramebuffers(1, &cacheFramebuffer_);
            if (cacheTexture_) glDeleteTextures(1, &cacheTexture_);
            cacheTexture_ = MakeTexture(w, h, GL_RGBA, nullptr);
            glBindFramebuffer(GL_FRAMEBUFFER, cacheFramebuffer_);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, cacheTexture_, 0);
            cacheWidth_ = w;
            cacheHeight_ = h;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, cacheFramebuffer_);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        // Into a clear picture this blend leaves colour times coverage and the coverage: shown below
        // with (1, 1 - alpha), the same as drawing the batch on the screen.
        DrawBatch(batch, folded);
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(screen));
        cacheRects_ = CoveredRects(batch, w, h, folded);
        cacheValid_ = true;
    }
    // Comes after DrawBatch, which needs the separate blend set in Draw. The picture's colours are
    // already multiplied by coverage, so multiplying by alpha again would make soft edges too
    // dark.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const glm::vec4 white(1);
    const glm::vec2 size{float(w), float(h)};
    std::vector<UiVertex> quads;
    quads.reserve(cacheRects_.size() * 6);
    for (const glm::ivec4& r : cacheRects_) {
        const glm::vec2 lo(float(r.x), float(r.y)), hi(float(r.z), float(r.w));
        // The uv is simply the position over the size, with no flip: the picture was rendered with
        // the same bottom-left origin. A corner at x 480 on a 1920 wide screen samples at 0.25.
        const UiVertex bl{lo, lo / size, white}, br{{hi.x, lo.y}, glm::vec2(hi.x, lo.y) / size, white},
            tr{hi, hi / size, white}, tl{{lo.x, hi.y}, glm::vec2(lo.x, hi.y) / size, white};
        quads.insert(quads.end(), {bl, br, tr, bl, tr, tl});
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quads.size() * sizeof(UiVertex)), quads.data(), GL_STREAM_DRAW);
    glBindTexture(GL_TEXTURE_2D, cacheTexture_);
    glUniform1i(alphaOnlyLocation_, 0);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(quads.size()));
}

void UiRenderer::Draw(const UiBatch& batch, int w, int h, const UiBatch::Backdrop& folded) {
    // Runs before any drawing so that glyph commands find the atlas texture in place and filled.
    bool atlasChanged = UploadAtlas();
    drewFromCache_ = false;
    // Every 601st call frees textures whose sprites are gone. It stands before the return for
    // empty batches, so an empty interface still gets swept.
    if (++framesSinceSweep_ > 600) {
        framesSinceSweep_ = 0;
        std::erase_if(sprites_, [](auto& kv) {
            if (!kv.second.owner.expired()) return false;
            glDeleteTextures(1, &kv.second.texture);
            return true;
        });
    }
    if (batch.vertices().empty()) return;

    // The same triangles with the same textures as the frame before, none of them a picture that
    // changes by itself (a camera's): still.
    uint64_t signature = 1469598103934665603ull;
    bool live = atlasChanged;
    Mix(signature, &w, sizeof w);
    Mix(signature, &h, sizeof h);
    Mix(signature, &folded, sizeof folded);
    Mix(signature, batch.vertices().data(), batch.vertices().size() * sizeof(UiVertex));
    // Fields are mixed one at a time because UiTexture can hold padding bytes with no set value,
    // which could make equal batches hash differently. `glTexture` need not be mixed: a nonzero
    // one already makes the frame live.
    for (const UiBatch::Command& c : batch.commands()) {
        live = live || c.texture.glTexture != 0;
        Mix(signature, &c.texture.sprite, sizeof c.texture.sprite);
        Mix(signature, &c.texture.glyphAtlas, sizeof c.texture.glyphAtlas);
        Mix(signature, &c.firstVertex, sizeof c.firstVertex);
        Mix(signature, &c.vertexCount, sizeof c.vertexCount);
    }
    // Dropping the picture here is what keeps it from outliving the batch it was made from;
    // DrawCache itself only looks at `cacheValid_`.
    if (live || signature != lastSignature_) {
        stillFrames_ = 0;
        cacheValid_ = false;
    } else {
        ++stillFrames_;
    }
    lastSignature_ = signature;
    // The picture is filled on the second equal frame and reused from the third. Showing it costs
    // at most one screen of pixels, as its rectangles are clipped and do not overlap, so a batch
    // at or under 1.25 screens is drawn directly.
    const bool cached = cacheWhileStill && stillFrames_ >= 1 && Layers(batch, w, h) > 1.25;

    GLboolean depth = glIsEnabled(GL_DEPTH_TEST), cull = glIsEnabled(GL_CULL_FACE),
              blend = glIsEnabled(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that a target's alpha gathers coverage: 0.5 drawn into a clear
    // picture leaves 0.5, where the colour factors would leave 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, w, h);

    glUseProgram(program_);
    glUniform2f(screenSizeLocation_, float(w), float(h));
    glActiveTexture(GL_TEXTURE0);
    if (cached) {
        DrawCache(batch, w, h, folded);
        drewFromCache_ = true;
    } else {
        DrawBatch(batch, folded);
    }
    glBindVertexArray(0);
    glUseProgram(0);
    // Puts back the three switches noted above; the blend function and the viewport stay as this
    // call set them.
    if (depth) glEnable(GL_DEPTH_TEST);
    if (cull) glEnable(GL_CULL_FACE);
    if (!blend) glDisable(GL_BLEND);
}

} // namespace nb
