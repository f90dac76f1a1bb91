/*
 * Gives a body's velocities one interface whether or not Bullet currently holds a body for it: the
 * getters prefer the live body and fall back to the stored copies, while the setters write both.
 * Forces are only summed here, for the physics world to take up. Enabling registers the component
 * with its scene's PhysicsWorld and disabling removes it.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/Scene.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace nb {

Rigidbody::~Rigidbody() = default;

glm::vec3 Rigidbody::velocity() const {
    return body_ ? ToGlm(body_->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
    velocity_ = v;
    if (body_) {
        // Bullet puts resting bodies to sleep and a new velocity alone does not wake them, hence
        // the activate call.
        body_->setLinearVelocity(ToBt(v));
        body_->activate(true);
    }
}

glm::vec3 Rigidbody::angularVelocity() const {
    return body_ ? ToGlm(body_->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    angularVelocity_ = w;
    if (body_) {
        body_->setAngularVelocity(ToBt(w));
        body_->activate(true);
    }
}

void Rigidbody::AddForce(const glm::vec3& force) {
    // Calls add up: two of {1, 0, 0} leave {2, 0, 0} pending.
    pendingForce_ += force;
}

void Rigidbody::OnEnable() {
    scene().System<PhysicsWorld>().AddBody(*this);
}

void Rigidbody::OnDisable() {
    // A null world_ means there is no registration to undo.
    if (world_) world_->RemoveBody(*this);
}

void Rigidbody::Describe(Fields& f) {
    f.Property(
        "velocity", [this] { return velocity(); }, [this](const glm::vec3& v) { SetVelocity(v); });
    f.Property(
        "angularVelocity", [this] { return angularVelocity(); },
        [this](const glm::vec3& w) { SetAngularVelocity(w); });
    f("mass", mass);
    f("drag", drag);
    f("angularDrag", angularDrag);
    f("useGravity", useGravity);
    f("isKinematic", isKinematic);
    f("freezePositionX", freezePositionX);
    f("freezePositionY", freezePositionY);
    f("freezePositionZ", freezePositionZ);
    f("freezeRotationX", freezeRotationX);
    f("freezeRotationY", freezeRotationY);
    f("freezeRotationZ", freezeRotationZ);
    f("continuousCollision", continuousCollision);
}

} // namespace nb
