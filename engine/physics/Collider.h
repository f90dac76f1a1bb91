#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

class btCollisionShape;
class btCollisionObject;
class btTriangleIndexVertexArray;
class btRigidBody;
class btCompoundShape;

namespace nb {

// Owns Bullet objects from headers that do not see Bullet's types.
struct BulletDelete {
    void operator()(btCollisionShape* p) const;
    void operator()(btCollisionObject* p) const;
    void operator()(btTriangleIndexVertexArray* p) const;
    void operator()(btRigidBody* p) const;
};
template <class T> using BulletPtr = std::unique_ptr<T, BulletDelete>;

class Rigidbody;
class PhysicsWorld;

// One contact point of a solid contact, in world space; the normal points from the other toward us.
struct ContactPoint {
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float separation = 0;
};

// What OnCollisionEnter/Exit receive: everything about the other side of the contact.
struct Collision {
    Collider* collider = nullptr;       // the other collider
    SceneObject* object = nullptr;      // the other collider's object
    Rigidbody* rigidbody = nullptr;     // the other collider's body, if any
    std::vector<ContactPoint> contacts; // empty on exits
    glm::vec3 relativeVelocity{0};      // other's velocity minus ours at the start of contact
};

// A world-space line for the inspector's debug view.
struct DebugLine {
    glm::vec3 from{0};
    glm::vec3 to{0};
    glm::vec4 colour{1};
};

// Base of every collider. A collider belongs to the nearest Rigidbody on its object or an ancestor;
// without one it is a static collider that still follows its object wherever code or animation
// moves it (at every physics step and before ray casts).
class Collider : public Component {
public:
    ~Collider() override;

    bool isTrigger = false; // may change at run time
    // When set, this collider meets only that object's colliders: a volume that watches one thing
    // is not tested against the rest of the home at every step.
    Ref<SceneObject> meetsOnly;

    Rigidbody* attachedRigidbody() const { return body_; }
    // World-space bounds, as of the last sync.
    void WorldBounds(glm::vec3& min, glm::vec3& max) const;
    // Exact ray test in world space; a ray starting inside gives no hit.
    virtual bool RayIntersect(const glm::vec3& origin, const glm::vec3& dir, float maxDistance,
                              float& distance, glm::vec3& normal) const = 0;
    virtual bool ContainsPoint(const glm::vec3& worldPoint) const = 0;
    // Triangles of the collider's surface in world space, from its object's current transform
    // (spheres and capsules give their bounding box); used by the navigation mesh build.
    virtual void AppendWorldTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const = 0;
    virtual void AppendDebugLines(std::vector<DebugLine>& lines, const glm::vec4& colour) const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void Describe(Fields& f) override;

protected:
    // The shape's size in world units, given its object's scale.
    virtual BulletPtr<btCollisionShape> BuildShape(const glm::vec3& scale) = 0;
    // Shape inputs; a change rebuilds the shape at the next sync.
    virtual std::array<float, 8> ShapeParams() const = 0;
    virtual glm::vec3 LocalCenter() const { return glm::vec3(0); }

    // World pose of the shape centre (no scale; sizes carry the scale) and the scale it was built for.
    BulletPtr<btCollisionShape> shape_;
    glm::vec3 position_{0};
    glm::quat rotation_{1, 0, 0, 0};
    glm::vec3 scale_{1};

    glm::vec3 ToLocal(const glm::vec3& p) const { return glm::inverse(rotation_) * (p - position_); }
    glm::vec3 ToWorld(const glm::vec3& p) const { return rotation_ * p + position_; }
    // Pose the shape would have now, read from the transform.
    void CurrentPose(glm::vec3& position, glm::quat& rotation, glm::vec3& scale) const;

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    PhysicsWorld* world_ = nullptr;
    Rigidbody* body_ = nullptr;
    BulletPtr<btCollisionObject> standalone_; // when not part of a body's compound
    glm::mat4 syncedMatrix_{0};
    uint64_t syncedStamp_ = ~uint64_t{0}; // the transform's world stamp at the last sync
    std::array<float, 8> builtParams_{};
    bool builtTrigger_ = false;
    bool inCompound_ = false;
    int moverFrames_ = 0; // >0 while it has been seen moving lately: such colliders re-sync per ray
};

class BoxCollider final : public Collider {
public:
    glm::vec3 center{0};
    glm::vec3 size{1};

    bool RayIntersect(const glm::vec3& origin, const glm::vec3& dir, float maxDistance, float& distance,
                      glm::vec3& normal) const override;
    bool ContainsPoint(const glm::vec3& worldPoint) const override;
    void AppendWorldTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const override;
    void AppendDebugLines(std::vector<DebugLine>& lines, const glm::vec4& colour) const override;
    void Describe(Fields& f) override;

protected:
    BulletPtr<btCollisionShape> BuildShape(const glm::vec3& scale) override;
    std::array<float, 8> ShapeParams() const override {
        return {center.x, center.y, center.z, size.x, size.y, size.z};
    }
    glm::vec3 LocalCenter() const override { return center; }

private:
    glm::vec3 half_{0.5f}; // world-size half extents
};

class SphereCollider final : public Collider {
public:
    glm::vec3 center{0};
    float radius = 0.5f;

    bool RayIntersect(const glm::vec3& origin, const glm::vec3& dir, float maxDistance, float& distance,
                      glm::vec3& normal) const override;
    bool ContainsPoint(const glm::vec3& worldPoint) const override;
    void AppendWorldTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const override;
    void AppendDebugLines(std::vector<DebugLine>& lines, const glm::vec4& colour) const override;
    void Describe(Fields& f) override;

protected:
    BulletPtr<btCollisionShape> BuildShape(const glm::vec3& scale) override;
    std::array<float, 8> ShapeParams() const override { return {center.x, center.y, center.z, radius}; }
    glm::vec3 LocalCenter() const override { return center; }

private:
    float worldRadius_ = 0.5f;
};

enum class CapsuleAxis { X, Y, Z };
} // namespace nb
NB_ENUM_NAMES(nb::CapsuleAxis, "X", "Y", "Z");
namespace nb {

// `height` is the whole length along `direction`, end caps included.
class CapsuleCollider final : public Collider {
public:
    glm::vec3 center{0};
    float radius = 0.5f;
    float height = 2;
    CapsuleAxis direction = CapsuleAxis::Y;

    bool RayIntersect(const glm::vec3& origin, const glm::vec3& dir, float maxDistance, float& distance,
                      glm::vec3& normal) const override;
    bool ContainsPoint(const glm::vec3& worldPoint) const override;
    void AppendWorldTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const override;
    void AppendDebugLines(std::vector<DebugLine>& lines, const glm::vec4& colour) const override;
    void Describe(Fields& f) override;

protected:
    BulletPtr<btCollisionShape> BuildShape(const glm::vec3& scale) override;
    std::array<float, 8> ShapeParams() const override {
        return {center.x, center.y, center.z, radius, height, static_cast<float>(direction)};
    }
    glm::vec3 LocalCenter() const override { return center; }

private:
    glm::vec3 AxisVector() const;
    float worldRadius_ = 0.5f;
    float halfSegment_ = 0.5f; // half the distance between the cap centres, world units
};

// A static triangle mesh in its object's space. On a dynamic body it is ignored (logged once).
class MeshCollider final : public Collider {
public:
    std::vector<glm::vec3> vertices;
    std::vector<int> indices; // three per triangle

    bool RayIntersect(const glm::vec3& origin, const glm::vec3& dir, float maxDistance, float& distance,
                      glm::vec3& normal) const override;
    bool ContainsPoint(const glm::vec3&) const override { return false; }
    void AppendWorldTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const override;
    void AppendDebugLines(std::vector<DebugLine>& lines, const glm::vec4& colour) const override;
    void Describe(Fields& f) override;
    ~MeshCollider() override;

protected:
    BulletPtr<btCollisionShape> BuildShape(const glm::vec3& scale) override;
    std::array<float, 8> ShapeParams() const override {
        return {static_cast<float>(vertices.size()), static_cast<float>(indices.size())};
    }

private:
    std::vector<float> scaledVertices_;
    std::vector<int> builtIndices_;
    BulletPtr<btTriangleIndexVertexArray> meshData_;
};

} // namespace nb
