#pragma once
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"

namespace nb {

// Normal follows the game's scaled frame time (frozen at time scale 0); UnscaledTime the real one.
enum class AnimatorUpdateMode { Normal, UnscaledTime };

struct AnimatorStateInfo {
    std::string name; // empty when there is no such state (no next state outside a transition)
    float normalizedTime = 0;
    float length = 0; // seconds of the state's clip
    float speed = 1;
    bool loop = false;

    bool IsName(std::string_view n) const { return !name.empty() && name == n; }
};

// Plays an AnimatorController on this object and its descendants. The scene's AnimationSystem
// advances and applies it each frame after navigation.
class Animator final : public Component {
public:
    // Play with this time: a state that is already current keeps running instead of restarting.
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    explicit Animator(ControllerPtr controller = nullptr);

    float speed = 1; // multiplies every state's speed; -1 runs states backward
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    void SetController(ControllerPtr controller);
    const ControllerPtr& controller() const { return controller_; }
    // Whether the controller has the state on some layer, or the parameter.
    bool HasState(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Layer -1 plays the first layer that has the state. A given time restarts the state from it.
    void Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime);

    bool GetBool(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    // Moves toward `value` like a critically damped spring that takes about `dampTime` to settle.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);

    int layerCount() const { return static_cast<int>(layers_.size()); }
    void SetLayerWeight(int layer, float weight);
    float GetLayerWeight(int layer) const;

    AnimatorStateInfo GetCurrentStateInfo(int layer) const;
    AnimatorStateInfo GetNextStateInfo(int layer) const;
    bool IsInTransition(int layer) const;

    // Holds the pose and the clock (normalized times read at most 1) until the next Play.
    void StartPlayback() { playback_ = true; }
    void StopPlayback() { playback_ = false; }
    bool inPlayback() const { return playback_; }

    // Hears every clip event by name, besides the event's own callback.
    void AddEventListener(std::function<void(const AnimationEvent&)> listener);

    // Looks the animated objects up again at the next apply (after the hierarchy below changed).
    void Rebind() { bound_ = false; }

    // Driven by AnimationSystem.
    void Advance(float deltaTime);
    void Apply();

    void OnWake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Describe(Fields& f) override;

private:
    struct Playhead {
        int state = -1;
        double time = 0;     // normalized
        double previous = 0; // normalized time before the last step, for events and exit times
        bool fresh = true;   // events at the start time still due
    };
    struct LayerRuntime {
        Playhead current, next;
        bool inTransition = false;
        float elapsed = 0, duration = 0;
        float weight = 1;
    };
    struct Channel {
        CurveTarget target;
        int bone = -1; // for the local pose targets
        Ref<Component> component;
        std::string field; // as the component's Describe names it
        int size = 3;
        int parameter = -1;
    };
    // Per-frame blending state of a channel, kept apart so the sampling loop stays in cache.
    struct Mix {
        glm::vec4 value{0}, layerValue{0};
        float layerWeight = 0;
        unsigned frameStamp = 0, layerStamp = 0;
        unsigned coverStamp = 0; // coveredBy holds this frame
        int coveredBy = -1;      // the top layer at full weight that sets it outright
        bool rotation = false;
    };
    // A transform the clips pose, with its pose channels (-1 where none), written in one change.
    struct Bone {
        Ref<Transform> transform;
        int position = -1, rotation = -1, scale = -1;
    };
    // A clip curve bound to its channel, with the key segment it was last sampled in.
    struct CurveBinding {
        int channel = -1;
        int segment = 0;
    };
    struct PendingEvent {
        const AnimationEvent* event;
    };

    const AnimatorState* StateOf(int layer, const Playhead& p) const;
    AnimatorStateInfo InfoOf(int layer, const Playhead& p) const;
    int ParameterIndex(std::string_view name, ParameterType type) const;
    void ResetRuntime();
    void Bind();
    int BindCurve(const AnimationCurve& curve, std::vector<std::string>& keys);
    void Step(int layer, Playhead& p, float deltaTime);
    bool TransitionReady(int layer, const AnimatorTransition& t, int transitionIndex) const;
    void CollectEvents(int layer, const Playhead& p);
    void Sample(int layer, const Playhead& p, float weight);
    void Cover(int layer, const Playhead& p, float weight);
    glm::vec4 Read(const Channel& c, const glm::vec4& fallback) const;
    void Write(Channel& c, const glm::vec4& value);
    void WriteBone(const Bone& b);

    ControllerPtr controller_;
    std::vector<LayerRuntime> layers_;
    std::vector<float> values_, velocities_;
    // [layer][transition][condition] -> parameter index
    std::vector<std::vector<std::vector<int>>> conditionParameters_;
    bool playback_ = false;
    bool bound_ = false;
    std::vector<Channel> channels_;
    std::vector<Mix> mixes_; // one per channel
    std::vector<Bone> bones_;
    std::vector<std::vector<std::vector<CurveBinding>>> curveBindings_; // [layer][state][curve]
    std::vector<int> frameTouched_, layerTouched_;
    unsigned frameStamp_ = 0, layerStamp_ = 0;
    std::vector<PendingEvent> pendingEvents_;
    std::vector<std::function<void(const AnimationEvent&)>> listeners_;
};

// For ConfigurationWarnings: notes an animator the content left empty, or one whose controller
// lacks a state or parameter that the code names; `what` names the reference.
void ExpectAnimator(std::vector<std::string>& warnings, const Animator* animator, const std::string& what,
                    std::initializer_list<std::string_view> states,
                    std::initializer_list<std::string_view> parameters = {});

} // namespace nb

NB_ENUM_NAMES(nb::AnimatorUpdateMode, "Normal", "UnscaledTime");
