#pragma once
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace nb {

class Animator;

enum class Interpolation { Linear, Smooth, Constant };
// What a curve drives: a descendant's local pose, a described field of one of its components, or a
// real parameter of the animator's controller.
enum class CurveTarget { Position, Rotation, Scale, Field, Parameter };

struct Keyframe {
    float time;
    glm::vec4 value; // rotations as (x, y, z, w)
};

// The part of a fast slerp that depends only on its two ends.
struct SlerpShape {
    float A, B;
    bool opposite; // the ends lie in opposite hemispheres: go the short way round
};

// What sampling reads comes first, to share a cache line.
struct AnimationCurve {
    CurveTarget target = CurveTarget::Position;
    Interpolation interpolation = Interpolation::Linear;
    int size = 3;               // components used of the value
    std::vector<Keyframe> keys; // sorted by time
    // Of a rotation curve, one per pair of neighbouring keys (the clip fills them as it adds the
    // curve; without them they are worked out at each sample).
    std::vector<SlerpShape> rotationShapes;
    std::string path;  // descendant relative to the animator's object ("" is the object itself)
    std::string field; // "RectTransform.anchoredPosition" for fields, the parameter name for parameters

    glm::vec4 Sample(float time) const;
    // As Sample, but rotations come out only nearly unit length (the animator normalizes once
    // after blending).
    void SampleRaw(float time, glm::vec4& out) const;
    // As SampleRaw, starting the key search at `segment` (the caller keeps it per curve between
    // frames; time mostly moves a little forward) and leaving there the segment it found.
    void SampleRaw(float time, glm::vec4& out, int& segment) const;
};

struct AnimationEvent {
    float time = 0; // seconds into the clip
    std::string name;
    std::function<void(Animator&)> callback; // may be empty: listeners on the animator hear it by name
};

// A keyframed animation: content builds clips in code and shares them between controllers.
class AnimationClip {
public:
    template <class V> using Keys = std::vector<std::pair<float, V>>;

    AnimationClip(std::string name, float length, bool loop = false);

    std::string name;
    float length; // seconds, above 0
    bool loop;
    std::vector<AnimationCurve> curves;
    std::vector<AnimationEvent> events;

    AnimationClip& Position(std::string path, const Keys<glm::vec3>& keys,
                            Interpolation = Interpolation::Linear);
    AnimationClip& Rotation(std::string path, const Keys<glm::quat>& keys,
                            Interpolation = Interpolation::Linear);
    // Rotation keys given as Euler angles in degrees (roll, then tilt, then turn).
    AnimationClip& Euler(std::string path, const Keys<glm::vec3>& degrees,
                         Interpolation = Interpolation::Linear);
    AnimationClip& Scale(std::string path, const Keys<glm::vec3>& keys,
                         Interpolation = Interpolation::Linear);
    // A field of a component on a descendant, "Type.field", as its Describe names it.
    AnimationClip& Float(std::string path, std::string field, const Keys<float>& keys,
                         Interpolation = Interpolation::Linear);
    AnimationClip& Vector2(std::string path, std::string field, const Keys<glm::vec2>& keys,
                           Interpolation = Interpolation::Linear);
    AnimationClip& Vector3(std::string path, std::string field, const Keys<glm::vec3>& keys,
                           Interpolation = Interpolation::Linear);
    AnimationClip& Color(std::string path, std::string field, const Keys<glm::vec4>& keys,
                         Interpolation = Interpolation::Linear);
    // A real parameter of the controller ("HitWeight").
    AnimationClip& Parameter(std::string name, const Keys<float>& keys,
                             Interpolation = Interpolation::Linear);
    AnimationClip& Event(float time, std::string name, std::function<void(Animator&)> callback = {});

private:
    AnimationClip& Add(CurveTarget target, std::string path, std::string field, int size, Interpolation i,
                       std::vector<Keyframe> keys);
};

using ClipPtr = std::shared_ptr<const AnimationClip>;

inline SlerpShape SlerpShapeOf(const glm::quat& a, const glm::quat& b) {
    float cosAngle = glm::dot(a, b);
    float d = std::abs(cosAngle);
    return {1.0904f + d * (-3.2452f + d * (3.55645f - d * 1.43519f)),
            0.848013f + d * (-1.06021f + d * 0.215638f), cosAngle < 0};
}

// Not normalized.
inline glm::quat FastSlerpRaw(const glm::quat& a, const glm::quat& b, float t, const SlerpShape& shape) {
    float k = shape.A * (t - 0.5f) * (t - 0.5f) + shape.B;
    float u = t + t * (t - 0.5f) * (t - 1) * k;
    float wb = shape.opposite ? -u : u;
    return glm::quat(a.w * (1 - u) + b.w * wb, a.x * (1 - u) + b.x * wb, a.y * (1 - u) + b.y * wb,
                     a.z * (1 - u) + b.z * wb);
}
inline glm::quat FastSlerpRaw(const glm::quat& a, const glm::quat& b, float t) {
    return FastSlerpRaw(a, b, t, SlerpShapeOf(a, b));
}

// Spherical interpolation by a corrected normalized lerp: within a hair of slerp, without its
// trigonometry (animation samples thousands of these a frame). Takes the short way round.
inline glm::quat FastSlerp(const glm::quat& a, const glm::quat& b, float t) {
    return glm::normalize(FastSlerpRaw(a, b, t));
}

inline void AnimationCurve::SampleRaw(float time, glm::vec4& out) const {
    int segment = 0;
    SampleRaw(time, out, segment);
}

// Forced inline: it is the body of the animator's sampling loop, and the compiler would not by itself.
[[gnu::always_inline]] inline void AnimationCurve::SampleRaw(float time, glm::vec4& out, int& segment) const {
    if (keys.empty()) {
        out = glm::vec4(0);
    } else if (time <= keys.front().time) {
        out = keys.front().value;
    } else if (time >= keys.back().time) {
        out = keys.back().value;
    } else {
        // Find the last key at or before `time` (it has a later key, as time is before the last).
        int last = static_cast<int>(keys.size()) - 1;
        if (segment < 0 || segment >= last || keys[segment].time > time) {
            auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                         [](float t, const Keyframe& k) { return t < k.time; });
            segment = static_cast<int>(next - keys.begin()) - 1;
        }
        while (keys[segment + 1].time <= time) ++segment;
        const Keyframe& a = keys[segment];
        const Keyframe& b = keys[segment + 1];
        float span = b.time - a.time;
        float u = span > 0 ? (time - a.time) / span : 1.0f;
        if (interpolation == Interpolation::Constant) u = 0;
        if (interpolation == Interpolation::Smooth) u = u * u * (3 - 2 * u); // flat tangents at the keys
        if (target == CurveTarget::Rotation) {
            glm::quat qa(a.value.w, a.value.x, a.value.y, a.value.z);
            glm::quat qb(b.value.w, b.value.x, b.value.y, b.value.z);
            glm::quat q = rotationShapes.size() == keys.size() - 1
                              ? FastSlerpRaw(qa, qb, u, rotationShapes[segment])
                              : FastSlerpRaw(qa, qb, u);
            out = glm::vec4(q.x, q.y, q.z, q.w);
        } else {
            out = a.value + (b.value - a.value) * u;
        }
    }
}

} // namespace nb
