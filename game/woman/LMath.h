#pragma once
#include <glm/glm.hpp>

namespace nb {

class LMath {
public:
    // Unsigned angle in degrees between the two directions, negative when cross(for, to) points
    // against `rotateNormal`.
    static float GetToTargetRotateAngle(const glm::vec3& forNormal, const glm::vec3& toNormal,
                                        const glm::vec3& rotateNormal);
};

} // namespace nb
