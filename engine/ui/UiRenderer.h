#pragma once
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/ui/Sprite.h"
#include "engine/ui/UiBatch.h"

namespace nb {

namespace shaders {
struct Source;
}
// The interface's shader, built by the renderer's shader builder like the 3D ones.
const shaders::Source& UiShader();

// Draws a UiBatch with one shader over whatever is on screen (GL 3.3 core or GLES 3.0). Made on the
// first Render, with the GL context current.
class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // `folded`: a backdrop already laid over the view under it (RenderSystem::veil), left out here;
    // what lies under it is laid over by it as it is drawn.
    void Draw(const UiBatch& batch, int screenWidth, int screenHeight, const UiBatch::Backdrop& folded = {});

    // An interface that stood still for a frame and whose layers cover more than the screen (a
    // card over a backdrop) is drawn once into a picture of its own, then shown by that picture
    // alone while it stays the same: one layer's pixels in place of all of them, and only over the
    // rectangles it draws on.
    bool cacheWhileStill = true;
    bool drewFromCache() const { return drewFromCache_; }

private:
    unsigned TextureFor(const UiTexture& texture);
    bool UploadAtlas(); // true when the atlas' texture changed
    void DrawBatch(const UiBatch& batch, const UiBatch::Backdrop& folded);
    void DrawCache(const UiBatch& batch, int w, int h, const UiBatch::Backdrop& folded);
    void SetVeil(const glm::vec4& veil);

    unsigned program_ = 0, vao_ = 0, vbo_ = 0;
    int screenSizeLocation_ = -1, alphaOnlyLocation_ = -1, veilLocation_ = -1;
    glm::vec4 veil_{0};
    unsigned white_ = 0, atlas_ = 0;
    int atlasGeneration_ = -1;
    struct SpriteTexture {
        std::weak_ptr<const Sprite> owner;
        unsigned texture = 0;
    };
    std::unordered_map<const Sprite*, SpriteTexture> sprites_;
    int framesSinceSweep_ = 0;
    // The still interface's picture (premultiplied alpha) and what it shows.
    unsigned cacheFramebuffer_ = 0, cacheTexture_ = 0;
    int cacheWidth_ = 0, cacheHeight_ = 0;
    std::vector<glm::ivec4> cacheRects_; // where the picture has anything: x0, y0, x1, y1, none overlapping
    uint64_t lastSignature_ = 0;
    int stillFrames_ = 0;
    bool cacheValid_ = false, drewFromCache_ = false;
};

} // namespace nb
