/*
 * Keeps a tree of local poses and derives world poses from it. A change to a local pose or a
 * parent ends in MarkDirty, which marks the cached matrix stale here and below; localToWorld
 * rebuilds it on the next read, bringing the parent up to date first. The rule that follows is
 * that a stale transform has no up-to-date descendant. The world setters convert into the parent's
 * space and hand over to the local ones, while SetParent also moves the object between a child
 * list and the scene's roots.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"

namespace nb {

// The rightmost factor acts first, so the product rolls, then tilts, then turns. EulerFromQuat
// undoes exactly this order, so the two must change together.
glm::quat QuatFromEuler(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    glm::quat turn = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat tilt = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat roll = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return turn * tilt * roll;
}

namespace {
float Wrap360(float degrees) {
    // fmod keeps the sign of its input, so -90 stays -90 here and the next line makes it 270.
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    if (d >= 360.0f - 1e-4f) d = 0; // rounding right under 360 reads as 0
    return d + 0.0f;                // and never as -0
}
} // namespace

// Reads the angles off the rotated axes: forward.y is -sin(tilt), forward's x and z give the turn,
// and the y parts of right and up give the roll. asin reaches only -90 to 90, so a steeper tilt
// comes back as an equal rotation in other numbers: (100, 0, 0) reads as (80, 180, 180).
glm::vec3 EulerFromQuat(const glm::quat& q) {
    glm::vec3 forward = q * glm::vec3(0, 0, 1);
    glm::vec3 right = q * glm::vec3(1, 0, 0);
    glm::vec3 up = q * glm::vec3(0, 1, 0);
    // Rounding can push forward.y slightly past 1, where asin would return NaN; hence the clamp.
    float tilt = std::asin(std::clamp(-forward.y, -1.0f, 1.0f));
    float turn, roll;
    if (std::abs(forward.y) < 0.9999f) {
        turn = std::atan2(forward.x, forward.z);
        roll = std::atan2(right.y, up.y);
    } else { // looking straight up or down: put it all in the turn
        turn = std::atan2(-right.z, right.x);
        roll = 0;
    }
    return {Wrap360(glm::degrees(tilt)), Wrap360(glm::degrees(turn)), Wrap360(glm::degrees(roll))};
}

// changeCount rises before the early return, so it counts changes to an already stale transform
// too. The stamp rises only when the flag goes from clean to stale.
void Transform::MarkDirty() {
    ++changeCount;
    if (dirty_) return; // and so is everything below
    dirty_ = true;
    ++worldStamp_;
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    // Clearing the flag gets MarkDirty past its early return, so this transform's stamp rises even
    // if its matrix was already stale. Children that are already stale still stop the walk.
    dirty_ = false;
    MarkDirty();
}
void Transform::SetLocalRotation(const glm::quat& q) {
    localRotation_ = glm::normalize(q);
    dirty_ = false;
    MarkDirty();
}
void Transform::SetLocalPose(const glm::vec3& p, const glm::quat& q) {
    localPosition_ = p;
    // Skipping the normalize for a quaternion within 1e-6 of unit squared length keeps its bits
    // unchanged, so a pose copied in reads back the same.
    localRotation_ = std::abs(glm::dot(q, q) - 1.0f) < 1e-6f ? q : glm::normalize(q);
    MarkDirty(); // when already dirty, so is everything below
}
void Transform::SetLocalScale(const glm::vec3& s) {
    localScale_ = s;
    dirty_ = false;
    MarkDirty();
}

// Rebuilds the mutable cache on demand. The recursion cleans each stale ancestor before this
// transform, which keeps a clean child from sitting under a stale parent.
const glm::mat4& Transform::localToWorld() const {
    if (dirty_) {
        // Translation * rotation * scale, composed directly rather than by multiplying three matrices.
        glm::mat4 local = glm::mat4_cast(localRotation_);
        // Scaling the rotation's columns equals multiplying by a scale matrix on the right: scale
        // acts first, along the object's own axes.
        local[0] *= localScale_.x;
        local[1] *= localScale_.y;
        local[2] *= localScale_.z;
        local[3] = glm::vec4(localPosition_, 1);
        localToWorld_ = parent_ ? parent_->localToWorld() * local : local;
        dirty_ = false;
    }
    return localToWorld_;
}

glm::vec3 Transform::position() const {
    return glm::vec3(localToWorld()[3]);
}

// Multiplies the local rotations up the chain instead of taking them from the matrix, where scale
// is mixed in.
glm::quat Transform::rotation() const {
    glm::quat q = localRotation_;
    for (Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return q;
}

// A per-axis product that ignores the rotations between levels, so it is only approximate when a
// rotated child sits under an unevenly scaled parent.
glm::vec3 Transform::lossyScale() const {
    glm::vec3 s = localScale_;
    for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Transform::SetPosition(const glm::vec3& p) {
    SetLocalPosition(parent_ ? glm::vec3(parent_->worldToLocal() * glm::vec4(p, 1)) : p);
}

void Transform::SetRotation(const glm::quat& q) {
    // World rotation is parent * local, so the parent's inverse goes on the left.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorld() * glm::vec4(p, 1));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocal() * glm::vec4(p, 1));
}
glm::vec3 Transform::TransformVector(const glm::vec3& v) const {
    return glm::vec3(localToWorld() * glm::vec4(v, 0));
}
glm::vec3 Transform::InverseTransformVector(const glm::vec3& v) const {
    return glm::vec3(worldToLocal() * glm::vec4(v, 0));
}

void Transform::Translate(const glm::vec3& delta, bool inWorldSpace) {
    // A local delta is turned but not scaled: (0, 0, 1) moves an object of scale 2 by one world
    // unit.
    SetPosition(position() + (inWorldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(const glm::vec3& eulerDegrees, bool inWorldSpace) {
    glm::quat r = QuatFromEuler(eulerDegrees);
    // Multiplying on the left turns about the world axes; on the right, about the object's own.
    if (inWorldSpace)
        SetRotation(r * rotation());
    else
        SetLocalRotation(localRotation_ * r);
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 dir = target - position();
    // A target closer than about 1e-6 units gives no direction, so the rotation stays as it is.
    if (glm::dot(dir, dir) < 1e-12f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // With up almost parallel to dir the cross product below would shrink toward zero, so world Z
    // stands in.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
    glm::vec3 right = glm::normalize(glm::cross(up, dir));
    glm::vec3 realUp = glm::cross(dir, right);
    SetRotation(glm::quat_cast(glm::mat3(right, realUp, dir)));
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    const std::vector<Transform*>* list = nullptr;
    if (parent_) {
        list = &parent_->children_;
    } else {
        const auto& roots = object().scene().roots();
        for (size_t i = 0; i < roots.size(); ++i)
            if (&roots[i]->transform() == this) return static_cast<int>(i);
        return -1;
    }
    auto it = std::find(list->begin(), list->end(), this);
    return static_cast<int>(it - list->begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) {
        object().scene().MoveRoot(object(), index);
        return;
    }
    auto& list = parent_->children_;
    // The index is applied to the list without this entry, so it is the final position. Clamping
    // to the shortened size lets a large index mean last.
    list.erase(std::find(list.begin(), list.end(), this));
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    // IsChildOf counts the transform itself, so parenting to itself is refused here too.
    if (newParent && newParent->IsChildOf(*this)) return; // would make a loop
    // The world pose and the active state must be read before the links change, because afterwards
    // they would be computed through the new parent.
    glm::vec3 worldPos = position();
    glm::quat worldRot = rotation();
    glm::vec3 worldScale = lossyScale();
    bool wasActive = object().activeInHierarchy();

    Scene& scene = object().scene();
    if (parent_) {
        auto& list = parent_->children_;
        list.erase(std::find(list.begin(), list.end(), this));
    } else {
        scene.RemoveRoot(object());
    }
    parent_ = newParent;
    if (parent_)
        parent_->children_.push_back(this);
    else
        scene.AddRoot(object());

    if (worldPositionStays) {
        glm::vec3 parentScale = parent_ ? parent_->lossyScale() : glm::vec3(1);
        // A world scale of 2 under a parent of scale 4 becomes a local 0.5.
        localScale_ = worldScale / parentScale;
        localRotation_ = parent_ ? glm::inverse(parent_->rotation()) * worldRot : worldRot;
        localPosition_ = parent_ ? glm::vec3(parent_->worldToLocal() * glm::vec4(worldPos, 1)) : worldPos;
    }
    dirty_ = false;
    MarkDirty();
    object().RefreshActivation(wasActive);
}

// SetParent removes each child from children_, which is what ends the loop; an iterator over the
// list would be invalidated.
void Transform::DetachChildren() {
    while (!children_.empty()) children_.back()->SetParent(nullptr, true);
}

// Takes the first child matching each name and does not go back to try a sibling with the same
// name. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty() && t) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->object().name == name) {
                next = c;
                break;
            }
        t = next;
    }
    return const_cast<Transform*>(t);
}

// A child's whole subtree is searched before its next sibling, so a deep match can come ahead of a
// shallower one.
Transform* Transform::FindDescendant(std::string_view name) const {
    for (Transform* c : children_) {
        if (c->object().name == name) return c;
        if (Transform* found = c->FindDescendant(name)) return found;
    }
    return nullptr;
}

void Transform::Describe(Fields& f) {
    f.Property(
        "position", [this] { return position(); }, [this](glm::vec3 v) { SetPosition(v); });
    f.Property(
        "eulerAngles", [this] { return eulerAngles(); }, [this](glm::vec3 v) { SetEulerAngles(v); });
    f.Property(
        "localPosition", [this] { return localPosition_; }, [this](glm::vec3 v) { SetLocalPosition(v); });
    f.Property(
        "localEulerAngles", [this] { return localEulerAngles(); },
        [this](glm::vec3 v) { SetLocalEulerAngles(v); });
    f.Property(
        "localScale", [this] { return localScale_; }, [this](glm::vec3 v) { SetLocalScale(v); });
    // The empty setter makes childCount read-only: a write is accepted and ignored.
    f.Property(
        "childCount", [this] { return childCount(); }, [](int) {});
}

} // namespace nb
