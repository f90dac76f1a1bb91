#pragma once
#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace nb {

class AudioSource;

// A spray puff: it spreads as it flies.
class Spray final : public Component {
public:
    // Growth of the local scale on each axis per 1/60 s (scaled by the frame time, so a puff is
    // the same size at any frame rate).
    float diffusionVelocity = 0.01f;

    void OnFrame() override;
    void Describe(Fields& f) override { f("diffusionVelocity", diffusionVelocity); }
};

// What a can and a bottle share: when `interval` seconds of game time have passed since `lastPuff`,
// one puff copied at the spout flies along its forward axis and is destroyed `desTime` seconds
// later; `armPuff` switches the puff's weapon on, and an `attack` above 0 sets what it takes.
// Returns the puff, or null.
struct PuffShot {
    const Prefab& sprayPre;
    Transform* spoutPos;
    AudioSource* audioSource;
    float spraySpeed, interval, desTime;
    bool armPuff;
    int attack = 0;
};
SceneObject* FirePuff(Component& owner, const PuffShot& shot, float& lastPuff);

} // namespace nb
