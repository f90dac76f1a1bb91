/*
 * Builds keyframed clips from typed key lists. Each public adder converts its keys to vec4
 * keyframes, sorts them by time and hands them to Add, which checks them, prepares rotation data
 * and appends the curve. The adders return the clip so that calls can be chained. Storing every
 * value as a vec4 lets one sampling routine serve positions, rotations, fields and parameters
 * alike, with size telling how many components count.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Transform.h"

namespace nb {

namespace {
// Storage order is x, y, z, w, while the glm::quat constructor used when reading back takes w
// first.
glm::vec4 AsVec4(const glm::quat& q) {
    return glm::vec4(q.x, q.y, q.z, q.w);
}

template <class V, class F> std::vector<Keyframe> ToKeys(const AnimationClip::Keys<V>& keys, F convert) {
    std::vector<Keyframe> out;
    out.reserve(keys.size());
    for (const auto& [time, value] : keys) out.push_back({time, convert(value)});
    // Sampling searches the keys by time, so they must be sorted. A stable sort keeps keys of
    // equal time in the order given, which makes a jump: with keys at 0, 1, 1 and 2, the curve
    // heads for the second key before 1 and takes the third at 1.
    std::stable_sort(out.begin(), out.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    return out;
}
} // namespace

glm::vec4 AnimationCurve::Sample(float time) const {
    glm::vec4 v;
    SampleRaw(time, v);
    return target == CurveTarget::Rotation ? glm::normalize(v) : v;
}

AnimationClip::AnimationClip(std::string name_, float length_, bool loop_)
    : name(std::move(name_)), length(length_), loop(loop_) {
    // Written as a negated test so that NaN is rejected too.
    if (!(length > 0)) throw std::invalid_argument("animation clip \"" + name + "\" needs a length above 0");
}

AnimationClip& AnimationClip::Add(CurveTarget target, std::string path, std::string field, int size,
                                  Interpolation i, std::vector<Keyframe> keys) {
    AnimationCurve curve{.target = target,
                         .interpolation = i,
                         .size = size,
                         .keys = std::move(keys),
                         .path = std::move(path),
                         .field = std::move(field)};
    if (curve.keys.empty())
        throw std::invalid_argument("animation clip \"" + name + "\": curve on \"" + curve.path + "\" " +
                                    curve.field + " has no keys");
    // Works out one shape per neighbouring pair, so n keys give n - 1 and a single key gives none.
    // The keys must be in their final order by now; changing them afterwards would leave the
    // shapes out of date.
    if (curve.target == CurveTarget::Rotation)
        for (size_t i = 0; i + 1 < curve.keys.size(); ++i) {
            const glm::vec4& a = curve.keys[i].value;
            const glm::vec4& b = curve.keys[i + 1].value;
            curve.rotationShapes.push_back(
                SlerpShapeOf(glm::quat(a.w, a.x, a.y, a.z), glm::quat(b.w, b.x, b.y, b.z)));
        }
    curves.push_back(std::move(curve));
    return *this;
}

AnimationClip& AnimationClip::Position(std::string path, const Keys<glm::vec3>& keys, Interpolation i) {
    return Add(CurveTarget::Position, std::move(path), "", 3, i,
               ToKeys(keys, [](const glm::vec3& v) { return glm::vec4(v, 0); }));
}
AnimationClip& AnimationClip::Rotation(std::string path, const Keys<glm::quat>& keys, Interpolation i) {
    // Keys are brought to unit length because the fast slerp takes the dot product of its ends as
    // the cosine between them.
    return Add(CurveTarget::Rotation, std::move(path), "", 4, i,
               ToKeys(keys, [](const glm::quat& q) { return AsVec4(glm::normalize(q)); }));
}
AnimationClip& AnimationClip::Euler(std::string path, const Keys<glm::vec3>& degrees, Interpolation i) {
    // Angles become quaternions before any interpolation, so a curve takes the short way between
    // two orientations: keys at 0 and 270 degrees about one axis turn 90 degrees backwards.
    return Add(CurveTarget::Rotation, std::move(path), "", 4, i,
               ToKeys(degrees, [](const glm::vec3& d) { return AsVec4(QuatFromEuler(d)); }));
}
AnimationClip& AnimationClip::Scale(std::string path, const Keys<glm::vec3>& keys, Interpolation i) {
    return Add(CurveTarget::Scale, std::move(path), "", 3, i,
               ToKeys(keys, [](const glm::vec3& v) { return glm::vec4(v, 0); }));
}
AnimationClip& AnimationClip::Float(std::string path, std::string field, const Keys<float>& keys,
                                    Interpolation i) {
    return Add(CurveTarget::Field, std::move(path), std::move(field), 1, i,
               ToKeys(keys, [](float v) { return glm::vec4(v, 0, 0, 0); }));
}
AnimationClip& AnimationClip::Vector2(std::string path, std::string field, const Keys<glm::vec2>& keys,
                                      Interpolation i) {
    return Add(CurveTarget::Field, std::move(path), std::move(field), 2, i,
               ToKeys(keys, [](const glm::vec2& v) { return glm::vec4(v, 0, 0); }));
}
AnimationClip& AnimationClip::Vector3(std::string path, std::string field, const Keys<glm::vec3>& keys,
                                      Interpolation i) {
    return Add(CurveTarget::Field, std::move(path), std::move(field), 3, i,
               ToKeys(keys, [](const glm::vec3& v) { return glm::vec4(v, 0); }));
}
AnimationClip& AnimationClip::Color(std::string path, std::string field, const Keys<glm::vec4>& keys,
                                    Interpolation i) {
    return Add(CurveTarget::Field, std::move(path), std::move(field), 4, i,
               ToKeys(keys, [](const glm::vec4& v) { return v; }));
}
AnimationClip& AnimationClip::Parameter(std::string parameter, const Keys<float>& keys, Interpolation i) {
    // The parameter's name travels in the field slot with an empty path, which is where the
    // animator looks for it when binding.
    return Add(CurveTarget::Parameter, "", std::move(parameter), 1, i,
               ToKeys(keys, [](float v) { return glm::vec4(v, 0, 0, 0); }));
}
AnimationClip& AnimationClip::Event(float time, std::string eventName,
                                    std::function<void(Animator&)> callback) {
    // Events are not sorted. Those of one clip that are passed in the same step fire in the order
    // they were added.
    events.push_back({time, std::move(eventName), std::move(callback)});
    return *this;
}

} // namespace nb
