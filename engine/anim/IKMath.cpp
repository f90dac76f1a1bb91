/*
 * Direction and rotation helpers built on one another: RotationBetween finds the arc between two
 * directions, TurnToward takes a share of it, and ClampAngle converts a limit in degrees into such
 * a share.
 */
#include "engine/anim/IKMath.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"

namespace nb::ik {

glm::quat RotationBetween(const glm::vec3& from, const glm::vec3& to) {
    float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-8f || lt < 1e-8f) return glm::quat(1, 0, 0, 0);
    glm::vec3 a = from / lf, b = to / lt;
    float d = glm::dot(a, b);
    if (d > 0.999999f) return glm::quat(1, 0, 0, 0);
    if (d < -0.999999f) {
        // Half a turn about any axis across `a`.
        glm::vec3 axis = glm::cross(glm::vec3(1, 0, 0), a);
        // The first cross product vanishes when `a` lies along x, so y takes over.
        if (glm::length(axis) < 1e-4f) axis = glm::cross(glm::vec3(0, 1, 0), a);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    glm::vec3 axis = glm::cross(a, b);
    // Normalizing halves the angle without trigonometry: at 90 degrees d is 0 and w becomes 1 /
    // sqrt(2), the cosine of 45.
    glm::quat q(1 + d, axis.x, axis.y, axis.z);
    return glm::normalize(q);
}

glm::vec3 TurnToward(const glm::vec3& from, const glm::vec3& to, float t) {
    glm::quat q = glm::slerp(glm::quat(1, 0, 0, 0), RotationBetween(from, to), std::clamp(t, 0.0f, 1.0f));
    return glm::normalize(q * glm::normalize(from));
}

glm::vec3 ClampAngle(const glm::vec3& from, const glm::vec3& to, float maxDegrees) {
    glm::vec3 a = glm::normalize(from), b = glm::normalize(to);
    // Rounding can push the dot product just past 1, where acos gives NaN.
    float angle = glm::degrees(std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f)));
    if (angle <= maxDegrees || angle < 1e-4f) return b;
    // Directions 90 degrees apart with a limit of 30 give a share of 1/3.
    return TurnToward(a, b, maxDegrees / angle);
}

void RotateWorld(Transform& bone, const glm::quat& worldRotation) {
    bone.SetRotation(glm::normalize(worldRotation * bone.rotation()));
}

} // namespace nb::ik
