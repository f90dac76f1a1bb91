/*
 * Turns box, sphere, capsule and triangle-mesh components into Bullet shapes, and answers ray,
 * containment, triangle and debug-line queries on them with its own maths. BuildShape makes the
 * Bullet shape and at the same time stores the scaled sizes, which the ray tests, point tests and
 * debug lines then combine with the synced position_ and rotation_. Those queries therefore
 * describe the collider as last built and synced, and need BuildShape to have run for the current
 * scale. AppendWorldTriangles, and WorldBounds through it, read the transform directly and need no
 * built shape.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/PhysicsWorld.h"

namespace nb {

namespace {

// The eight corners of a box of half extents `h`, and its twelve triangles (outward winding).
constexpr int kBoxTriangles[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                   2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
// Pairs of BoxCorner numbers, one pair per edge. The two corners of a pair differ in a single bit:
// the first four edges run along x, the next four along y, the last four along z.
constexpr int kBoxEdges[24] = {0, 1, 2, 3, 4, 5, 6, 7, 0, 2, 1, 3, 4, 6, 5, 7, 0, 4, 1, 5, 2, 6, 3, 7};

// Bits 0, 1 and 2 of `i` choose the positive side on x, y and z: corner 5 (binary 101) is (+x, -y,
// +z). Both index tables above rely on this numbering.
glm::vec3 BoxCorner(const glm::vec3& h, int i) {
    return glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
}

void AppendBox(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& half,
               std::vector<glm::vec3>& vertices, std::vector<int>& indices) {
    // Taken before the corners are added, so that the new indices stay right when the lists
    // already hold other colliders' triangles.
    int base = static_cast<int>(vertices.size());
    for (int i = 0; i < 8; ++i) vertices.push_back(rotation * BoxCorner(half, i) + position);
    for (int i : kBoxTriangles) indices.push_back(base + i);
}

void AppendBoxLines(const glm::vec3& position, const glm::quat& rotation, const glm::vec3& half,
                    std::vector<DebugLine>& lines, const glm::vec4& colour) {
    for (int e = 0; e < 24; e += 2)
        lines.push_back({rotation * BoxCorner(half, kBoxEdges[e]) + position,
                         rotation * BoxCorner(half, kBoxEdges[e + 1]) + position, colour});
}

// `u` and `v` must be perpendicular unit vectors, or the result is an ellipse. Each segment works
// out both its ends from the angle, and the last one ends at a full turn, which closes the ring.
void AppendCircle(const glm::vec3& centre, const glm::vec3& u, const glm::vec3& v, float r,
                  std::vector<DebugLine>& lines, const glm::vec4& colour, int segments = 16) {
    for (int i = 0; i < segments; ++i) {
        float a0 = 6.2831853f * i / segments, a1 = 6.2831853f * (i + 1) / segments;
        lines.push_back({centre + r * (std::cos(a0) * u + std::sin(a0) * v),
                         centre + r * (std::cos(a1) * u + std::sin(a1) * v), colour});
    }
}

// Entry distance of a ray into a sphere, origin outside; false if it misses.
bool RaySphere(const glm::vec3& o, const glm::vec3& d, const glm::vec3& c, float r, float& t) {
    // Solves t² + 2bt + cc = 0, which holds only for a unit `d`. From (0, 0, -5) along +z to a
    // unit sphere at the origin: b = -5, cc = 24, h = 1, so t = 5 - 1 = 4.
    glm::vec3 oc = o - c;
    float b = glm::dot(oc, d);
    float cc = glm::dot(oc, oc) - r * r;
    float h = b * b - cc;
    if (h < 0) return false;
    // The smaller root is the entry point. It is negative when the sphere lies behind the origin
    // or the origin is inside, and both count as a miss.
    t = -b - std::sqrt(h);
    return t >= 0;
}

float MaxAbs(const glm::vec3& v) {
    return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)});
}

} // namespace

// These deletes have to stand where Bullet's full types are visible: through the header's forward
// declarations alone, delete would not run the destructors.
void BulletDelete::operator()(btCollisionShape* p) const {
    delete p;
}
void BulletDelete::operator()(btCollisionObject* p) const {
    delete p;
}
void BulletDelete::operator()(btTriangleIndexVertexArray* p) const {
    delete p;
}
void BulletDelete::operator()(btRigidBody* p) const {
    delete p;
}

Collider::~Collider() = default;

void Collider::OnEnable() {
    scene().System<PhysicsWorld>().AddCollider(*this);
}

void Collider::OnDisable() {
    // world_ is null while the collider is not registered with a physics world, and then there is
    // nothing to undo.
    if (world_) world_->RemoveCollider(*this);
}

void Collider::Describe(Fields& f) {
    f("isTrigger", isTrigger);
    f("meetsOnly", meetsOnly);
    // The setter does nothing, so the property is read-only: the link to a body cannot be changed
    // through it.
    f.Property(
        "attachedRigidbody", [this] { return Ref<Rigidbody>(body_); }, [](const Ref<Rigidbody>&) {});
}

void Collider::CurrentPose(glm::vec3& position, glm::quat& rotation, glm::vec3& scale) const {
    // The lengths of the matrix columns give the scale with every parent's scale included. The
    // centre goes through the whole matrix, so its offset is scaled too: centre (0, 1, 0) on an
    // unrotated object of scale 2 at the origin lands at (0, 2, 0).
    const glm::mat4& m = transform().localToWorld();
    scale =
        glm::vec3(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2])));
    rotation = transform().rotation();
    position = glm::vec3(m * glm::vec4(LocalCenter(), 1));
}

// Computed afresh from the triangles on every call. Spheres and capsules supply a box turned with
// the object, so their bounds can be larger than the surface itself. A mesh without vertices
// leaves min at 1e30 and max at -1e30, an inverted box.
void Collider::WorldBounds(glm::vec3& min, glm::vec3& max) const {
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;
    AppendWorldTriangles(vertices, indices);
    min = glm::vec3(1e30f);
    max = glm::vec3(-1e30f);
    for (const glm::vec3& v : vertices) {
        min = glm::min(min, v);
        max = glm::max(max, v);
    }
}

// ---- box ----

BulletPtr<btCollisionShape> BoxCollider::BuildShape(const glm::vec3& scale) {
    // The absolute value keeps the extents positive for a negative size or scale. Size (2, 1, 1)
    // at scale (1, 3, 1) gives (1, 1.5, 0.5).
    half_ = glm::abs(size * scale) * 0.5f;
    auto shape = MakeBullet<btBoxShape>(ToBt(half_));
    return shape;
}

bool BoxCollider::RayIntersect(const glm::vec3& origin, const glm::vec3& dir, float maxDistance,
                               float& distance, glm::vec3& normal) const {
    // Works in the box's own frame, where each pair of faces is a slab between -half_ and half_ on
    // one axis. The ray is inside the box where it is inside all three slabs, that is from the
    // latest entry to the earliest exit. From (-3, 0, 0) along +x with half extents 0.5, the x
    // slab spans t = 2.5 to 3.5, so the hit is at 2.5 with normal -x.
    glm::vec3 o = ToLocal(origin);
    glm::vec3 d = glm::inverse(rotation_) * dir;
    float tEnter = -1e30f, tExit = 1e30f, sign = 0;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        // A ray parallel to these faces never crosses them: it either misses the box or this axis
        // sets no limit. Skipping it also avoids dividing by zero.
        if (std::abs(d[i]) < 1e-12f) {
            if (o[i] < -half_[i] || o[i] > half_[i]) return false;
            continue;
        }
        float inv = 1.0f / d[i];
        float t0 = (-half_[i] - o[i]) * inv, t1 = (half_[i] - o[i]) * inv;
        float s = -1; // entering through the face on the negative side
        // Travelling toward the negative side, the ray meets the positive face first, so the times
        // swap and the normal points the positive way.
        if (t0 > t1) {
            std::swap(t0, t1);
            s = 1;
        }
        // The slab entered last decides the face that is hit, so its axis and sign are kept for
        // the normal.
        if (t0 > tEnter) {
            tEnter = t0;
            axis = i;
            sign = s;
        }
        tExit = std::min(tExit, t1);
    }
    // Behind, missed, starting inside, or too far.
    if (axis < 0 || tEnter > tExit || tEnter < 0 || tEnter > maxDistance) return false;
    distance = tEnter;
    glm::vec3 n(0);
    n[axis] = sign;
    normal = rotation_ * n;
    return true;
}

bool BoxCollider::ContainsPoint(const glm::vec3& p) const {
    glm::vec3 l = glm::abs(ToLocal(p));
    // Strict comparisons: a point exactly on a face counts as outside.
    return l.x < half_.x && l.y < half_.y && l.z < half_.z;
}

void BoxCollider::AppendWorldTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const {
    glm::vec3 p, s;
    glm::quat q;
    // Uses the transform as it is now rather than half_ and position_, which may be from an older
    // sync or not built yet.
    CurrentPose(p, q, s);
    AppendBox(p, q, glm::abs(size * s) * 0.5f, vertices, indices);
}

void BoxCollider::AppendDebugLines(std::vector<DebugLine>& lines, const glm::vec4& colour) const {
    AppendBoxLines(position_, rotation_, half_, lines, colour);
}

void BoxCollider::Describe(Fields& f) {
    Collider::Describe(f);
    f("center", center);
    f("size", size);
}

// ---- sphere ----

BulletPtr<btCollisionShape> SphereCollider::BuildShape(const glm::vec3& scale) {
    // The largest axis scale is used so that the shape stays a sphere: radius 0.5 at scale (1, 2,
    // 1) becomes 1. AppendWorldTriangles applies the same rule, and the two must agree.
    worldRadius_ = std::abs(radius) * MaxAbs(scale);
    return MakeBullet<btSphereShape>(worldRadius_);
}

bool SphereCollider::RayIntersect(const glm::vec3& origin, const glm::vec3& dir, float maxDistance,
                                  float& distance, glm::vec3& normal) const {
    float t;
    if (!RaySphere(origin, dir, position_, worldRadius_, t) || t > maxDistance) return false;
    distance = t;
    normal = glm::normalize(origin + dir * t - position_);
    return true;
}

bool SphereCollider::ContainsPoint(const glm::vec3& p) const {
    glm::vec3 d = p - position_;
    return glm::dot(d, d) < worldRadius_ * worldRadius_;
}

void SphereCollider::AppendWorldTriangles(std::vector<glm::vec3>& vertices, std::vector<int>& indices) const {
    glm::vec3 p, s;
    glm::quat q;
    CurrentPose(p, q, s);
    AppendBox(p, q, glm::vec3(std::abs(radius) * MaxAbs(s)), vertices, indices);
}

void SphereCollider::AppendDebugLines(std::vector<DebugLine>& lines, const glm::vec4& colour) const {
    // Three great circles, one in each plane of the object's own axes, so the drawing also shows
    // its rotation.
    glm::vec3 x = rotation_ * glm::vec3(1, 0, 0), y = rotation_ * glm::vec3(0, 1, 0),
              z = rotation_ * glm::vec3(0, 0, 1);
    AppendCircle(position_, x, y, worldRadius_, lines, colour);
    AppendCircle(position_, y, z, worldRadius_, lines, colour);
    AppendCircle(position_, z, x, worldRadius_, lines, colour);
}

void SphereCollider::Describe(Fields& f) {
    Collider::Describe(f);
    f("center", center);
    f("radius", radius);
}

// ---- capsule ----

glm::vec3 CapsuleCollider::AxisVector() const {
    glm::vec3 a(0);
    a[static_cast<int>(direction)] = 1;
    return a;
}

BulletPtr<btCollisionShape> CapsuleCollider::BuildShape(const glm::vec3& s) {
    int axis = static_cast<int>(direction);
    glm::vec3 sa = glm::abs(s);
    // The larger of the two scales across the axis, which keeps the section round. The remainder
    // wraps the axis number: for Y (1) the others are 2 and 0.
    float radial = std::max(sa[(axis + 1) % 3], sa[(axis + 2) % 3]);
    worldRadius_ = std::abs(radius) * radial;
    // `height` includes the caps, so a radius comes off each half: height 2 and radius 0.5 at
    // scale 1 leave 0.5. A capsule shorter than its diameter is held at 0 and becomes a sphere.
    halfSegment_ = std::max(0.0f, std::abs(height) * sa[axis] * 0.5f - worldRadius_);
    switch (direction) {
    // Bullet's capsule height is the distance between the cap centres, without the caps, hence
    // twice halfSegment_.
    case CapsuleAxis::X:
        return MakeBullet<btCapsuleShapeX>(worldRadius_, 2 * halfSegment_);
    case CapsuleAxis::Y:
        return MakeBullet<btCapsuleShape>(worldRadius_, 2 * halfSegment_);
    case CapsuleAxis::Z:
        return MakeBullet<btCapsuleShapeZ>(worldRadius_, 2 * halfSegment_);
    }
    return nullptr;
}

bool CapsuleCollider::RayIntersect(const glm::vec3& origin, const glm::vec3& dir, float maxDistance,
                                   float& distance, glm::vec3& normal) const {
    if (ContainsPoint(origin)) return false; // a cap could still be ahead of an origin inside
    glm::vec3 o = ToLocal(origin);
    glm::vec3 d = glm::inverse(rotation_) * dir;
    glm::vec3 axis = AxisVector();
    glm::vec3 pa = -axis * halfSegment_, pb = axis * halfSegment_;
    float r = worldRadius_;
    float best = 1e30f;
    // The capsule is the union of a finite cylinder and two spheres: the first entry into any of them.
    glm::vec3 ba = pb - pa, oa = o - pa;
    // A quadratic for the infinite cylinder, multiplied through by baba to avoid dividing, and
    // valid only for a unit `d`. With radius 0.5, halfSegment_ 0.5 on Y and a ray from (-3, 0, 0)
    // along +x: a = 1, b = -3, c = 8.75, h = 0.25, so t = 2.5.
    float baba = glm::dot(ba, ba), bard = glm::dot(ba, d), baoa = glm::dot(ba, oa);
    float a = baba - bard * bard;
    // baba is 0 when the capsule is just a sphere, and `a` nears 0 when the ray runs along the
    // axis. In both cases only the caps can be entered, and the division by `a` is avoided.
    if (baba > 0 && a > 1e-12f) {
        float b = baba * glm::dot(d, oa) - baoa * bard;
        float c = baba * glm::dot(oa, oa) - baoa * baoa - r * r * baba;
        float h = b * b - a * c;
        if (h >= 0) {
            float t = (-b - std::sqrt(h)) / a;
            // The hit's position along the axis, scaled so that 0 is pa and baba is pb. Hits
            // outside that range are on the endless cylinder beyond the segment and are left to
            // the caps.
            float y = baoa + t * bard;
            if (t >= 0 && y >= 0 && y <= baba) best = t;
        }
    }
    float t;
    if (RaySphere(o, d, pa, r, t)) best = std::min(best, t);
    if (RaySphere(o, d, pb, r, t)) best = std::min(best, t);
    if (best > maxDistance) return false;
    glm::vec3 p = o + d * best;
    // Finds the point of the segment nearest the hit. The normal points away from it, which gives
    // a sideways normal on the cylinder and a spherical one on the caps, with no need to know
    // which part was hit.
    float k = baba > 0 ? std::clamp(glm::dot(p - pa, ba) / baba, 0.0f, 1.0f) : 0.0f;
    distance = best;
    normal = rotation_ * glm::normalize(p - (pa + ba * k));
    return true;
}

bool CapsuleCollider::ContainsPoint(const glm::vec3& p) const {
    glm::vec3 l = ToLocal(p);
    int axis = static_cast<int>(direction);
    glm::vec3 q(0);
    // The nearest point of the axis segment to `l`; the point is inside when it is closer to that
    // than the radius.
    q[axis] = std::clamp(l[axis], -halfSegment_, halfSegment_);
    glm::vec3 d = l - q;
    return glm::dot(d, d) < worldRadius_ * worldRadius_;
}

void CapsuleCollider::AppendWorldTriangles(std::vector<glm::vec3>& vertices,
                                           std::vector<int>& indices) const {
    glm::vec3 p, s;
    glm::quat q;
    CurrentPose(p, q, s);
    int axis = static_cast<int>(direction);
    glm::vec3 sa = glm::abs(s);
    float r = std::abs(radius) * std::max(sa[(axis + 1) % 3], sa[(axis + 2) % 3]);
    glm::vec3 half(r);
    // Never less than the radius, to match the sphere that BuildShape makes of a short capsule.
    half[axis] = std::max(r, std::abs(height) * sa[axis] * 0.5f);
    AppendBox(p, q, half, vertices, indices);
}

void CapsuleCollider::AppendDebugLines(std::vector<DebugLine>& lines, const glm::vec4& colour) const {
    int axis = static_cast<int>(direction);
    glm::vec3 a = rotation_ * AxisVector();
    glm::vec3 u(0), v(0);
    u[(axis + 1) % 3] = 1;
    v[(axis + 2) % 3] = 1;
    u = rotation_ * u;
    v = rotation_ * v;
    glm::vec3 top = position_ + a * halfSegment_, bottom = position_ - a * halfSegment_;
    // At each cap centre, one ring around the axis and two full circles through it. Their inner
    // halves lie within the capsule, and four side lines join the ends.
    for (const glm::vec3& c : {top, bottom}) {
        AppendCircle(c, u, v, worldRadius_, lines, colour);
        AppendCircle(c, u, a, worldRadius_, lines, colour);
        AppendCircle(c, v, a, worldRadius_, lines, colour);
    }
    for (const glm::vec3& side : {u, -u, v, -v})
        lines.push_back({bottom + side * worldRadius_, top + side * worldRadius_, colour});
}

void CapsuleCollider::Describe(Fields& f) {
    Collider::Describe(f);
    f("center", center);
    f("radius", radius);
    f("height", height);
    f("direction", direction);
}

// ---- mesh ----

MeshCollider::~MeshCollider() {
    // A derived class's members are destroyed before its base's, so without this reset meshData_
    // would go while shape_, held by Collider, still referred to it.
    shape_.reset(); // the shape points into meshData_
}

BulletPtr<btCollisionShape> MeshCollider::BuildShape(const glm::vec3& scale) {
    // Bullet's vertex array keeps pointers into scaledVertices_ and builtIndices_ instead of
    // copying them, so neither may change or be reallocated while a shape built on them is in use.
    scaledVertices_.clear();
    for (const glm::vec3& v : vertices) {
        glm::vec3 s = v * scale;
        scaledVertices_.insert(scaledVertices_.end(), {s.x, s.y, s.z});
    }
    builtIndices_.clear();
    // Every vertex is kept, used or not, so the original vertex numbers stay valid and only
    // triangles need filtering. One or two indices left over at the end form no triangle and are
    // dropped.
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        bool valid = true;
        for (size_t k = 0; k < 3; ++k)
            valid = valid && indices[i + k] >= 0 && indices[i + k] < static_cast<int>(vertices.size());
        if (valid) builtIndices_.insert(builtIndices_.end(), indices.begin() + i, indices.begin() + i + 3);
    }
    if (builtIndices_.size() != indices.size())
        Log("MeshCollider on " + object().Path() +
            ": triangles with vertex numbers out of range were left out");
    // With no usable triangle there is nothing to build a tree over. The empty shape also makes
    // RayIntersect report a miss, because its cast to a triangle mesh fails.
    if (builtIndices_.empty()) return MakeBullet<btEmptyShape>();
    meshData_ = MakeBullet<btTriangleIndexVertexArray>(
        static_cast<int>(builtIndices_.size() / 3), builtIndices_.data(), 3 * sizeof(int),
        static_cast<int>(vertices.size()), scaledVertices_.data(), 3 * sizeof(float));
    return MakeBullet<btBvhTriangleMeshShape>(meshData_.get(), true);
}

bool MeshCollider::RayIntersect(const glm::vec3& origin, const glm::vec3& dir, float maxDistance,
                                float& distance, glm::vec3& normal) const {
    auto* mesh = dynamic_cast<btBvhTriangleMeshShape*>(shape_.get());
    if (!mesh) return false;
    // The ends are in the shape's frame but carry no scale, since the scale is already in the
    // vertices.
    btVector3 from = ToBt(ToLocal(origin)), to = ToBt(ToLocal(origin + dir * maxDistance));
    struct Closest : btTriangleRaycastCallback {
        using btTriangleRaycastCallback::btTriangleRaycastCallback;
        btVector3 normal{0, 0, 0};
        bool hit = false;
        // The returned value becomes the new m_hitFraction, so each accepted hit shortens the ray
        // and only triangles at least as near can replace it. Whatever order the triangles come
        // in, the nearest is left.
        btScalar reportHit(const btVector3& n, btScalar fraction, int, int) override {
            if (fraction <= m_hitFraction) {
                normal = n;
                hit = true;
                return fraction;
            }
            return m_hitFraction;
        }
    } callback(from, to);
    mesh->performRaycast(&callback, from, to);
    if (!callback.hit) return false;
    // The fraction is measured along the whole segment: 0.25 of a maxDistance of 20 is 5.
    distance = callback.m_hitFraction * maxDistance;
    glm::vec3 n = rotation_ * glm::normalize(ToGlm(callback.normal));
    // The normal is turned against the ray, so a hit from either side of a triangle gives one
    // facing the ray's origin.
    normal = glm::dot(n, dir) > 0 ? -n : n;
    return true;
}

void MeshCollider::AppendWorldTriangles(std::vector<glm::vec3>& out, std::vector<int>& outIndices) const {
    const glm::mat4& m = transform().localToWorld();
    int base = static_cast<int>(out.size());
    // Applies the object's full matrix to the unscaled vertices, so no built shape is needed. The
    // index test repeats BuildShape's, so the same triangles are left out.
    for (const glm::vec3& v : vertices) out.push_back(glm::vec3(m * glm::vec4(v, 1)));
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        bool valid = true;
        for (size_t k = 0; k < 3; ++k)
            valid = valid && indices[i + k] >= 0 && indices[i + k] < static_cast<int>(vertices.size());
        if (valid)
            for (size_t k = 0; k < 3; ++k) outIndices.push_back(base + indices[i + k]);
    }
}

void MeshCollider::AppendDebugLines(std::vector<DebugLine>& lines, const glm::vec4& colour) const {
    for (size_t i = 0; i + 2 < builtIndices_.size(); i += 3)
        for (size_t k = 0; k < 3; ++k) {
            // Draws the triangles that were actually built, so nothing appears before the first
            // build. The remainder joins the third corner back to the first, and an edge shared by
            // two triangles is drawn twice.
            int a = builtIndices_[i + k], b = builtIndices_[i + (k + 1) % 3];
            lines.push_back({ToWorld(glm::vec3(scaledVertices_[3 * a], scaledVertices_[3 * a + 1],
                                               scaledVertices_[3 * a + 2])),
                             ToWorld(glm::vec3(scaledVertices_[3 * b], scaledVertices_[3 * b + 1],
                                               scaledVertices_[3 * b + 2])),
                             colour});
        }
}

void MeshCollider::Describe(Fields& f) {
    Collider::Describe(f);
    f("vertices", vertices);
    f("indices", indices);
}

} // namespace nb
