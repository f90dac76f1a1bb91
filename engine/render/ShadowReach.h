#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Mesh.h"

namespace nb {

// Where the moving characters' shadows can fall: behind each of them, away from the light, down to the
// edge of the scene. Surfaces outside it need not read the characters' shadow map.
class ShadowReach {
public:
    bool empty() const { return columns_.empty(); }
    // `caster` is a caster's box in the light's view (z grows away from the light); `farZ` the depth there
    // where its shadow ends (see FarDepth); `margin` widens the column by what the map's filter and
    // normal offset reach.
    void AddCaster(const Bounds& caster, float farZ, float margin);
    // Whether a box in the light's view reaches into the shadow of any caster.
    bool Reaches(const Bounds& inLight) const;
    // How deep in the light's view (`lightView`, z along the light) the shadow of a caster's box (in the
    // world) can go before it leaves the scene's box: where the column may end.
    static float FarDepth(const Bounds& casterWorld, const Bounds& sceneWorld, const glm::mat4& lightView);

private:
    std::vector<Bounds> columns_;
};

} // namespace nb
