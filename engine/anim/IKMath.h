#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace nb {
class Transform;
}

namespace nb::ik {

// The shortest rotation taking direction `from` onto `to` (both need not be unit length).
glm::quat RotationBetween(const glm::vec3& from, const glm::vec3& to);
// `from` turned toward `to` by the share t of the angle between them (unit result).
glm::vec3 TurnToward(const glm::vec3& from, const glm::vec3& to, float t);
// Turns `from` toward `to` but no further than `maxDegrees` away from `from`.
glm::vec3 ClampAngle(const glm::vec3& from, const glm::vec3& to, float maxDegrees);
// Rotates a bone by a world-space rotation, keeping its position.
void RotateWorld(Transform& bone, const glm::quat& worldRotation);

} // namespace nb::ik
