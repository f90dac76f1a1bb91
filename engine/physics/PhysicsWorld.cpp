/*
 * Keeps a Bullet dynamics world in step with the scene's colliders and rigidbodies, steps it, and
 * turns its contacts into enter, stay and exit calls on components. Registering a collider only
 * marks the structure dirty; the next sync decides whether it joins its body's compound shape or
 * gets a collision object of its own. A step syncs transforms into Bullet, applies drag and
 * forces, limits fast bodies, simulates, writes poses back, and calls the hooks last, when the
 * contact tables are settled. Raycasts sync first as well, but use Bullet just to find candidates
 * and leave the exact test to the colliders.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletMath.h"

namespace nb {

namespace {

constexpr float kTriggerContact = 0.0f; // a trigger needs real overlap
constexpr float kSolidContact = 0.005f; // resting contacts hover about zero
constexpr int kMoverSyncs = 30;         // syncs a collider stays on the per-ray list after it last moved

// Resolves both kinds of owner to a body: a compound carries its Rigidbody directly, while a
// standalone collider is asked for the one it hangs on. A collider without a body gives null.
Rigidbody* BodyOf(const btCollisionObject* o) {
    if (o->getUserIndex() == kOwnerBody) return static_cast<Rigidbody*>(o->getUserPointer());
    if (o->getUserIndex() == kOwnerCollider)
        return static_cast<Collider*>(o->getUserPointer())->attachedRigidbody();
    return nullptr;
}

// Keeps the parts of one body from meeting each other.
struct OverlapFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        Rigidbody* b0 = BodyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        // The null test comes first because two objects without a body would otherwise compare
        // null with null and pass for parts of the same body.
        return !b0 || b0 != BodyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
    }
};

// Whether `watcher` lets itself be tested against `other` (see Collider::meetsOnly).
bool MayMeet(const btCollisionObject* watcher, const btCollisionObject* other) {
    if (watcher->getUserIndex() != kOwnerCollider) return true;
    // An unset meetsOnly means no restriction, so the pair is refused only when a wanted object is
    // named and the other side is not it.
    const SceneObject* only = static_cast<const Collider*>(watcher->getUserPointer())->meetsOnly.get();
    if (!only) return true;
    if (other->getUserIndex() == kOwnerCollider)
        return &static_cast<const Collider*>(other->getUserPointer())->object() == only;
    if (other->getUserIndex() != kOwnerBody) return true;
    // The answer holds for the whole compound: one shape on the wanted object lets the entire body
    // through, its other shapes included.
    for (const Collider* shape : static_cast<const Rigidbody*>(other->getUserPointer())->shapes())
        if (&shape->object() == only) return true;
    return false;
}

// Both sides are asked, so a single refusal skips the pair. It stays in Bullet's pair cache and is
// asked again next step, which lets a later change of meetsOnly take effect.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // A pair already under test goes on being tested, so its contacts still end as they should.
    if (!pair.m_algorithm && (!MayMeet(a, b) || !MayMeet(b, a))) return;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// The tolerance grows with the largest component of `b`, the scale the shape was built with. For b
// = (100, 1, 1) it is 0.001, on every axis; at scales of 1 or less it stays at 0.00001. This keeps
// rounding in the matrices from rebuilding shapes.
bool ScaleChanged(const glm::vec3& a, const glm::vec3& b) {
    glm::vec3 d = glm::abs(a - b);
    return std::max({d.x, d.y, d.z}) > 1e-5f * std::max(1.0f, std::max({b.x, b.y, b.z}));
}

bool IsDynamic(const Collider* c) {
    return c->attachedRigidbody() && !c->attachedRigidbody()->isKinematic;
}

} // namespace

// The Bullet world holds plain pointers to the dispatcher, broadphase, solver and configuration,
// so they must exist before it and outlive it.
PhysicsWorld::PhysicsWorld()
    : config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get())),
      filter_(std::make_unique<OverlapFilter>()) {
    // The filter is consulted when a pair is first formed, so it has to be in place before any
    // object is added.
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    dispatcher_->setNearCallback(NearCallback);
    world_->setGravity(btVector3(0, 0, 0)); // each body gets its own, following useGravity
    // Bullet now refreshes the boxes of active objects only. Code that moves or reshapes a static
    // collider must call updateSingleAabb itself, or the broadphase goes on finding it at its old
    // place.
    world_->setForceUpdateAllAabbs(false);
    // Push overlapping bodies apart by position only, at any depth: the default adds the separating
    // push to the velocity for overlaps under 4 cm, so a small body held still against another (a
    // mosquito drawing blood) would keep drifting away.
    world_->getSolverInfo().m_splitImpulse = 1;
    // Overlap distances are negative, so a threshold of 0 takes in every overlapping contact.
    world_->getSolverInfo().m_splitImpulsePenetrationThreshold = 0;
}

PhysicsWorld::~PhysicsWorld() {
    // Whatever is still registered (objects moved on to another scene) lets go of this world.
    for (Collider* c : colliders_) {
        // A broadphase handle means the object is currently in a Bullet world; a standalone object
        // can exist without one after Detach, which keeps it for reuse.
        if (c->standalone_ && c->standalone_->getBroadphaseHandle())
            world_->removeCollisionObject(c->standalone_.get());
        c->world_ = nullptr;
        c->body_ = nullptr;
        c->inCompound_ = false;
    }
    for (Rigidbody* b : bodies_) {
        if (b->body_) world_->removeRigidBody(b->body_.get());
        // The body goes before the compound because it holds a plain pointer to that shape.
        b->body_.reset();
        b->compound_.reset();
        b->children_.clear();
        b->world_ = nullptr;
    }
}

// ---- registration ----

void PhysicsWorld::AddCollider(Collider& c) {
    // Adding a collider twice does nothing. No Bullet object is made here: Resolve sees that the
    // collider is not placed yet and attaches it.
    if (c.world_ == this) return;
    c.world_ = this;
    c.body_ = nullptr;
    c.inCompound_ = false;
    // A count above zero stands for being on movers_. RemoveCollider takes the collider off that
    // list but leaves the count, so without this reset a collider added again could move and never
    // be listed.
    c.moverFrames_ = 0;
    colliders_.push_back(&c);
    structureDirty_ = true;
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    if (c.world_ != this) return;
    // Detach clears c.body_, so the body is remembered here for the rebuild that follows.
    Rigidbody* body = c.body_;
    Detach(c);
    if (body && body->compoundDirty_) RebuildCompound(*body); // the compound must not keep our shape
    std::erase(colliders_, &c);
    std::erase(movers_, &c);
    c.world_ = nullptr;

    // Pairs are erased before any hook runs, because a hook may add or remove colliders and change
    // pairs_ under the loop.
    std::vector<Event> exits;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.a == &c || it->second.b == &c) {
            exits.push_back(Event{it->second.a, it->second.b, Phase::Exit, it->second.trigger, {}});
            it = pairs_.erase(it);
        } else {
            ++it;
        }
    }
    for (const Event& e : exits) Deliver(e);
}

// Starts the body with an empty compound and zero mass. The real mass, inertia, freezes and
// gravity come from SyncBody, and the shapes from Resolve.
void PhysicsWorld::AddBody(Rigidbody& b) {
    if (b.world_ == this) return;
    b.world_ = this;
    bodies_.push_back(&b);
    b.compound_ = MakeBullet<btCompoundShape>(false);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, b.compound_.get());
    b.body_ = MakeBullet<btRigidBody>(info);
    b.body_->setUserPointer(&b);
    b.body_->setUserIndex(kOwnerBody);
    // Without this flag each addRigidBody would overwrite the body's gravity with the world's
    // zero, and SyncBody re-adds bodies often.
    b.body_->setFlags(b.body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    b.body_->setActivationState(DISABLE_DEACTIVATION);
    // Bullet's damping stays off because PhysicsStep applies drag and angularDrag itself.
    b.body_->setDamping(0, 0);
    btTransform t = ToBt(b.transform().position(), b.transform().rotation());
    b.body_->setWorldTransform(t);
    b.body_->setInterpolationWorldTransform(t);
    b.syncedMatrix_ = b.transform().localToWorld();
    b.body_->setLinearVelocity(ToBt(b.velocity_));
    b.body_->setAngularVelocity(ToBt(b.angularVelocity_));
    // -1 matches no mass of zero or more and no freeze mask (0 to 63), so the first SyncBody sets
    // both.
    b.builtMass_ = -1;
    b.builtFreeze_ = -1;
    b.builtKinematic_ = b.isKinematic;
    if (b.isKinematic)
        b.body_->setCollisionFlags(b.body_->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    world_->addRigidBody(b.body_.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    b.compoundDirty_ = true;
    structureDirty_ = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& b) {
    if (b.world_ != this) return;
    // The velocities are kept on the component before the Bullet body goes, and AddBody hands them
    // back if the body is registered again.
    b.velocity_ = b.velocity();
    b.angularVelocity_ = b.angularVelocity();
    world_->removeRigidBody(b.body_.get());
    // Every collider of this body is let go, standalone triggers and meshes too, not just the
    // compound's children. They stay registered, and the next Resolve finds them another body
    // further up or makes them static.
    for (Collider* c : colliders_)
        if (c->body_ == &b) Detach(*c);
    b.children_.clear();
    b.body_.reset();
    b.compound_.reset();
    b.world_ = nullptr;
    std::erase(bodies_, &b);
    structureDirty_ = true;
}

// Components of other kinds are ignored, and one registered elsewhere is turned away by the world_
// check in the remove methods.
void PhysicsWorld::OnComponentDestroyed(Component& component) {
    if (auto* c = dynamic_cast<Collider*>(&component))
        RemoveCollider(*c);
    else if (auto* b = dynamic_cast<Rigidbody*>(&component))
        RemoveBody(*b);
}

// Climbs from the collider's own object towards the root, so the nearest body wins. A body not
// registered here is passed over, and the collider falls to the next one up.
Rigidbody* PhysicsWorld::FindBody(const Collider& c) const {
    for (const SceneObject* o = &c.object(); o; o = o->Parent())
        for (Rigidbody* b : o->GetComponents<Rigidbody>())
            if (b->world_ == this) return b;
    return nullptr;
}

// ---- structure: which collider is part of which body ----

void PhysicsWorld::Resolve() {
    // Re-attaches the colliders whose body, shape settings or trigger state no longer match what
    // was built, and those not placed at all. Compounds are rebuilt once at the end, so a body
    // that gains ten colliders is rebuilt once and not ten times.
    structureDirty_ = false;
    for (Collider* c : colliders_) {
        Rigidbody* want = FindBody(*c);
        // The trigger state counts because it decides between compound and standalone object, not
        // just a flag.
        bool stale = !c->shape_ || c->ShapeParams() != c->builtParams_ || c->isTrigger != c->builtTrigger_;
        bool placed = c->inCompound_ || (c->standalone_ && c->standalone_->getBroadphaseHandle());
        if (want != c->body_ || stale || !placed) {
            Detach(*c);
            Attach(*c, want);
        }
    }
    for (Rigidbody* b : bodies_)
        if (b->compoundDirty_) RebuildCompound(*b);
}

// Expects a detached collider: it adds to children_ or to the Bullet world without looking for an
// earlier entry.
void PhysicsWorld::Attach(Collider& c, Rigidbody* body) {
    glm::vec3 scale;
    c.CurrentPose(c.position_, c.rotation_, scale);
    // Recording the matrix and stamp used here lets the SyncCollider that follows see the collider
    // as unmoved.
    c.syncedMatrix_ = c.transform().localToWorld();
    c.syncedStamp_ = c.transform().worldStamp();
    if (!c.shape_ || c.ShapeParams() != c.builtParams_ || ScaleChanged(scale, c.scale_)) {
        auto shape = c.BuildShape(scale);
        // The kept collision object must point to the new shape before the next line releases the
        // old one.
        if (c.standalone_) c.standalone_->setCollisionShape(shape.get());
        c.shape_ = std::move(shape);
        c.builtParams_ = c.ShapeParams();
        c.scale_ = scale;
    }
    c.body_ = body;
    c.builtTrigger_ = c.isTrigger;
    bool mesh = dynamic_cast<MeshCollider*>(&c) != nullptr;
    // Solid, non-mesh shapes of a body move as one through its compound. Their order in children_
    // becomes the child index in Bullet, which SyncTransforms and ColliderFrom rely on.
    if (body && !c.isTrigger && !mesh) {
        body->children_.push_back(&c);
        body->compoundDirty_ = true;
        c.inCompound_ = true;
        return;
    }
    if (!c.standalone_) c.standalone_ = MakeBullet<btCollisionObject>();
    btCollisionObject& o = *c.standalone_;
    o.setCollisionShape(c.shape_.get());
    o.setWorldTransform(ToBt(c.position_, c.rotation_));
    o.setUserPointer(&c);
    o.setUserIndex(kOwnerCollider);
    int flags = c.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    int group, mask;
    if (body) { // a trigger or mesh of a body: follows its transform, meets static colliders too
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        // Bullet skips pairs where both sides sleep, so the object is kept awake to go on
        // reporting overlaps.
        o.forceActivationState(DISABLE_DEACTIVATION);
        group = btBroadphaseProxy::DefaultFilter;
        mask = btBroadphaseProxy::AllFilter;
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        o.forceActivationState(ACTIVE_TAG);
        group = btBroadphaseProxy::StaticFilter;
        // Static objects leave their own group out of the mask: the group is 2, and 2 & ~2 is 0,
        // so two static colliders never form a pair, not even when one is a trigger.
        mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter;
    }
    o.setCollisionFlags(flags);
    world_->addCollisionObject(&o, group, mask);
}

// Undoes either kind of placement and does nothing for a collider that has none. The compound
// still lists the shape until RebuildCompound runs; the dirty flag asks for that. The shape and
// the standalone object are kept for the next Attach.
void PhysicsWorld::Detach(Collider& c) {
    if (c.inCompound_ && c.body_) {
        std::erase(c.body_->children_, &c);
        c.body_->compoundDirty_ = true;
    } else if (c.standalone_ && c.standalone_->getBroadphaseHandle()) {
        world_->removeCollisionObject(c.standalone_.get());
    }
    c.inCompound_ = false;
    c.body_ = nullptr;
}

// Empties the compound and refills it in the order of children_. Scale plays no part in the child
// poses, since it is already built into the shapes.
void PhysicsWorld::RebuildCompound(Rigidbody& b) {
    b.compoundDirty_ = false;
    b.childMoved_ = false;
    auto& compound = static_cast<btCompoundShape&>(*b.compound_);
    while (compound.getNumChildShapes() > 0)
        compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    // Child poses are relative to the body. With the body at (5, 0, 0) turned 90 degrees about Y,
    // a collider at (5, 0, 1) gets the local position (-1, 0, 0). Nothing is shifted to a
    // centroid, so the body's origin is also its centre of mass.
    glm::quat inv = glm::inverse(b.transform().rotation());
    glm::vec3 origin = b.transform().position();
    for (Collider* c : b.children_)
        compound.addChildShape(ToBt(inv * (c->position_ - origin), inv * c->rotation_), c->shape_.get());
    b.builtMass_ = -1; // inertia follows the shape
    world_->updateSingleAabb(b.body_.get());
}

// ---- keeping Bullet's copy in step with the transforms ----

void PhysicsWorld::SyncBody(Rigidbody& b) {
    // Carries changes made on the component into Bullet. The order matters: the kinematic switch
    // and a compound rebuild both reset builtMass_, so they have to come before the mass block.
    btRigidBody& body = *b.body_;
    if (b.isKinematic != b.builtKinematic_) {
        // Bullet sorts bodies by their flags as they are added, so the flag is changed while the
        // body is out of the world.
        world_->removeRigidBody(&body);
        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        body.setCollisionFlags(b.isKinematic ? flags | btCollisionObject::CF_KINEMATIC_OBJECT : flags);
        world_->addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        b.builtKinematic_ = b.isKinematic;
        b.builtMass_ = -1;
    }
    if (b.compoundDirty_) RebuildCompound(b);
    if (b.mass != b.builtMass_) {
        // The raw value is stored, not the clamped one below; otherwise a mass of 0 would differ
        // on each sync and re-add the body every time.
        b.builtMass_ = b.mass;
        // Bullet treats zero mass as immovable, which is wanted for a kinematic body. A dynamic
        // body set to 0 gets 0.0001 and still moves.
        float mass = b.isKinematic ? 0.0f : std::max(b.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (mass > 0) {
            if (static_cast<btCompoundShape&>(*b.compound_).getNumChildShapes() > 0)
                b.compound_->calculateLocalInertia(mass, inertia);
            if (inertia.length2() <= 0) inertia.setValue(0.004f * mass, 0.004f * mass, 0.004f * mass);
        }
        // The world files bodies as static or moving when they are added: re-add after a mass change.
        world_->removeRigidBody(&body);
        body.setMassProps(mass, inertia);
        body.updateInertiaTensor();
        world_->addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        body.forceActivationState(DISABLE_DEACTIVATION);
    }
    // One bit per axis, so a single comparison spots any change. Freezing position Y and rotation
    // Z gives 2 + 32 = 34.
    int freeze = b.freezePositionX | b.freezePositionY << 1 | b.freezePositionZ << 2 |
                 b.freezeRotationX << 3 | b.freezeRotationY << 4 | b.freezeRotationZ << 5;
    if (freeze != b.builtFreeze_) {
        b.builtFreeze_ = freeze;
        // A factor of 0 stops movement along that axis and 1 leaves it free, hence the negation.
        body.setLinearFactor(btVector3(!b.freezePositionX, !b.freezePositionY, !b.freezePositionZ));
        body.setAngularFactor(btVector3(!b.freezeRotationX, !b.freezeRotationY, !b.freezeRotationZ));
    }
    // Set on each sync, so a change to the world's gravity, useGravity or isKinematic needs no
    // tracking of its own.
    body.setGravity(b.useGravity && !b.isKinematic ? ToBt(gravity) : btVector3(0, 0, 0));
    const glm::mat4& m = b.transform().localToWorld();
    // WriteBack stores the matrix it produced, so a difference here comes from something other
    // than the simulation.
    if (m != b.syncedMatrix_) { // moved by code
        b.syncedMatrix_ = m;
        btTransform t = ToBt(b.transform().position(), b.transform().rotation());
        body.setWorldTransform(t);
        // Moving the interpolation pose along makes this a jump for a dynamic body. A kinematic
        // one keeps its old pose there, from which Bullet works out the velocity it passes on to
        // what it touches.
        if (!b.isKinematic) body.setInterpolationWorldTransform(t);
        world_->updateSingleAabb(&body);
    }
}

// Returns whether the collider has moved. The stamp is the cheap test; the matrix is compared
// after it because a transform can be touched and still end up where it was.
bool PhysicsWorld::SyncCollider(Collider& c) {
    const Transform& t = c.transform();
    if (t.worldStamp() == c.syncedStamp_) return false; // not touched since: the pose is the same
    c.syncedStamp_ = t.worldStamp();
    const glm::mat4& m = t.localToWorld();
    if (m == c.syncedMatrix_) return false;
    c.syncedMatrix_ = m;
    glm::vec3 scale;
    c.CurrentPose(c.position_, c.rotation_, scale);
    if (ScaleChanged(scale, c.scale_)) {
        auto shape = c.BuildShape(scale);
        if (c.standalone_) c.standalone_->setCollisionShape(shape.get());
        // The swap keeps the old shape alive in the local until the end of this block, while the
        // compound that still points to it is rebuilt.
        std::swap(c.shape_, shape);
        c.scale_ = scale;
        if (c.inCompound_) RebuildCompound(*c.body_); // before the old shape goes
    }
    if (c.standalone_ && c.standalone_->getBroadphaseHandle()) {
        c.standalone_->setWorldTransform(ToBt(c.position_, c.rotation_));
        world_->updateSingleAabb(c.standalone_.get());
    }
    // The child pose in the compound is not corrected here: SyncTransforms does it once per body,
    // after all its colliders have been read.
    if (c.inCompound_) c.body_->childMoved_ = true;
    return true;
}

void PhysicsWorld::SyncTransforms() {
    // These settings are plain values that can change without notice, so each full sync compares
    // them with what was built.
    for (Collider* c : colliders_)
        if (c->isTrigger != c->builtTrigger_ || c->ShapeParams() != c->builtParams_) structureDirty_ = true;
    if (structureDirty_) Resolve();
    for (Rigidbody* b : bodies_) SyncBody(*b);
    for (Collider* c : colliders_) {
        if (SyncCollider(*c)) {
            // A move sets the count to 30, and every sync without one takes off 1. The 30th still
            // sync in a row brings it to 0 and drops the collider from movers_. The zero test
            // keeps it from being listed twice.
            if (c->moverFrames_ == 0) movers_.push_back(c);
            c->moverFrames_ = kMoverSyncs;
        } else if (c->moverFrames_ > 0 && --c->moverFrames_ == 0) {
            std::erase(movers_, c);
        }
    }
    for (Rigidbody* b : bodies_) {
        if (b->compoundDirty_) {
            RebuildCompound(*b);
        } else if (b->childMoved_) {
            // The children only moved, so their poses are updated in place. The index is valid
            // because children_ and the compound still have the same order; a change to children_
            // sets compoundDirty_ and takes the other branch.
            b->childMoved_ = false;
            glm::quat inv = glm::inverse(b->transform().rotation());
            glm::vec3 origin = b->transform().position();
            for (int i = 0; i < static_cast<int>(b->children_.size()); ++i) {
                Collider* c = b->children_[i];
                static_cast<btCompoundShape&>(*b->compound_)
                    .updateChildTransform(i, ToBt(inv * (c->position_ - origin), inv * c->rotation_), false);
            }
            // The updates above pass false to put off this box, so it is computed once and not
            // once per child.
            static_cast<btCompoundShape&>(*b->compound_).recalculateLocalAabb();
            world_->updateSingleAabb(b->body_.get());
        }
        // A rebuild after the first SyncBody has reset builtMass_, so the inertia is worked out
        // again before anything is simulated.
        if (b->builtMass_ != b->mass) SyncBody(*b);
    }
    syncedFrame_ = Time::frameCount;
}

void PhysicsWorld::PrepareQuery() {
    // The first query of a frame, or the first after a step or a structure change, pays for a full
    // sync. Later ones check the bodies and movers_, so a collider that has long been still and
    // moves after that is picked up by the next full sync.
    if (structureDirty_ || syncedFrame_ != Time::frameCount) {
        SyncTransforms();
        return;
    }
    // Within a frame only what has been seen moving lately is checked again.
    for (Rigidbody* b : bodies_) SyncBody(*b);
    for (Collider* c : movers_) SyncCollider(*c);
}

// ---- the step ----

void PhysicsWorld::PhysicsStep(float step) {
    // Must run before anything touches Bullet's bodies, since it may rebuild, re-add or re-place
    // them.
    SyncTransforms();
    for (Rigidbody* b : bodies_) {
        if (b->isKinematic) continue;
        btRigidBody& body = *b->body_;
        // With drag 2 and a step of 0.02 the velocity is multiplied by 0.96. With drag 100 the
        // factor would be -1 and throw the body backwards, so it stops at 0.
        if (b->drag > 0)
            body.setLinearVelocity(body.getLinearVelocity() * std::max(0.0f, 1 - b->drag * step));
        if (b->angularDrag > 0)
            body.setAngularVelocity(body.getAngularVelocity() * std::max(0.0f, 1 - b->angularDrag * step));
        if (b->pendingForce_ != glm::vec3(0)) body.applyCentralForce(ToBt(b->pendingForce_));
        b->pendingForce_ = glm::vec3(0);
    }
    // Comes after drag so that it judges the reduced velocity, and before the step so that its cut
    // takes effect in it.
    SweepFastBodies(step);
    // Zero substeps makes Bullet advance by exactly `step` in one go, without its own fixed-step
    // accumulator.
    world_->stepSimulation(step, 0);
    WriteBack();
    syncedFrame_ = -1; // bodies moved their children: the next query re-syncs everything
    CollectContacts();
    // The list is taken out of the member before delivery, so the loop does not depend on events_
    // while hooks run. A moved-from vector has no promised content, hence the clear.
    std::vector<Event> events = std::move(events_);
    events_.clear();
    for (const Event& e : events) Deliver(e);
}

// Bullet sweeps only convex bodies between steps, and ours are compounds: a body that would pass a
// surface within this step is slowed to stop where a sphere of its size first meets it.
void PhysicsWorld::SweepFastBodies(float step) {
    // Finds the nearest solid thing in the way. The body itself would be hit at once, and
    // triggers, which have no contact response, must not slow anything down.
    struct Solid final : btCollisionWorld::ClosestConvexResultCallback {
        const btCollisionObject* self;
        Solid(const btVector3& from, const btVector3& to, const btCollisionObject* me)
            : ClosestConvexResultCallback(from, to), self(me) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return other != self && other->hasContactResponse() &&
                   ClosestConvexResultCallback::needsCollision(proxy);
        }
    };
    for (Rigidbody* b : bodies_) {
        if (b->isKinematic || !b->continuousCollision) continue;
        btVector3 centre;
        btScalar radius = 0;
        b->compound_->getBoundingSphere(centre, radius);
        // A body without shapes has nothing to sweep. Written this way round, the test also turns
        // away a NaN radius.
        if (!(radius > 0)) continue;
        btRigidBody& body = *b->body_;
        btVector3 velocity = body.getLinearVelocity() + body.getGravity() * step; // as the step will
        btVector3 from = body.getWorldTransform().getOrigin(), to = from + velocity * step;
        // With radius 0.1 and a step of 0.02, a body slower than 2.5 units per second moves less
        // than 0.05 and is left to the normal contacts.
        if ((to - from).length() < radius * 0.5f) continue; // the step's own contacts will do
        btSphereShape sphere(radius * 0.8f);
        btTransform start(btQuaternion::getIdentity(), from), end(btQuaternion::getIdentity(), to);
        Solid hit(from, to, &body);
        world_->convexSweepTest(&sphere, start, end, hit);
        if (!hit.hasHit()) continue;
        // Only the speed into the surface is cut: along it, the body slides on as before.
        btVector3 normal = hit.m_hitNormalWorld;
        // The normal points back from the surface, so a negative value means the body is heading
        // into it; one moving away or along it is left alone.
        btScalar into = velocity.dot(normal);
        if (into >= 0) continue;
        // For velocity (3, -10, 0), normal (0, 1, 0) and a hit at 0.25 of the way, into is -10 and
        // 7.5 is added to y. The result (3, -2.5, 0) covers just the quarter up to the surface and
        // keeps its sideways speed.
        velocity -= normal * (into * (1 - hit.m_closestHitFraction));
        // The step adds gravity again, so the share counted in above is taken out.
        body.setLinearVelocity(velocity - body.getGravity() * step);
    }
}

// Kinematic bodies are skipped because their transforms lead and Bullet follows.
void PhysicsWorld::WriteBack() {
    for (Rigidbody* b : bodies_) {
        if (b->isKinematic) continue;
        const btTransform& t = b->body_->getWorldTransform();
        b->transform().SetPosition(ToGlm(t.getOrigin()));
        b->transform().SetRotation(ToGlm(t.getRotation()));
        // Read back from the transform and not built from Bullet's pose: the slightest rounding
        // difference would make SyncBody take the result for a move by code.
        b->syncedMatrix_ = b->transform().localToWorld();
    }
}

// ---- contacts ----

uint64_t PhysicsWorld::PairKey(const Collider& a, const Collider& b) {
    // The smaller index goes into the high half, so the order of the arguments does not matter: 7
    // and 3 give 3 << 32 | 7 either way.
    uint64_t x = a.HandleIndex(), y = b.HandleIndex();
    return x < y ? x << 32 | y : y << 32 | x;
}

// For a body, the contact's child index picks the collider. This holds as long as children_ is
// unchanged since the compound was built, which is so between the sync and CollectContacts. An
// index out of range is resolved only when there is a single child.
Collider* PhysicsWorld::ColliderFrom(const btCollisionObject* o, int childIndex) {
    if (o->getUserIndex() == kOwnerCollider) return static_cast<Collider*>(o->getUserPointer());
    if (o->getUserIndex() != kOwnerBody) return nullptr;
    auto& children = static_cast<Rigidbody*>(o->getUserPointer())->children_;
    if (childIndex >= 0 && childIndex < static_cast<int>(children.size())) return children[childIndex];
    return children.size() == 1 ? children[0] : nullptr;
}

void PhysicsWorld::CollectContacts() {
    // Each pair remembers the first and the latest step it was seen in. Comparing those with this
    // number tells new, lasting and ended contacts apart.
    ++stepId_;
    for (int i = 0, n = dispatcher_->getNumManifolds(); i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        for (int k = 0, points = m->getNumContacts(); k < points; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            Collider* ca = ColliderFrom(m->getBody0(), p.m_index0);
            Collider* cb = ColliderFrom(m->getBody1(), p.m_index1);
            if (!ca || !cb || ca == cb) continue;
            bool trigger = ca->isTrigger || cb->isTrigger;
            // Bullet keeps points whose surfaces are still slightly apart, with a positive
            // distance. Those do not count as touching beyond the limit for their kind.
            if (p.getDistance() > (trigger ? kTriggerContact : kSolidContact)) continue;
            // A trigger reports as soon as one side has a body, kinematic or not; a solid contact
            // needs a body that is moved by the simulation.
            if (trigger ? !ca->attachedRigidbody() && !cb->attachedRigidbody()
                        : !IsDynamic(ca) && !IsDynamic(cb))
                continue;
            // A missing key creates an empty Pair, and its unset `a` is what marks the contact as
            // new below.
            Pair& pair = pairs_[PairKey(*ca, *cb)];
            if (pair.a && pair.trigger != trigger && pair.firstStep != stepId_) {
                // A collider switched between trigger and solid while touching: the old kind of
                // contact ends and the new one begins.
                events_.push_back(Event{pair.a, pair.b, Phase::Exit, pair.trigger, {}});
                pair = Pair{};
            }
            if (!pair.a) { // new this step
                pair.a = ca;
                pair.b = cb;
                pair.trigger = trigger;
                pair.firstStep = stepId_;
            }
            // Points are gathered in the first step only, because Enter is the one event that
            // carries them.
            if (pair.firstStep == stepId_ && !trigger) {
                glm::vec3 normal = ToGlm(p.m_normalWorldOnB);
                // Bullet's normal points from its second body to its first. Another manifold may
                // list the same two colliders the other way round, so it is turned to point from
                // pair.b to pair.a throughout.
                if (pair.a != ca) normal = -normal;
                pair.points.push_back(
                    {(ToGlm(p.getPositionWorldOnA()) + ToGlm(p.getPositionWorldOnB())) * 0.5f, normal,
                     p.getDistance()});
            }
            pair.seenStep = stepId_;
        }
    }
    std::vector<Event> enters, stays;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        Pair& pair = it->second;
        // A pair not seen in this step has ended. One with an empty side is dropped as well, and
        // Deliver then discards its event.
        if (pair.seenStep != stepId_ || !pair.a || !pair.b) {
            events_.push_back(Event{pair.a, pair.b, Phase::Exit, pair.trigger, {}});
            it = pairs_.erase(it);
            continue;
        }
        // A new trigger pair gets both Enter and Stay in its first step. Solid pairs get no Stay.
        if (pair.firstStep == stepId_)
            enters.push_back(Event{pair.a, pair.b, Phase::Enter, pair.trigger, std::move(pair.points)});
        if (pair.trigger) stays.push_back(Event{pair.a, pair.b, Phase::Stay, true, {}});
        pair.points.clear();
        ++it;
    }
    // Exits are already in the list, so hooks see all exits first, then enters, then stays.
    for (Event& e : enters) events_.push_back(std::move(e));
    for (Event& e : stays) events_.push_back(std::move(e));
}

void PhysicsWorld::Deliver(const Event& e) {
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    // The event holds handles, so a collider destroyed since it was queued shows up as null here.
    // An exit goes on without the checks below, because RemoveCollider sends it when the collider
    // is already unregistered.
    if (!a || !b) return;
    if (e.phase != Phase::Exit) {
        // A hook may have switched one side off since; its exit has been delivered then.
        if (!Registered(a) || !Registered(b)) return;
        if (!pairs_.count(PairKey(*a, *b))) return;
    }
    DeliverTo(*a, *b, e.phase, e.trigger, e.points, false);
    // The first side's hooks may have removed either collider, and the exit was then sent from
    // there; an Enter after it would never be closed.
    if (e.phase != Phase::Exit && (!Registered(a) || !Registered(b))) return;
    DeliverTo(*b, *a, e.phase, e.trigger, e.points, true);
}

// Calls the hooks on the collider's own object and, if that is a different one, on the object of
// its body, so a script on the body hears about contacts of its parts.
void PhysicsWorld::DeliverTo(Collider& self, Collider& other, Phase phase, bool trigger,
                             const std::vector<ContactPoint>& points, bool flipNormals) {
    SceneObject* targets[2] = {&self.object(), nullptr};
    if (self.attachedRigidbody() && &self.attachedRigidbody()->object() != &self.object())
        targets[1] = &self.attachedRigidbody()->object();
    Collision collision;
    if (!trigger) {
        collision.collider = &other;
        collision.object = &other.object();
        collision.rigidbody = other.attachedRigidbody();
        collision.contacts = points;
        // The stored normal points towards the pair's first collider. Turned for the second, it
        // points from `other` to `self` for both receivers.
        if (flipNormals)
            for (ContactPoint& p : collision.contacts) p.normal = -p.normal;
        glm::vec3 mine = self.attachedRigidbody() ? self.attachedRigidbody()->velocity() : glm::vec3(0);
        glm::vec3 theirs = other.attachedRigidbody() ? other.attachedRigidbody()->velocity() : glm::vec3(0);
        // The other's velocity as seen from this side: falling at (0, -3, 0) onto something at
        // rest gives (0, 3, 0).
        collision.relativeVelocity = theirs - mine;
    }
    for (SceneObject* o : targets) {
        // Tested for each target in turn, since hooks on the first may have switched off or
        // destroyed the second.
        if (!o || !o->activeInHierarchy() || o->destroying()) continue;
        // By index: hooks may add components.
        for (size_t i = 0; i < o->components().size(); ++i) {
            Component* c = o->components()[i].get();
            if (!c->isActiveAndEnabled()) continue;
            if (trigger) {
                if (phase == Phase::Enter)
                    c->OnTriggerEnter(other);
                else if (phase == Phase::Stay)
                    c->OnTriggerStay(other);
                else
                    c->OnTriggerExit(other);
            } else {
                // There is no Stay branch because CollectContacts creates that phase for triggers
                // only.
                if (phase == Phase::Enter)
                    c->OnCollisionEnter(collision);
                else if (phase == Phase::Exit)
                    c->OnCollisionExit(collision);
            }
        }
    }
}

// ---- queries ----

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                           RaycastHit& hit, uint32_t layerMask, QueryTriggers triggers) {
    // The direction may have any length; it is normalised, so distances come out in world units. A
    // zero direction, a NaN or a range that is not positive counts as a miss.
    float length = glm::length(direction);
    if (!(length > 1e-12f) || !(maxDistance > 0)) return false;
    glm::vec3 dir = direction / length;
    // The cap keeps the end point finite when the caller passes infinity.
    float reach = std::min(maxDistance, 1e6f);
    PrepareQuery();

    // Bullet hands over the objects whose boxes the ray crosses, in no useful order, so the
    // nearest exact hit so far is kept in `best`.
    struct Visitor final : btBroadphaseRayCallback {
        glm::vec3 origin, dir;
        float best;
        uint32_t mask;
        bool withTriggers;
        Collider* collider = nullptr;
        glm::vec3 normal{0};
        void Test(Collider* c) {
            // Masking with 31 keeps the shift within the 32 bits: layer 33 tests bit 1.
            if (!(mask & (1u << (c->object().layer & 31)))) return;
            if (c->isTrigger && !withTriggers) return;
            float t;
            glm::vec3 n;
            // The first hit is taken even at exactly the full range. After that a hit must be
            // strictly nearer, so of two equal ones the first tested stays.
            if (c->RayIntersect(origin, dir, best, t, n) && (t < best || !collider)) {
                best = t;
                collider = c;
                normal = n;
            }
        }
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o->getUserIndex() == kOwnerCollider)
                Test(static_cast<Collider*>(o->getUserPointer()));
            else if (o->getUserIndex() == kOwnerBody)
                for (Collider* c : static_cast<Rigidbody*>(o->getUserPointer())->shapes()) Test(c);
            return true;
        }
    } visitor;
    visitor.origin = origin;
    visitor.dir = dir;
    visitor.best = reach;
    visitor.mask = layerMask;
    visitor.withTriggers = triggers == QueryTriggers::Collide;
    btVector3 d = ToBt(dir);
    for (int i = 0; i < 3; ++i) {
        // Bullet's box test multiplies by the inverse direction; a huge number stands in for an
        // axis the ray does not move along, where the division would be by zero. Straight down,
        // (0, -1, 0), has inverse y of -1 and signs 0, 1, 0.
        visitor.m_rayDirectionInverse[i] = d[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / d[i];
    }
    visitor.m_signs[0] = visitor.m_rayDirectionInverse[0] < 0;
    visitor.m_signs[1] = visitor.m_rayDirectionInverse[1] < 0;
    visitor.m_signs[2] = visitor.m_rayDirectionInverse[2] < 0;
    visitor.m_lambda_max = reach;
    broadphase_->rayTest(ToBt(origin), ToBt(origin + dir * reach), visitor);
    // On a miss the caller's `hit` is left untouched.
    if (!visitor.collider) return false;
    hit.collider = visitor.collider;
    hit.object = &visitor.collider->object();
    hit.rigidbody = visitor.collider->attachedRigidbody();
    hit.distance = visitor.best;
    hit.point = origin + dir * visitor.best;
    hit.normal = visitor.normal;
    return true;
}

std::vector<DebugLine> PhysicsWorld::DebugLines() {
    PrepareQuery();
    std::vector<DebugLine> lines;
    for (Collider* c : colliders_) {
        // The trigger test comes first, so a trigger on a body is drawn green, not blue. Grey is
        // for solid colliders without a body.
        glm::vec4 colour = c->isTrigger             ? glm::vec4(0.2f, 0.9f, 0.3f, 1)
                           : c->attachedRigidbody() ? glm::vec4(0.3f, 0.5f, 1, 1)
                                                    : glm::vec4(0.6f, 0.6f, 0.6f, 1);
        c->AppendDebugLines(lines, colour);
    }
    return lines;
}

// Asks the physics world of the scene that is active at the time of the call.
bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                      uint32_t layerMask, QueryTriggers triggers) {
    return SceneManager::Active().System<PhysicsWorld>().Raycast(origin, direction, maxDistance, hit,
                                                                 layerMask, triggers);
}

// For callers that only want to know whether something is in the way; the hit details are thrown
// away.
bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                      uint32_t layerMask, QueryTriggers triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

} // namespace nb
