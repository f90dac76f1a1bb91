/*
 * Turns a bone chain so that the head looks toward a target, smoothing both the look direction and
 * the overall weight. Solve first takes back its own earlier turn, then updates the smoothed
 * state, spreads the turn along the chain and records the result for the next call. The last entry
 * in `bones` is the head, whose direction steers all the others.
 */
#include "engine/anim/LookAtIK.h"

#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/IKMath.h"
#include "engine/core/Scene.h"

namespace nb {

void LookAtIK::AddBone(Transform& bone, float boneWeight) {
    bones.push_back({Ref<Transform>(bone), boneWeight});
}

// Registered from wake to destroy, not just while enabled, because Solve still has to ease the
// weight out afterwards.
void LookAtIK::OnWake() {
    scene().System<AnimationSystem>().Add(*this);
}
void LookAtIK::OnDestroy() {
    if (auto* system = scene().FindSystem<AnimationSystem>()) system->Remove(*this);
}

void LookAtIK::Solve(float deltaTime) {
    if (bones.empty()) return;
    if (restLocal_.size() != bones.size()) {
        restLocal_.assign(bones.size(), glm::quat(1, 0, 0, 0));
        writtenLocal_.assign(bones.size(), glm::quat(0, 0, 0, 0)); // matches no real rotation
    }
    // Bones the animation did not pose this frame still carry our last turn: take it back first.
    for (size_t i = 0; i < bones.size(); ++i) {
        Transform* bone = bones[i].transform.get();
        if (!bone) continue;
        if (bone->localRotation() == writtenLocal_[i]) bone->SetLocalRotation(restLocal_[i]);
        restLocal_[i] = bone->localRotation();
    }
    Transform* head = bones.back().transform.get();
    if (!head) return;

    // Frame-rate independent easing: whatever the step size, about 95% of a steady change is
    // covered after smoothTime seconds. With 0.2 and a step of 0.02, each call covers about 26%.
    float ease = smoothTime > 0 ? 1.0f - std::exp(-3.0f * deltaTime / smoothTime) : 1.0f;
    float goalWeight = enabled() ? glm::clamp(weight, 0.0f, 1.0f) : 0.0f;
    appliedWeight_ += (goalWeight - appliedWeight_) * ease;
    // Easing alone only approaches its goal; snapping lets the weight reach exactly 0, where the
    // bones are left unturned.
    if (std::abs(goalWeight - appliedWeight_) < 1e-4f) appliedWeight_ = goalWeight;

    glm::vec3 animatedForward = glm::normalize(head->rotation() * headForward);
    glm::vec3 aim = (target ? target->position() : targetPosition) - head->position();
    if (glm::length(aim) < 1e-6f) aim = animatedForward;
    aim = ik::ClampAngle(transform().forward(), aim, maxAngle);
    if (!hasLook_) lookDirection_ = animatedForward, hasLook_ = true;
    lookDirection_ = ik::TurnToward(lookDirection_, aim, ease);

    if (appliedWeight_ > 0) {
        glm::vec3 goal = ik::TurnToward(animatedForward, lookDirection_, appliedWeight_);
        for (const Bone& b : bones) {
            Transform* bone = b.transform.get();
            if (!bone) continue;
            // Measured again for each bone, as the ones before it have already turned the head.
            // Weights 0.5, 0.5 and 1 split a 40 degree turn into 20, 10 and 10.
            glm::vec3 now = head->rotation() * headForward;
            ik::RotateWorld(*bone, glm::slerp(glm::quat(1, 0, 0, 0), ik::RotationBetween(now, goal),
                                              glm::clamp(b.weight, 0.0f, 1.0f)));
        }
    }
    for (size_t i = 0; i < bones.size(); ++i)
        if (Transform* bone = bones[i].transform.get()) writtenLocal_[i] = bone->localRotation();
}

void LookAtIK::Describe(Fields& f) {
    f("bones", bones);
    f("target", target);
    f("targetPosition", targetPosition);
    f("weight", weight);
    f("maxAngle", maxAngle);
    f("smoothTime", smoothTime);
    f("headForward", headForward);
    f("appliedWeight", appliedWeight_);
    f("lookDirection", lookDirection_);
}

} // namespace nb
