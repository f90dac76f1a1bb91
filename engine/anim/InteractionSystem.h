#pragma once
#include <functional>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace nb {

enum class FullBodyEffector { LeftHand, RightHand };

// Something a hand reaches for (a switch): where the hand goes, how long the reach takes, and what
// happens at the trigger moment of the reach.
class InteractionObject final : public Component {
public:
    Ref<Transform> handTarget;   // the hand's pose at full reach; this object's own when unset
    float reachDuration = 0.6f;  // seconds, hand weight 0 -> 1
    float holdDuration = 0.3f;   // seconds at full reach
    float returnDuration = 0.6f; // seconds, 1 -> 0
    float triggerTime = 1.0f;    // share of the reach at which the callbacks run
    std::vector<std::function<void()>> onTrigger;

    void AddTriggerListener(std::function<void()> callback) { onTrigger.push_back(std::move(callback)); }
    Transform& HandTarget() { return handTarget ? *handTarget : transform(); }

    void Describe(Fields& f) override;
};

// Two-bone IK: bends upper arm and forearm so that the hand lands at `goal` (or as near as the arm
// reaches), the elbow pointing toward `bendHint`.
void SolveTwoBone(Transform& upper, Transform& lower, Transform& end, const glm::vec3& goal,
                  const glm::vec3& bendHint);

// A character's hands working interaction objects: reach, hold, return, with the trigger once.
class InteractionSystem final : public Component {
public:
    struct Arm {
        Ref<Transform> upperArm, forearm, hand;
        Ref<Transform> bendHint; // where the elbow points; behind and below the shoulder when unset
        void Describe(Fields& f) {
            f("upperArm", upperArm);
            f("forearm", forearm);
            f("hand", hand);
            f("bendHint", bendHint);
        }
    };
    Arm leftArm, rightArm;

    // False (and nothing changes) when the effector is busy and `interrupt` is false.
    bool StartInteraction(FullBodyEffector effector, InteractionObject& object, bool interrupt = true);
    void StopInteraction(FullBodyEffector effector);
    bool IsInInteraction(FullBodyEffector effector) const;
    bool IsInInteraction() const;
    float GetWeight(FullBodyEffector effector) const;
    InteractionObject* GetInteractionObject(FullBodyEffector effector) const;

    void Solve(float deltaTime);

    void OnWake() override;
    void OnDestroy() override;
    void Describe(Fields& f) override;

private:
    enum class Phase { Idle, Reach, Hold, Return };
    struct Effector {
        Ref<InteractionObject> object;
        Phase phase = Phase::Idle;
        float timer = 0;
        float weight = 0;
        bool triggered = false;
        glm::vec3 goalPosition{0};
        glm::quat goalRotation{1, 0, 0, 0};
        glm::quat rest[3], written[3];
        bool wroteLast = false;
    };
    Effector& Of(FullBodyEffector e) { return effectors_[e == FullBodyEffector::LeftHand ? 0 : 1]; }
    const Effector& Of(FullBodyEffector e) const {
        return effectors_[e == FullBodyEffector::LeftHand ? 0 : 1];
    }
    void Run(Effector& e, float deltaTime);
    void Pose(Effector& e, Arm& arm);

    Effector effectors_[2];
};

} // namespace nb

NB_ENUM_NAMES(nb::FullBodyEffector, "LeftHand", "RightHand");
