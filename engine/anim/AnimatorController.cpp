/*
 * Builds the tables an animator plays from: parameters, layers, states and transitions, largely
 * through calls that return a reference for further editing. State names are resolved to indices
 * at once, so a layer's states must be added before the transitions and default that name them,
 * and must keep their order afterwards. Conditions keep parameter names as text, so parameters may
 * be declared later; Validate checks those names and belongs after the last edit.
 */
#include "engine/anim/AnimatorController.h"

#include <stdexcept>

namespace nb {

// Each call appends a condition instead of replacing one, so WhenGreater("x", 0.1f) followed by
// WhenLess("x", 0.5f) asks for a value between the two.
AnimatorTransition& AnimatorTransition::When(std::string parameter, bool value) {
    conditions.push_back({std::move(parameter), value ? ConditionMode::IsTrue : ConditionMode::IsFalse, 0});
    return *this;
}
AnimatorTransition& AnimatorTransition::WhenGreater(std::string parameter, float threshold) {
    conditions.push_back({std::move(parameter), ConditionMode::Greater, threshold});
    return *this;
}
AnimatorTransition& AnimatorTransition::WhenLess(std::string parameter, float threshold) {
    conditions.push_back({std::move(parameter), ConditionMode::Less, threshold});
    return *this;
}
AnimatorTransition& AnimatorTransition::ExitTime(float normalizedTime) {
    hasExitTime = true;
    exitTime = normalizedTime;
    return *this;
}
AnimatorTransition& AnimatorTransition::Duration(float seconds) {
    duration = seconds;
    return *this;
}
AnimatorTransition& AnimatorTransition::ToSelf(bool allowed) {
    canTransitionToSelf = allowed;
    return *this;
}

// The returned reference points into the `states` vector, so adding another state may leave it
// dangling; finish editing one state first. A duplicate name throws before anything changes.
AnimatorState& AnimatorLayer::AddState(std::string stateName, ClipPtr clip, float speed) {
    if (FindState(stateName) >= 0)
        throw std::invalid_argument("layer \"" + name + "\" already has a state \"" + stateName + "\"");
    // Read here because the next line moves `clip` away; a state without a clip starts as not
    // looping.
    bool loop = clip && clip->loop;
    states.push_back({std::move(stateName), std::move(clip), speed, loop});
    return states.back();
}

namespace {
int RequireState(const AnimatorLayer& layer, std::string_view name) {
    int index = layer.FindState(name);
    if (index < 0)
        throw std::invalid_argument("layer \"" + layer.name + "\" has no state \"" + std::string(name) +
                                    "\"");
    return index;
}
} // namespace

// Both names are resolved before the push, so an unknown one throws and leaves the layer
// unchanged.
AnimatorTransition& AnimatorLayer::AddTransition(std::string_view from, std::string_view to) {
    AnimatorTransition t;
    t.from = RequireState(*this, from);
    t.to = RequireState(*this, to);
    transitions.push_back(t);
    return transitions.back();
}
AnimatorTransition& AnimatorLayer::AddAnyStateTransition(std::string_view to) {
    AnimatorTransition t;
    t.from = -1;
    t.to = RequireState(*this, to);
    transitions.push_back(t);
    return transitions.back();
}
AnimatorLayer& AnimatorLayer::DefaultState(std::string_view stateName) {
    defaultState = RequireState(*this, stateName);
    return *this;
}
int AnimatorLayer::FindState(std::string_view stateName) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}

AnimatorController& AnimatorController::AddBool(std::string name, bool defaultValue) {
    parameters.push_back({std::move(name), ParameterType::Bool, defaultValue ? 1.0f : 0.0f});
    return *this;
}
AnimatorController& AnimatorController::AddReal(std::string name, float defaultValue) {
    parameters.push_back({std::move(name), ParameterType::Real, defaultValue});
    return *this;
}
AnimatorLayer& AnimatorController::AddLayer(std::string name, float weight) {
    // Default state 0 means the first state added is the default unless DefaultState picks
    // another.
    layers.push_back({std::move(name), weight, 0, {}, {}});
    return layers.back();
}
// The first match wins, so a later parameter of the same name is not found.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

void AnimatorController::Validate() const {
    for (const auto& layer : layers) {
        // A layer without states passes, since it has no default to check.
        if (!layer.states.empty() &&
            (layer.defaultState < 0 || layer.defaultState >= static_cast<int>(layer.states.size())))
            throw std::invalid_argument("layer \"" + layer.name + "\" has no default state");
        for (const auto& t : layer.transitions)
            for (const auto& c : t.conditions) {
                int p = FindParameter(c.parameter);
                if (p < 0)
                    throw std::invalid_argument("layer \"" + layer.name + "\": a transition to \"" +
                                                layer.states[t.to].name + "\" tests unknown parameter \"" +
                                                c.parameter + "\"");
                bool wantsBool = c.mode == ConditionMode::IsTrue || c.mode == ConditionMode::IsFalse;
                // Differs when the kinds disagree: Greater on a Bool compares false with true and
                // throws, as does IsTrue on a Real.
                if (wantsBool != (parameters[p].type == ParameterType::Bool))
                    throw std::invalid_argument("layer \"" + layer.name + "\": parameter \"" + c.parameter +
                                                "\" is tested as the wrong kind");
            }
    }
}

} // namespace nb
