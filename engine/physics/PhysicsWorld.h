#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btDbvtBroadphase;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
struct btOverlapFilterCallback;
class btCollisionObject;

namespace nb {

enum class QueryTriggers { Collide, Ignore };
constexpr uint32_t kAllLayers = 0xffffffffu;

struct RaycastHit {
    Collider* collider = nullptr;
    SceneObject* object = nullptr; // the collider's object
    Rigidbody* rigidbody = nullptr;
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float distance = 0;
};

// The scene's physics, on Bullet; made on demand with scene.System<PhysicsWorld>().
//
// Contacts are worked out after each step from the engine's contact manifolds and delivered to every
// enabled component on the collider's own object and, when the collider belongs to a body on another
// (ancestor) object, on the body's object too. Per step: exits first, then enters, then stays. A trigger
// pair gets Enter on its first step and Stay on every step it overlaps, the first included. Trigger
// events need a Rigidbody (kinematic will do) on at least one side; solid contact events need a dynamic
// body on one side. When a collider is disabled, deactivated or destroyed its exits are delivered at
// once (to the other side; to its own side too unless its object is going away or inactive).
class PhysicsWorld final : public SceneSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    glm::vec3 gravity{0, -9.81f, 0};

    void PhysicsStep(float step) override;
    void OnComponentDestroyed(Component& component) override;

    // The closest hit within maxDistance (exact: nothing farther counts). Colliders containing the
    // origin are skipped, so a ray cast from inside one's own collider finds what lies beyond.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                 uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);

    // Outlines of every collider: grey static, blue on a body, green trigger.
    std::vector<DebugLine> DebugLines();

    // Brings the engine's copy of every collider and body up to date with the transforms.
    void SyncTransforms();
    size_t colliderCount() const { return colliders_.size(); }
    // The engine world itself, for benchmarks against the raw library.
    btDiscreteDynamicsWorld& bulletWorld() { return *world_; }

private:
    friend class Collider;
    friend class Rigidbody;
    struct Pair {
        Ref<Collider> a, b;
        bool trigger = false;
        uint32_t seenStep = 0;
        uint32_t firstStep = 0;
        std::vector<ContactPoint> points; // from a's side, first step only
    };
    enum class Phase { Enter, Stay, Exit };
    struct Event {
        Ref<Collider> a, b;
        Phase phase;
        bool trigger;
        std::vector<ContactPoint> points;
    };

    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b);

    void Resolve();
    void Attach(Collider& c, Rigidbody* body);
    void Detach(Collider& c);
    bool SyncCollider(Collider& c);
    void SyncBody(Rigidbody& b);
    void RebuildCompound(Rigidbody& b);
    void PrepareQuery();
    void WriteBack();
    void SweepFastBodies(float step);
    void CollectContacts();
    void Deliver(const Event& e);
    void DeliverTo(Collider& self, Collider& other, Phase phase, bool trigger,
                   const std::vector<ContactPoint>& points, bool flipNormals);
    bool Registered(const Collider* c) const { return c && c->world_ == this; }
    Rigidbody* FindBody(const Collider& c) const;
    static Collider* ColliderFrom(const btCollisionObject* object, int childIndex);
    static uint64_t PairKey(const Collider& a, const Collider& b);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;

    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::vector<Collider*> movers_;
    std::unordered_map<uint64_t, Pair> pairs_;
    std::vector<Event> events_;
    uint32_t stepId_ = 0;
    int syncedFrame_ = -1;
    bool structureDirty_ = false;
};

// Shorthands on the active scene's physics world.
struct Physics {
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                        RaycastHit& hit, uint32_t layerMask = kAllLayers,
                        QueryTriggers triggers = QueryTriggers::Collide);
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                        uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
};

} // namespace nb
