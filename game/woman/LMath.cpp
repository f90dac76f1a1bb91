#include "game/woman/LMath.h"

#include <algorithm>
#include <cmath>

namespace nb {

float LMath::GetToTargetRotateAngle(const glm::vec3& forNormal, const glm::vec3& toNormal,
                                    const glm::vec3& rotateNormal) {
    // In double, so that nearly parallel directions still give a true small angle.
    glm::dvec3 from(forNormal), to(toNormal);
    double lengths = glm::length(from) * glm::length(to);
    if (lengths <= 1e-24) return 0;
    double cosine = std::clamp(glm::dot(from, to) / lengths, -1.0, 1.0);
    float angle = static_cast<float>(glm::degrees(std::acos(cosine)));
    return glm::dot(glm::cross(from, to), glm::dvec3(rotateNormal)) < 0 ? -angle : angle;
}

} // namespace nb
