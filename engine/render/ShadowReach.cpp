/*
 * Models each moving caster's shadow as a box in the light's view, stretched from the caster to
 * where the shadow leaves the scene, and tests other boxes against these columns.
 */
#include "engine/render/ShadowReach.h"

#include <algorithm>
#include <cmath>

namespace nb {

// The far side gets no margin, only farZ, and is never pulled nearer than the caster's own back.
void ShadowReach::AddCaster(const Bounds& caster, float farZ, float margin) {
    Bounds column{caster.min - glm::vec3(margin, margin, margin), caster.max + glm::vec3(margin, margin, 0)};
    column.max.z = std::max(column.max.z, farZ);
    columns_.push_back(column);
}

float ShadowReach::FarDepth(const Bounds& caster, const Bounds& scene, const glm::mat4& lightView) {
    const glm::vec3 along(lightView[0][2], lightView[1][2], lightView[2][2]); // the light's direction
    float deepest = -1e30f;
    for (int corner = 0; corner < 8; ++corner) {
        glm::vec3 p(corner & 1 ? caster.max.x : caster.min.x, corner & 2 ? caster.max.y : caster.min.y,
                    corner & 4 ? caster.max.z : caster.min.z);
        // Distance along the light to where the ray from this corner leaves the scene's box.
        float leave = 0;
        // An axis the light runs across is skipped. With light straight down, a corner at y = 2
        // over a scene floor at 0 leaves after (0 - 2) / -1 = 2; a corner already outside counts
        // as 0.
        bool first = true;
        for (int axis = 0; axis < 3; ++axis) {
            if (std::abs(along[axis]) < 1e-6f) continue;
            float wall = along[axis] > 0 ? scene.max[axis] : scene.min[axis];
            float t = (wall - p[axis]) / along[axis];
            leave = first ? t : std::min(leave, t);
            first = false;
        }
        deepest = std::max(deepest, (lightView * glm::vec4(p + along * std::max(leave, 0.0f), 1)).z);
    }
    return deepest;
}

// Boxes that merely touch count as reached.
bool ShadowReach::Reaches(const Bounds& b) const {
    for (const Bounds& c : columns_)
        if (b.max.x >= c.min.x && b.min.x <= c.max.x && b.max.y >= c.min.y && b.min.y <= c.max.y &&
            b.max.z >= c.min.z && b.min.z <= c.max.z)
            return true;
    return false;
}

} // namespace nb
