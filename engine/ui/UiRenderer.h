#pragma once
#include <memory>
#include <unordered_map>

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

    void Draw(const UiBatch& batch, int screenWidth, int screenHeight);

private:
    unsigned TextureFor(const UiTexture& texture);
    void UploadAtlas();

    unsigned program_ = 0, vao_ = 0, vbo_ = 0;
    int screenSizeLocation_ = -1, alphaOnlyLocation_ = -1;
    unsigned white_ = 0, atlas_ = 0;
    int atlasGeneration_ = -1;
    struct SpriteTexture {
        std::weak_ptr<const Sprite> owner;
        unsigned texture = 0;
    };
    std::unordered_map<const Sprite*, SpriteTexture> sprites_;
    int framesSinceSweep_ = 0;
};

} // namespace nb
