#pragma once
#include "engine/core/Component.h"

namespace nb {

class MeshRenderer;

// A soft dark disc on whatever is below its object (floor, bedding, her skin), smaller and darker the
// closer it flies: where a tiny flyer is stays readable however the room is lit.
class BlobShadow final : public Component {
public:
    float radius = 0.025f;  // metres, touching the surface
    float spread = 1.2f;    // the disc grows by this much of its radius per metre of height
    float maxHeight = 1.6f; // higher up, no disc
    float opacity = 0.6f;

    void OnStart() override;
    void OnLateFrame() override;
    void OnDisable() override;
    void Describe(Fields& f) override;

    // The disc's object (made at start, beside its owner in the scene, not under it).
    SceneObject* disc() const { return disc_.get(); }

private:
    Ref<SceneObject> disc_;
    Ref<MeshRenderer> renderer_;
};

} // namespace nb
