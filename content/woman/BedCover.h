#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace nb {

class Animator;
class MeshRenderer;

// Her blanket: while she lies in bed, the spread draped for the way she lies (a spread goes with
// the states of hers that its model node names); while she is up, the blanket turned back.
class BedCover final : public Component {
public:
    Ref<Animator> sleeper;                        // her model's animator
    std::vector<Ref<SceneObject>> spreads;        // one per way she lies
    std::vector<std::vector<std::string>> states; // per spread: her base-layer states it covers
    Ref<SceneObject> turnedBack;
    // Her skin and lower garments: under a spread their shadows would fall on it from just below
    // (the shadow map cannot tell them apart), so the spread casts theirs while it covers her.
    std::vector<Ref<MeshRenderer>> underneath;

    // The spread for her base-layer state (the next one once a cross-fade is half done), or -1.
    int SpreadFor(const Animator& animator) const;
    void OnLateFrame() override;
    std::vector<std::string> ConfigurationWarnings() const override;
    void Describe(Fields& f) override;

private:
    bool covering_ = false;
};

// Her blanket from "models/bedcover.glb" at `bed` (the marker she lies down from), watching `woman`.
SceneObject& BuildBedCover(Scene& scene, Transform& bed, SceneObject& woman);

} // namespace nb
