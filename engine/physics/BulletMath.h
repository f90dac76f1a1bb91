#pragma once
// Conversions between our math and Bullet's (engine/physics internal).
#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/Collider.h"

namespace nb {

inline btVector3 ToBt(const glm::vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return glm::vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const glm::quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return glm::quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(const glm::vec3& p, const glm::quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}

template <class T, class... Args> BulletPtr<T> MakeBullet(Args&&... args) {
    return BulletPtr<T>(new T(std::forward<Args>(args)...));
}

// What a collision object's user index says its user pointer is.
enum BulletOwner : int { kOwnerCollider = 1, kOwnerBody = 2 };

} // namespace nb
