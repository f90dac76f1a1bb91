#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/physics/Collider.h"

namespace nb {

class Collider;
class PhysicsWorld;

// A body moved by the physics world (dynamic) or by its transform (kinematic). Its solid
// primitive colliders, on its object or on children without a body of their own, form one shape.
// The body's origin is its object's origin. Changes to the public fields apply at the next step.
class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    float mass = 1;
    float drag = 0; // fraction of the speed removed per second: v *= 1 - drag * step
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
    // Swept between steps, so that a small fast body (a falling mosquito) cannot pass through a
    // floor in one step; costs a sweep only in steps where it moves more than half its size.
    bool continuousCollision = false;

    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const; // radians per second, world axes
    void SetAngularVelocity(const glm::vec3& w);
    void SetFreezeRotation(bool frozen) { freezeRotationX = freezeRotationY = freezeRotationZ = frozen; }
    // Adds to the velocity as a force applied over the next step would.
    void AddForce(const glm::vec3& force);

    const std::vector<Collider*>& shapes() const { return children_; }

    void OnEnable() override;
    void OnDisable() override;
    void Describe(Fields& f) override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    BulletPtr<btRigidBody> body_;
    BulletPtr<btCollisionShape> compound_;
    std::vector<Collider*> children_; // compound child i is children_[i]
    glm::vec3 velocity_{0};
    glm::vec3 angularVelocity_{0};
    glm::vec3 pendingForce_{0};
    glm::mat4 syncedMatrix_{0};
    bool compoundDirty_ = true;
    bool childMoved_ = false;
    // Settings as last given to the physics engine.
    float builtMass_ = -1;
    bool builtKinematic_ = false, builtGravity_ = false;
    int builtFreeze_ = -1;
};

} // namespace nb
