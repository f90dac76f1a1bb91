#pragma once
#include <memory>

#include "engine/core/Component.h"

namespace nb {

class Material;
class Texture;

// The look of a spray puff: a soft round cloud on a quad that always faces the camera, turning
// slowly, swelling in over its first moments and fading out by the end of its `life`.
class PuffCloud final : public Component {
public:
    std::shared_ptr<Material> material; // the cloud's own; its alpha carries the fade
    float life = 3;                     // seconds until it is gone
    float density = 0.8f;               // alpha at its thickest

    void OnStart() override;
    void OnLateFrame() override;
    void Describe(Fields& f) override;

    // The cloud picture every puff shares: white, its alpha a few overlapping soft blobs.
    static std::shared_ptr<Texture> CloudTexture();
    // Its alpha at `age` seconds of a `life`: up over the first tenth, then down to 0.
    static float Fade(float age, float life);

private:
    float age = 0;
    float spin = 0;
};

} // namespace nb
