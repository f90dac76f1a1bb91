/*
 * Plays a controller's states on layers and writes the blended result to transforms, component
 * fields and parameters. Each frame Advance moves the playheads, starts or ends crossfades and
 * fires clip events; Apply then samples the clips, mixes them within each layer, lays the layers
 * over one another and writes the result. The first Apply after a controller is set binds curves
 * to channels, so later frames need no search by name for bones. Mixes are not cleared between
 * frames: a value counts only if its stamp equals the current one.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace nb {

namespace {
glm::quat AsQuat(const glm::vec4& v) {
    return glm::quat(v.w, v.x, v.y, v.z);
}
glm::vec4 AsVec4(const glm::quat& q) {
    return glm::vec4(q.x, q.y, q.z, q.w);
}
// Rotations go through the slerp and come out at unit length; everything else is mixed per
// component. A t of 0 gives from, 1 gives to.
glm::vec4 Blend(CurveTarget target, const glm::vec4& from, const glm::vec4& to, float t) {
    if (target == CurveTarget::Rotation) return AsVec4(FastSlerp(AsQuat(from), AsQuat(to), t));
    return glm::mix(from, to, t);
}
// How far a layer's crossfade has got: the weight of its next state.
float TransitionBlend(bool inTransition, float elapsed, float duration) {
    if (!inTransition) return 0;
    // A crossfade without duration counts as complete, which also avoids a division by zero. 0.1 s
    // into a 0.4 s fade gives 0.25.
    return duration > 0 ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
}
// A number fills x and an array fills up to four components. Whatever is missing or not a number
// stays 0.
glm::vec4 FromJson(const Json& j) {
    glm::vec4 v(0);
    if (j.is_number()) v.x = j.get<float>();
    if (j.is_array())
        for (size_t i = 0; i < j.size() && i < 4; ++i)
            if (j[i].is_number()) v[static_cast<int>(i)] = j[i].get<float>();
    return v;
}
} // namespace

Animator::Animator(ControllerPtr controller) {
    SetController(std::move(controller));
}

void Animator::SetController(ControllerPtr controller) {
    // Validated before anything is replaced, so if this throws, the old controller and its runtime
    // state are untouched. A null controller is accepted and leaves the animator without layers.
    if (controller) controller->Validate();
    controller_ = std::move(controller);
    ResetRuntime();
}

// Rebuilds everything derived from the controller and returns parameters to their defaults.
// Clearing bound_ makes the next Apply bind the curves again.
void Animator::ResetRuntime() {
    layers_.clear();
    values_.clear();
    velocities_.clear();
    conditionParameters_.clear();
    channels_.clear();
    bones_.clear();
    curveBindings_.clear();
    bound_ = false;
    if (!controller_) return;
    // One float per parameter, in the controller's order, so a parameter index works on values_
    // and velocities_ too. Bools are held as 0 or 1.
    for (const auto& p : controller_->parameters) values_.push_back(p.defaultValue);
    velocities_.assign(values_.size(), 0.0f);
    for (const auto& layer : controller_->layers) {
        LayerRuntime runtime;
        runtime.weight = layer.defaultWeight;
        // A layer without states gets -1, for which StateOf returns null; stepping, sampling and
        // event collection then skip it.
        runtime.current.state = layer.states.empty() ? -1 : layer.defaultState;
        layers_.push_back(runtime);
        auto& transitions = conditionParameters_.emplace_back();
        for (const auto& t : layer.transitions) {
            auto& conditions = transitions.emplace_back();
            // Names are resolved once, to be read as
            // conditionParameters_[layer][transition][condition]. TransitionReady uses these
            // indices on values_ without a range check, so each condition has to name a parameter
            // of the controller.
            for (const auto& c : t.conditions) conditions.push_back(controller_->FindParameter(c.parameter));
        }
    }
}

void Animator::OnWake() {
    scene().System<AnimationSystem>();
}
void Animator::OnEnable() {
    scene().System<AnimationSystem>().Add(*this);
}
void Animator::OnDisable() {
    // The system may be absent, and then there is no list to leave.
    if (auto* system = scene().FindSystem<AnimationSystem>()) system->Remove(*this);
}

bool Animator::HasState(std::string_view name) const {
    if (!controller_) return false;
    for (const AnimatorLayer& layer : controller_->layers)
        if (layer.FindState(name) >= 0) return true;
    return false;
}

bool Animator::HasParameter(std::string_view name) const {
    return controller_ && controller_->FindParameter(name) >= 0;
}

void ExpectAnimator(std::vector<std::string>& warnings, const Animator* animator, const std::string& what,
                    std::initializer_list<std::string_view> states,
                    std::initializer_list<std::string_view> parameters) {
    // One warning covers a missing animator; its states and parameters are not reported one by
    // one.
    if (!animator) {
        warnings.push_back(what + " is not set");
        return;
    }
    for (std::string_view state : states)
        if (!animator->HasState(state))
            warnings.push_back(what + " has no state \"" + std::string(state) + "\"");
    for (std::string_view parameter : parameters)
        if (!animator->HasParameter(parameter))
            warnings.push_back(what + " has no parameter \"" + std::string(parameter) + "\"");
}

// ---- operations -------------------------------------------------------------------------------

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (!controller_) return WarnOnce("no controller to play \"" + std::string(stateName) + "\"");
    int stateIndex = -1;
    // A negative layer means the first layer that has the state, and layer is set to the one
    // found. A layer past the end matches neither branch, so it ends in the warning below.
    if (layer < 0) {
        for (int l = 0; l < layerCount() && stateIndex < 0; ++l)
            if ((stateIndex = controller_->layers[l].FindState(stateName)) >= 0) layer = l;
    } else if (layer < layerCount()) {
        stateIndex = controller_->layers[layer].FindState(stateName);
    }
    if (stateIndex < 0)
        return WarnOnce("no state \"" + std::string(stateName) + "\" on layer " + std::to_string(layer));
    // Playing a state leaves playback mode, so Advance and Apply take effect again.
    playback_ = false;
    LayerRuntime& L = layers_[layer];
    // kKeepTime asks for the state without restarting it. If it is already playing alone, nothing
    // changes; if it is being faded in, the fade ends at once and its time is kept. Otherwise it
    // starts from 0, even when it is the state being faded out.
    if (normalizedTime == kKeepTime) {
        if (L.current.state == stateIndex && !L.inTransition) return;
        if (L.inTransition && L.next.state == stateIndex) {
            L.current = L.next;
            L.inTransition = false;
            return;
        }
        normalizedTime = 0;
    }
    // Equal time and previous mean that no range has been stepped yet. The fresh flag lets the
    // first step include its own starting point, so an event at 0 fires when a state is played
    // from 0.
    L.current = Playhead{stateIndex, normalizedTime, normalizedTime, true};
    L.inTransition = false;
}

// Gives -1 after a warning both for an unknown name and for a parameter of the other type, so
// callers only test the sign.
int Animator::ParameterIndex(std::string_view name, ParameterType type) const {
    int index = controller_ ? controller_->FindParameter(name) : -1;
    if (index < 0) {
        WarnOnce("no parameter \"" + std::string(name) + "\"");
        return -1;
    }
    if (controller_->parameters[index].type != type) {
        WarnOnce("parameter \"" + std::string(name) + "\" is not a " +
                 (type == ParameterType::Bool ? "bool" : "real"));
        return -1;
    }
    return index;
}

bool Animator::GetBool(std::string_view name) const {
    int i = ParameterIndex(name, ParameterType::Bool);
    return i >= 0 && values_[i] != 0;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = ParameterIndex(name, ParameterType::Bool); i >= 0) values_[i] = value ? 1.0f : 0.0f;
}
float Animator::GetFloat(std::string_view name) const {
    int i = ParameterIndex(name, ParameterType::Real);
    return i >= 0 ? values_[i] : 0.0f;
}
void Animator::SetFloat(std::string_view name, float value) {
    if (int i = ParameterIndex(name, ParameterType::Real); i >= 0) {
        values_[i] = value;
        // Drops any speed left from damping, so a later damped call starts from rest.
        velocities_[i] = 0;
    }
}
void Animator::SetFloat(std::string_view name, float target, float dampTime, float deltaTime) {
    int i = ParameterIndex(name, ParameterType::Real);
    if (i < 0) return;
    // Without damping the value jumps to the target. With damping but no time passed, as in a
    // paused frame, value and velocity stay as they are.
    if (dampTime <= 0 || deltaTime <= 0) {
        if (dampTime <= 0) values_[i] = target, velocities_[i] = 0;
        return;
    }
    // Critically damped spring, integrated exactly enough for any frame time (a Padé form of exp).
    float omega = 2.0f / dampTime;
    float x = omega * deltaTime;
    // Going from 0 at rest to 1 with a dampTime of 0.1 and a deltaTime of 0.05: omega is 20, x is
    // 1 and decay about 0.368. Change and temp are both -1, so the new value is 1 - 2 * 0.368,
    // about 0.26, and the velocity about 7.4.
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = values_[i] - target;
    float temp = (velocities_[i] + omega * change) * deltaTime;
    velocities_[i] = (velocities_[i] - omega * temp) * decay;
    values_[i] = target + (change + temp) * decay;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (layer < 0 || layer >= layerCount()) return WarnOnce("no layer " + std::to_string(layer));
    layers_[layer].weight = std::clamp(weight, 0.0f, 1.0f);
}
float Animator::GetLayerWeight(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0;
    // The base layer counts as full weight whatever was stored for it, as there is no pose beneath
    // it to blend with.
    return layer == 0 ? 1.0f : layers_[layer].weight;
}

const AnimatorState* Animator::StateOf(int layer, const Playhead& p) const {
    if (!controller_ || p.state < 0) return nullptr;
    return &controller_->layers[layer].states[p.state];
}

AnimatorStateInfo Animator::InfoOf(int layer, const Playhead& p) const {
    AnimatorStateInfo info;
    const AnimatorState* s = StateOf(layer, p);
    if (!s) return info;
    info.name = s->name;
    // Whole loops are included: 2.25 is a quarter into the third loop. A state that does not loop
    // also counts on past 1, except in playback, where the figure is capped at 1.
    info.normalizedTime = static_cast<float>(p.time);
    if (playback_) info.normalizedTime = std::min(info.normalizedTime, 1.0f);
    info.length = s->length();
    info.speed = s->speed;
    info.loop = s->loop;
    return info;
}

AnimatorStateInfo Animator::GetCurrentStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount()) return {};
    return InfoOf(layer, layers_[layer].current);
}
AnimatorStateInfo Animator::GetNextStateInfo(int layer) const {
    if (layer < 0 || layer >= layerCount() || !layers_[layer].inTransition) return {};
    return InfoOf(layer, layers_[layer].next);
}
bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[layer].inTransition;
}

void Animator::AddEventListener(std::function<void(const AnimationEvent&)> listener) {
    listeners_.push_back(std::move(listener));
}

// ---- advancing --------------------------------------------------------------------------------

void Animator::Step(int layer, Playhead& p, float deltaTime) {
    const AnimatorState* s = StateOf(layer, p);
    if (!s) return;
    // Keeps the start of the step, because exit times and events are tested against the range from
    // previous to time.
    p.previous = p.time;
    // Time is counted in state lengths: 0.1 s at animator speed 1 and state speed 2, over a length
    // of 0.5 s, adds 0.4. A negative speed runs it backwards.
    p.time += static_cast<double>(deltaTime) * speed * s->speed / s->length();
}

bool Animator::TransitionReady(int layer, const AnimatorTransition& t, int transitionIndex) const {
    const LayerRuntime& L = layers_[layer];
    // A negative from matches whatever state is current. Such a transition would keep restarting
    // its own target while its conditions hold, so that needs canTransitionToSelf.
    if (t.from >= 0 && t.from != L.current.state) return false;
    if (t.from < 0 && t.to == L.current.state && !t.canTransitionToSelf) return false;
    const auto& params = conditionParameters_[layer][transitionIndex];
    for (size_t c = 0; c < t.conditions.size(); ++c) {
        float v = values_[params[c]];
        switch (t.conditions[c].mode) {
        case ConditionMode::IsTrue:
            if (v == 0) return false;
            break;
        case ConditionMode::IsFalse:
            if (v != 0) return false;
            break;
        // Greater and Less are both strict: a value equal to the threshold passes neither.
        case ConditionMode::Greater:
            if (!(v > t.conditions[c].threshold)) return false;
            break;
        case ConditionMode::Less:
            if (!(v < t.conditions[c].threshold)) return false;
            break;
        }
    }
    // There are two kinds of exit time. Below 1 on a looping state, it is a point in each loop
    // that must be crossed in this very step. Otherwise it is compared with the total time and
    // stays satisfied from then on, so 2.5 on a looping state waits for two and a half loops.
    if (t.hasExitTime) {
        const AnimatorState* s = StateOf(layer, L.current);
        double now = L.current.time, before = L.current.previous;
        if (s && s->loop && t.exitTime < 1) {
            // Once per loop: the exit point (at some whole loop k) was crossed during this step.
            double lo = before - t.exitTime;
            // The first whole loop whose exit point lies after the start of the step, or at it if
            // the playhead is fresh. With an exit time of 0.75, a step from 1.7 to 1.8 gives first
            // = 1 and an upper end of 1, so it is ready; the next step, to 1.9, gives 2 against 1
            // and is not.
            double first = L.current.fresh ? std::ceil(lo) : std::floor(lo) + 1;
            if (!(now > before && first <= std::floor(now - t.exitTime))) return false;
        } else if (now < t.exitTime) {
            return false;
        }
    }
    return true;
}

void Animator::CollectEvents(int layer, const Playhead& p) {
    const AnimatorState* s = StateOf(layer, p);
    // A step of no length passes no event.
    if (!s || !s->clip || s->clip->events.empty() || p.time == p.previous) return;
    double length = s->length();
    for (const AnimationEvent& e : s->clip->events) {
        double at = e.time / length;
        double lo = p.previous - at, hi = p.time - at; // event passes at whole k in the stepped range
        long first, last;
        if (hi > lo) {
            // The start of the range is left out unless fresh, since the step before already
            // included it; each pass therefore fires once. An event at 0.5 and a step from 1.4 to
            // 2.6 give first = 1 and last = 2, so it fires twice.
            first = static_cast<long>(p.fresh ? std::ceil(lo) : std::floor(lo) + 1);
            last = static_cast<long>(std::floor(hi));
        } else {
            // Running backwards mirrors this: the end of the step is included and the start is
            // not. An event at 0.5 and a step from 1.6 to 1.4 give first = last = 1, one firing.
            first = static_cast<long>(std::ceil(hi));
            last = static_cast<long>(p.fresh ? std::floor(lo) : std::ceil(lo) - 1);
        }
        // Time runs on past 1 in a state that does not loop, so only pass 0 may count; later ones
        // would repeat its events.
        if (!s->loop) first = std::max(first, 0L), last = std::min(last, 0L);
        // At most 64 firings per event and step, which bounds the work when a long step meets a
        // very short clip.
        for (long k = first, n = 0; k <= last && n < 64; ++k, ++n) pendingEvents_.push_back({&e});
    }
}

void Animator::Advance(float deltaTime) {
    if (!controller_ || playback_) return;
    for (int l = 0; l < layerCount(); ++l) {
        LayerRuntime& L = layers_[l];
        // Stepped before the transitions are tested, so that an exit time sees the range covered
        // in this frame.
        Step(l, L.current, deltaTime);
        if (L.inTransition) {
            Step(l, L.next, deltaTime);
            // The magnitude of the speed is used, so a fade also progresses in reverse play and
            // stands still at speed 0. The speeds of the two states do not affect it.
            L.elapsed += deltaTime * std::abs(speed);
        } else {
            const auto& transitions = controller_->layers[l].transitions;
            // The first ready transition in the controller's order wins. None is tested while a
            // fade is running, so a fade is not interrupted from here.
            for (size_t t = 0; t < transitions.size(); ++t) {
                if (!TransitionReady(l, transitions[t], static_cast<int>(t))) continue;
                // The new state starts at 0 and takes its first step in the next Advance. Until
                // then its time equals previous, so the event check below passes it over and it
                // stays fresh.
                L.next = Playhead{transitions[t].to, 0, 0, true};
                L.elapsed = 0;
                L.duration = transitions[t].duration;
                L.inTransition = true;
                break;
            }
        }
        CollectEvents(l, L.current);
        L.current.fresh = false;
        if (L.inTransition && L.next.time != L.next.previous) {
            CollectEvents(l, L.next);
            L.next.fresh = false;
        }
        // A transition with a duration of 0 ends in the same Advance that began it, as 0 >= 0.
        if (L.inTransition && L.elapsed >= L.duration) {
            L.current = L.next;
            L.inTransition = false;
        }
    }
    if (pendingEvents_.empty()) return;
    // Events fire once all layers have moved, so a callback sees a consistent state. The list is
    // moved out first, so whatever a callback adds to pendingEvents_ does not disturb this loop.
    auto events = std::move(pendingEvents_);
    pendingEvents_.clear();
    for (const PendingEvent& p : events) {
        // The event's own callback runs before the listeners, which follow in the order they were
        // added.
        if (p.event->callback) p.event->callback(*this);
        for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i](*p.event);
    }
}

// ---- applying ---------------------------------------------------------------------------------

int Animator::BindCurve(const AnimationCurve& curve, std::vector<std::string>& keys) {
    // Curves of any state or layer with the same target, path and field share one channel; that is
    // what lets them blend with each other. The channel's size comes from the first such curve.
    std::string key = std::to_string(static_cast<int>(curve.target)) + "|" + curve.path + "|" + curve.field;
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key) return static_cast<int>(i);
    Channel c;
    c.target = curve.target;
    c.size = curve.size;
    bool ok = true;
    if (curve.target == CurveTarget::Parameter) {
        c.parameter = controller_->FindParameter(curve.field);
        ok = c.parameter >= 0 && controller_->parameters[c.parameter].type == ParameterType::Real;
        if (!ok) WarnOnce("a clip drives \"" + curve.field + "\", which is no real parameter");
    } else {
        Transform* t = curve.path.empty() ? &transform() : transform().Find(curve.path);
        if (!t) {
            WarnOnce("a clip animates \"" + curve.path + "\", which is not below it");
            ok = false;
        } else if (curve.target == CurveTarget::Field) {
            // The part before the first dot names the component type, the rest its field. Without
            // a dot the field name is empty.
            size_t dot = curve.field.find('.');
            std::string type = curve.field.substr(0, dot);
            std::string name = dot == std::string::npos ? "" : curve.field.substr(dot + 1);
            Component* target = nullptr;
            // The loop does not stop at a match, so with several components of this type the last
            // one is driven.
            for (const auto& comp : t->object().components())
                if (comp->TypeName() == type) target = comp.get();
            // A trial Describe shows whether the field exists and is a value, so a bad name is
            // reported at binding.
            FieldAccess access(name);
            if (target) target->Describe(access);
            ok = target && access.found() && !access.isMethod();
            if (!ok) WarnOnce("a clip animates \"" + curve.path + "\" " + curve.field + ", which it lacks");
            c.component = target;
            c.field = name;
        } else {
            auto bone = std::find_if(bones_.begin(), bones_.end(),
                                     [t](const Bone& b) { return b.transform.get() == t; });
            // If the bone is new, this index equals the current size, which is where the push_back
            // below puts it.
            c.bone = static_cast<int>(bone - bones_.begin());
            if (bone == bones_.end()) bones_.push_back(Bone{.transform = t});
        }
    }
    // The caller stores -1 in the curve's place, so bindings stay parallel to the clip's curves
    // and sampling skips this one.
    if (!ok) return -1;
    if (c.bone >= 0) {
        Bone& b = bones_[c.bone];
        // The bone remembers which channel drives each part of its pose, so WriteBone can gather
        // all three.
        int& slot = c.target == CurveTarget::Position   ? b.position
                    : c.target == CurveTarget::Rotation ? b.rotation
                                                        : b.scale;
        slot = static_cast<int>(channels_.size());
    }
    // keys, mixes_ and channels_ grow together here: one channel index is good for all of them.
    keys.push_back(std::move(key));
    mixes_.push_back(Mix{.rotation = c.target == CurveTarget::Rotation});
    channels_.push_back(std::move(c));
    return static_cast<int>(channels_.size()) - 1;
}

void Animator::Bind() {
    bound_ = true;
    channels_.clear();
    mixes_.clear();
    bones_.clear();
    curveBindings_.clear();
    std::vector<std::string> keys;
    for (const auto& layer : controller_->layers) {
        // Indexed as [layer][state][curve]. A state without a clip still gets an empty entry, to
        // keep state indices aligned with the controller's.
        auto& states = curveBindings_.emplace_back();
        for (const auto& state : layer.states) {
            auto& curves = states.emplace_back();
            if (state.clip)
                for (const auto& curve : state.clip->curves) curves.push_back({BindCurve(curve, keys)});
        }
    }
}

glm::vec4 Animator::Read(const Channel& c, const glm::vec4& fallback) const {
    const Transform* t = c.bone >= 0 ? bones_[c.bone].transform.get() : nullptr;
    // The transform may have gone since binding. The caller passes the new value as the fallback,
    // so blending then simply yields that value.
    if (c.bone >= 0 && !t) return fallback;
    if (c.target == CurveTarget::Field && !c.component) return fallback;
    switch (c.target) {
    case CurveTarget::Position:
        return glm::vec4(t->localPosition(), 0);
    case CurveTarget::Rotation:
        return AsVec4(t->localRotation());
    case CurveTarget::Scale:
        return glm::vec4(t->localScale(), 0);
    case CurveTarget::Parameter:
        return glm::vec4(values_[c.parameter], 0, 0, 0);
    case CurveTarget::Field: {
        FieldAccess access(c.field);
        c.component->Describe(access);
        return access.found() ? FromJson(access.Get()) : fallback;
    }
    }
    return glm::vec4(0);
}

void Animator::Write(Channel& c, const glm::vec4& value) {
    switch (c.target) {
    case CurveTarget::Position:
    case CurveTarget::Rotation:
    case CurveTarget::Scale:
        break; // a whole bone at a time, by WriteBone
    case CurveTarget::Parameter:
        // Goes into the live parameter, so the getters and the next Advance see the animated
        // value.
        values_[c.parameter] = value.x;
        break;
    case CurveTarget::Field:
        // Looked up afresh each time: a Describe's accessors need not outlive the call.
        if (Component* target = c.component.get()) {
            FieldAccess access(c.field);
            target->Describe(access);
            if (!access.found()) break;
            // A single component is set as a plain number, more as an array of exactly size
            // entries, the same shapes FromJson reads.
            if (c.size == 1) {
                access.Set(value.x);
            } else {
                Json a = Json::array();
                for (int i = 0; i < c.size; ++i) a.push_back(value[i]);
                access.Set(a);
            }
        }
        break;
    }
}

// The channels of a bone blended this frame, in one change, skipping what did not change.
void Animator::WriteBone(const Bone& b) {
    // True if a curve drives this part of the bone and gave it a value in this frame. Other mixes
    // hold old values, so those parts are taken from the transform instead.
    auto written = [this](int channel) { return channel >= 0 && mixes_[channel].frameStamp == frameStamp_; };
    if (!written(b.position) && !written(b.rotation) && !written(b.scale)) return;
    Transform* t = b.transform.get();
    if (!t) return;
    glm::vec3 position = written(b.position) ? glm::vec3(mixes_[b.position].value) : t->localPosition();
    glm::quat rotation = written(b.rotation) ? AsQuat(mixes_[b.rotation].value) : t->localRotation();
    if (position != t->localPosition() || rotation != t->localRotation()) t->SetLocalPose(position, rotation);
    if (written(b.scale)) {
        glm::vec3 scale(mixes_[b.scale].value);
        if (scale != t->localScale()) t->SetLocalScale(scale);
    }
}

void Animator::Sample(int layer, const Playhead& p, float weight) {
    const AnimatorState* s = StateOf(layer, p);
    if (weight <= 0 || !s || !s->clip) return;
    const AnimationClip& clip = *s->clip;
    // Looping time keeps its fraction: 2.25 becomes 0.25, and -0.25 becomes 0.75 because floor
    // rounds down. Otherwise the clip holds its first or last pose.
    double n = s->loop ? p.time - std::floor(p.time) : std::clamp(p.time, 0.0, 1.0);
    float t = static_cast<float>(n) * clip.length;
    auto& bindings = curveBindings_[layer][p.state];
    for (size_t i = 0; i < clip.curves.size(); ++i) {
        int ci = bindings[i].channel;
        if (ci < 0) continue;
        Mix& m = mixes_[ci];
        // A higher layer will replace this channel completely, so sampling it here would be
        // wasted.
        if (m.coverStamp == frameStamp_ && m.coveredBy > layer) continue;
        glm::vec4 v;
        clip.curves[i].SampleRaw(t, v, bindings[i].segment);
        // The first sample of a channel in this layer starts the weighted sum, overwriting what an
        // earlier layer or frame left. A second one, from the other side of a crossfade, is added
        // to it.
        if (m.layerStamp != layerStamp_) {
            m.layerStamp = layerStamp_;
            m.layerValue = v * weight;
            m.layerWeight = weight;
            layerTouched_.push_back(ci);
        } else {
            // A quaternion and its negative are the same rotation, but summing them would cancel
            // out. The sign is flipped so both lie in the same hemisphere.
            if (m.rotation && glm::dot(m.layerValue, v) < 0) v = -v;
            m.layerValue += v * weight;
            m.layerWeight += weight;
        }
    }
}

// Marks the channels this layer, at full weight, sets outright: the layers below need not sample them.
void Animator::Cover(int layer, const Playhead& p, float weight) {
    const AnimatorState* s = StateOf(layer, p);
    if (weight <= 0 || !s || !s->clip) return;
    // Any weight above 0 will do: the layer's sum is divided by its own weights, so even a state
    // just fading in sets its channels fully.
    for (const CurveBinding& b : curveBindings_[layer][p.state])
        if (b.channel >= 0) {
            mixes_[b.channel].coverStamp = frameStamp_;
            mixes_[b.channel].coveredBy = layer;
        }
}

void Animator::Apply() {
    if (!controller_ || playback_) return;
    if (!bound_) Bind();
    if (channels_.empty()) return;
    // A new stamp makes all values of the previous frame stale at once, without touching the
    // mixes.
    ++frameStamp_;
    frameTouched_.clear();
    // Goes upwards from layer 1, so coveredBy ends up as the highest covering layer. Layers below
    // full weight are left out because they need the pose beneath them.
    for (int l = 1; l < layerCount(); ++l) {
        const LayerRuntime& L = layers_[l];
        if (GetLayerWeight(l) < 1) continue;
        float blend = TransitionBlend(L.inTransition, L.elapsed, L.duration);
        Cover(l, L.current, 1 - blend);
        if (L.inTransition) Cover(l, L.next, blend);
    }
    for (int l = 0; l < layerCount(); ++l) {
        const LayerRuntime& L = layers_[l];
        float w = GetLayerWeight(l);
        if (w <= 0) continue; // a silent layer leaves the pose below it
        // Starts fresh sums for this layer, in the same way as the frame stamp.
        ++layerStamp_;
        layerTouched_.clear();
        float blend = TransitionBlend(L.inTransition, L.elapsed, L.duration);
        Sample(l, L.current, 1 - blend);
        if (L.inTransition) Sample(l, L.next, blend);
        // Two passes keep each loop's dependency chain short, so several channels run at once.
        for (int ci : layerTouched_) {
            Mix& m = mixes_[ci];
            // Dividing by the weights that took part keeps a channel animated by only one side of
            // a fade at full strength: 4 sampled at 0.3 sums to 1.2, and 1.2 / 0.3 is 4 again. A
            // rotation only needs its length restored.
            m.layerValue = m.rotation ? glm::normalize(m.layerValue) : m.layerValue / m.layerWeight;
        }
        for (int ci : layerTouched_) {
            Mix& m = mixes_[ci];
            const glm::vec4& v = m.layerValue;
            // The first layer to reach a channel in this frame blends with what the target holds
            // now: a weight of 0.25 between a current 2 and a sampled 4 gives 2.5. Later layers
            // blend over the mix so far.
            if (m.frameStamp != frameStamp_) {
                m.frameStamp = frameStamp_;
                frameTouched_.push_back(ci);
                m.value = w >= 1 ? v : Blend(channels_[ci].target, Read(channels_[ci], v), v, w);
            } else {
                m.value = w >= 1 ? v : Blend(channels_[ci].target, m.value, v, w);
            }
        }
    }
    // Written after all layers are mixed, so each target receives only the final value. Bones go
    // as a whole, and the loop below handles fields and parameters.
    for (const Bone& b : bones_) WriteBone(b);
    for (int ci : frameTouched_)
        if (channels_[ci].bone < 0) Write(channels_[ci], mixes_[ci].value);
}

// ---- description ------------------------------------------------------------------------------

void Animator::Describe(Fields& f) {
    f("speed", speed);
    f("updateMode", updateMode);
    f.Property(
        "playback", [this] { return playback_; }, [this](bool on) { playback_ = on; });
    for (int l = 0; l < layerCount(); ++l) {
        std::string prefix = "layer" + std::to_string(l) + ".";
        // Setting the state plays it from 0, even if it is already current, and so also ends
        // playback mode.
        f.Property(
            prefix + "state", [this, l] { return GetCurrentStateInfo(l).name; },
            [this, l](const std::string& name) { Play(name, l, 0); });
        // Time and previous are set together, so moving the playhead by hand passes no events.
        f.Property(
            prefix + "normalizedTime", [this, l] { return GetCurrentStateInfo(l).normalizedTime; },
            [this, l](float t) { layers_[l].current.time = layers_[l].current.previous = t; });
        // For reading only: the setter ignores what it is given.
        f.Property(
            prefix + "nextState", [this, l] { return GetNextStateInfo(l).name; }, [](const std::string&) {});
        f.Property(
            prefix + "weight", [this, l] { return GetLayerWeight(l); },
            [this, l](float w) { SetLayerWeight(l, w); });
    }
    if (controller_)
        for (size_t i = 0; i < controller_->parameters.size(); ++i) {
            const AnimatorParameter& p = controller_->parameters[i];
            if (p.type == ParameterType::Bool)
                f.Property(
                    "parameters." + p.name, [this, i] { return values_[i] != 0; },
                    [this, i](bool v) { values_[i] = v ? 1.0f : 0.0f; });
            else
                f.Property(
                    "parameters." + p.name, [this, i] { return values_[i]; },
                    [this, i](float v) { values_[i] = v; });
        }
    f.Method("Play", [this](const Json& args) -> Json {
        // Takes a bare state name or an array of state, layer and time. A layer left out becomes
        // -1, which searches all layers, and a time left out becomes kKeepTime.
        std::string state =
            args.is_array() && !args.empty() ? args[0].get<std::string>() : args.get<std::string>();
        int layer = args.is_array() && args.size() > 1 ? args[1].get<int>() : -1;
        float time = args.is_array() && args.size() > 2 ? args[2].get<float>() : kKeepTime;
        Play(state, layer, time);
        return nullptr;
    });
    f.Method("StartPlayback", [this](const Json&) -> Json {
        StartPlayback();
        return nullptr;
    });
    f.Method("StopPlayback", [this](const Json&) -> Json {
        StopPlayback();
        return nullptr;
    });
}

} // namespace nb
