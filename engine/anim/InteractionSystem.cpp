/*
 * Moves a character's hands to objects and back, laying that motion over the animated arms.
 * StartInteraction and StopInteraction set an effector's phase without touching bones. Solve then
 * has Run turn elapsed time into a weight and a goal, and Pose applies them through SolveTwoBone.
 * Each effector also keeps the rotations Pose found and wrote, so turns do not pile up on bones
 * that nothing else moves. Solve has to follow the frame's animation, which would otherwise
 * overwrite its result.
 */
#include "engine/anim/InteractionSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/IKMath.h"
#include "engine/core/Scene.h"

namespace nb {

void InteractionObject::Describe(Fields& f) {
    f("handTarget", handTarget);
    f("reachDuration", reachDuration);
    f("holdDuration", holdDuration);
    f("returnDuration", returnDuration);
    f("triggerTime", triggerTime);
}

void SolveTwoBone(Transform& upper, Transform& lower, Transform& end, const glm::vec3& goal,
                  const glm::vec3& bendHint) {
    glm::vec3 shoulder = upper.position(), elbow = lower.position(), hand = end.position();
    float a = glm::length(elbow - shoulder), b = glm::length(hand - elbow);
    if (a < 1e-6f || b < 1e-6f) return;
    glm::vec3 toGoal = goal - shoulder;
    if (glm::length(toGoal) < 1e-6f) return;
    glm::vec3 dir = glm::normalize(toGoal);
    // Keeps the reach just inside what the two bones can span, so they still form a triangle: with
    // bones of 0.3 and 0.25, a goal 0.8 away is treated as 0.5499 away.
    float c = std::clamp(glm::length(toGoal), std::abs(a - b) + 1e-4f, a + b - 1e-4f);

    // The elbow bends inside the plane of shoulder, goal and hint.
    auto across = [&](const glm::vec3& v) { return v - glm::dot(v, dir) * dir; };
    glm::vec3 side = across(bendHint - shoulder);
    // A hint on the line to the goal gives no sideways direction, so the current elbow is tried,
    // then two fixed axes; the line cannot run along both of those.
    if (glm::length(side) < 1e-5f) side = across(elbow - shoulder);
    if (glm::length(side) < 1e-5f) side = across(glm::vec3(0, -1, 0));
    if (glm::length(side) < 1e-5f) side = across(glm::vec3(1, 0, 0));
    side = glm::normalize(side);
    // Law of cosines: x is how far along the line to the goal the elbow sits, y how far out from
    // it. With a = b = 0.3 and c = 0.48, x is 0.24 and y is 0.18.
    float x = (a * a - b * b + c * c) / (2 * c);
    float y = std::sqrt(std::max(a * a - x * x, 0.0f));
    glm::vec3 newElbow = shoulder + dir * x + side * y;

    ik::RotateWorld(upper, ik::RotationBetween(elbow - shoulder, newElbow - shoulder));
    // Turning the upper arm carried the forearm and hand along, so their positions are read again
    // before the forearm is aimed.
    glm::vec3 e = lower.position(), h = end.position();
    ik::RotateWorld(lower, ik::RotationBetween(h - e, shoulder + dir * c - e));
}

void InteractionSystem::OnWake() {
    scene().System<AnimationSystem>().Add(*this);
}
void InteractionSystem::OnDestroy() {
    if (auto* system = scene().FindSystem<AnimationSystem>()) system->Remove(*this);
}

bool InteractionSystem::StartInteraction(FullBodyEffector effector, InteractionObject& object,
                                         bool interrupt) {
    Effector& e = Of(effector);
    if (e.phase != Phase::Idle && !interrupt) return false;
    e.object = object;
    e.phase = Phase::Reach;
    e.timer = 0;
    e.triggered = false;
    // Copied now so that Run still has a goal if the object is gone by the next Solve.
    Transform& t = object.HandTarget();
    e.goalPosition = t.position();
    e.goalRotation = t.rotation();
    return true;
}

void InteractionSystem::StopInteraction(FullBodyEffector effector) {
    Effector& e = Of(effector);
    // A hand already returning keeps its timer, so repeated calls do not prolong the return.
    // Stopping before the trigger moment means the callbacks do not run.
    if (e.phase == Phase::Reach || e.phase == Phase::Hold) e.phase = Phase::Return, e.timer = 0;
}

bool InteractionSystem::IsInInteraction(FullBodyEffector effector) const {
    return Of(effector).phase != Phase::Idle;
}
bool InteractionSystem::IsInInteraction() const {
    return effectors_[0].phase != Phase::Idle || effectors_[1].phase != Phase::Idle;
}
float InteractionSystem::GetWeight(FullBodyEffector effector) const {
    return Of(effector).weight;
}
InteractionObject* InteractionSystem::GetInteractionObject(FullBodyEffector effector) const {
    // Can be null for a busy hand too, while it returns from an object that has gone.
    return Of(effector).phase == Phase::Idle ? nullptr : Of(effector).object.get();
}

namespace {
float Ease(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    // Smoothstep: flat at both ends, so the hand starts and stops gently; 0.25 gives about 0.16
    // and 0.5 gives 0.5.
    return t * t * (3 - 2 * t);
}
float Progress(float timer, float duration) {
    // A duration of zero counts as finished at once and avoids the division.
    return duration > 0 ? std::min(timer / duration, 1.0f) : 1.0f;
}
} // namespace

void InteractionSystem::Run(Effector& e, float deltaTime) {
    if (e.phase == Phase::Idle) return;
    InteractionObject* object = e.object.get();
    if (object) {
        Transform& t = object->HandTarget();
        e.goalPosition = t.position();
        e.goalRotation = t.rotation();
    } else if (e.phase != Phase::Return) {
        // The target went away: take the hand back from where it is.
        e.phase = Phase::Return;
        e.timer = 0;
    }
    float returnDuration = object ? object->returnDuration : 0.6f;
    e.timer += deltaTime;
    bool fire = false;
    if (e.phase == Phase::Reach) {
        // The object is non-null in Reach and Hold, because losing it switched the phase to Return
        // above.
        float p = Progress(e.timer, object->reachDuration);
        e.weight = Ease(p);
        // Compared with linear progress, not the eased weight: 0.25 of a 0.6 second reach fires at
        // 0.15 seconds. The clamp lets a share above 1 still fire at the end, and testing before
        // the phase change covers a reach finished in one long step.
        if (!e.triggered && p >= std::clamp(object->triggerTime, 0.0f, 1.0f)) fire = e.triggered = true;
        if (p >= 1) e.phase = Phase::Hold, e.timer = 0;
    } else if (e.phase == Phase::Hold) {
        e.weight = 1;
        if (e.timer >= object->holdDuration) e.phase = Phase::Return, e.timer = 0;
    } else if (e.phase == Phase::Return) {
        float p = Progress(e.timer, returnDuration);
        // The minimum stops an early return from jumping up to full weight: a hand stopped at 0.5
        // stays there until the falling curve passes 0.5, halfway through the return.
        e.weight = std::min(e.weight, 1 - Ease(p));
        if (p >= 1) e.phase = Phase::Idle, e.weight = 0, e.object = nullptr;
    }
    // Comes after the phase changes, so that nothing here overwrites what a callback sets on this
    // effector.
    if (fire) {
        // Callbacks may start another interaction on this very hand; run a copy.
        auto callbacks = object->onTrigger;
        for (auto& callback : callbacks)
            if (callback) callback();
    }
}

void InteractionSystem::Pose(Effector& e, Arm& arm) {
    Transform* bones[3] = {arm.upperArm.get(), arm.forearm.get(), arm.hand.get()};
    if (!bones[0] || !bones[1] || !bones[2]) return;
    // Undo our last pose on bones the animation left alone this frame.
    for (int i = 0; i < 3; ++i) {
        // Exact equality works because `written` was read back from the bone; any other rotation
        // is taken as a new pose and becomes the rest.
        if (e.wroteLast && bones[i]->localRotation() == e.written[i]) bones[i]->SetLocalRotation(e.rest[i]);
        e.rest[i] = bones[i]->localRotation();
    }
    if (e.weight > 0) {
        glm::vec3 hand = bones[2]->position();
        glm::vec3 goal = glm::mix(hand, e.goalPosition, e.weight);
        glm::vec3 hint = arm.bendHint ? arm.bendHint->position() : bones[1]->position();
        SolveTwoBone(*bones[0], *bones[1], *bones[2], goal, hint);
        // Set after the arm is solved, since turning the arm bones also turns the hand.
        bones[2]->SetRotation(glm::slerp(bones[2]->rotation(), e.goalRotation, e.weight));
    }
    // Recorded at weight 0 as well, where it equals the rest rotation and the next undo changes
    // nothing.
    for (int i = 0; i < 3; ++i) e.written[i] = bones[i]->localRotation();
    e.wroteLast = true;
}

// Both hands advance before either arm is posed, so a callback fired by one hand can still
// redirect the other in the same frame.
void InteractionSystem::Solve(float deltaTime) {
    Run(effectors_[0], deltaTime);
    Run(effectors_[1], deltaTime);
    Pose(effectors_[0], leftArm);
    Pose(effectors_[1], rightArm);
}

void InteractionSystem::Describe(Fields& f) {
    f("leftArm", leftArm);
    f("rightArm", rightArm);
    // Indexed by the value of Phase, so the order must match that enum.
    static const char* phases[] = {"Idle", "Reach", "Hold", "Return"};
    for (int i = 0; i < 2; ++i) {
        std::string prefix = i == 0 ? "leftHand." : "rightHand.";
        Effector& e = effectors_[i];
        f.Property(
            prefix + "phase", [&e] { return std::string(phases[static_cast<int>(e.phase)]); },
            [](const std::string&) {});
        f(prefix + "weight", e.weight);
        f(prefix + "timer", e.timer);
        f(prefix + "triggered", e.triggered);
        f(prefix + "object", e.object);
    }
    f.Property(
        "inInteraction", [this] { return IsInInteraction(); }, [](bool) {});
}

} // namespace nb
