#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace nb {

enum class ParameterType { Bool, Real };

struct AnimatorParameter {
    std::string name;
    ParameterType type = ParameterType::Real;
    float defaultValue = 0; // bools as 0 or 1
};

enum class ConditionMode { IsTrue, IsFalse, Greater, Less };

struct TransitionCondition {
    std::string parameter;
    ConditionMode mode = ConditionMode::IsTrue;
    float threshold = 0;
};

struct AnimatorTransition {
    int from = -1; // state index on the layer; -1 is "from any state"
    int to = 0;
    std::vector<TransitionCondition> conditions; // all must hold
    bool hasExitTime = false;
    float exitTime = 1;    // normalized time of the source state
    float duration = 0.1f; // seconds of crossfade; 0 switches at once
    bool canTransitionToSelf = false;

    AnimatorTransition& When(std::string parameter, bool value);
    AnimatorTransition& WhenGreater(std::string parameter, float threshold);
    AnimatorTransition& WhenLess(std::string parameter, float threshold);
    AnimatorTransition& ExitTime(float normalizedTime);
    AnimatorTransition& Duration(float seconds);
    AnimatorTransition& ToSelf(bool allowed = true);
};

struct AnimatorState {
    std::string name;
    ClipPtr clip; // may be empty: the state then lasts one second and poses nothing
    float speed = 1;
    bool loop = false;

    float length() const { return clip ? clip->length : 1.0f; }
};

struct AnimatorLayer {
    std::string name;
    float defaultWeight = 1; // the base layer is always at full weight
    int defaultState = 0;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;

    // The state loops when its clip does; change `loop` on the result to override.
    AnimatorState& AddState(std::string name, ClipPtr clip = nullptr, float speed = 1);
    AnimatorTransition& AddTransition(std::string_view from, std::string_view to);
    AnimatorTransition& AddAnyStateTransition(std::string_view to);
    AnimatorLayer& DefaultState(std::string_view name);
    int FindState(std::string_view name) const; // -1 if none
};

// The shared, read-only description of a controller; every Animator keeps its own runtime state.
class AnimatorController {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorLayer> layers;

    AnimatorController& AddBool(std::string name, bool defaultValue = false);
    AnimatorController& AddReal(std::string name, float defaultValue = 0);
    AnimatorLayer& AddLayer(std::string name, float weight = 1);
    int FindParameter(std::string_view name) const; // -1 if none

    // Every condition names a parameter of the right kind; throws naming the first fault.
    void Validate() const;
};

using ControllerPtr = std::shared_ptr<const AnimatorController>;

} // namespace nb
