#pragma once
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace nb {

// Turns a chain of bones (spine to head) so that the head faces a target, within an angle of the
// body's forward axis, easing in and out over time. Runs after the animators each frame; while
// disabled it eases its weight out instead of snapping back.
class LookAtIK final : public Component {
public:
    struct Bone {
        Ref<Transform> transform;
        float weight = 1; // share of the remaining turn this bone takes; the last (head) usually 1
        void Describe(Fields& f) {
            f("transform", transform);
            f("weight", weight);
        }
    };

    std::vector<Bone> bones;        // from the root of the chain to the head
    Ref<Transform> target;          // followed when set
    glm::vec3 targetPosition{0};    // otherwise this world point
    float weight = 1;               // 0..1
    float maxAngle = 70;            // degrees between the body's forward axis and the look
    float smoothTime = 0.2f;        // seconds to cover most of a change
    glm::vec3 headForward{0, 0, 1}; // the head bone's looking axis in its own space

    void AddBone(Transform& bone, float boneWeight);
    // The weight actually applied this frame, after easing.
    float appliedWeight() const { return appliedWeight_; }

    void Solve(float deltaTime);

    void OnWake() override;
    void OnDestroy() override;
    void Describe(Fields& f) override;

private:
    std::vector<glm::quat> restLocal_, writtenLocal_;
    glm::vec3 lookDirection_{0, 0, 1};
    float appliedWeight_ = 0;
    bool hasLook_ = false;
};

} // namespace nb
