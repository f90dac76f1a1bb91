/*
 * Owns a scene's objects, systems and routines and drives their life from building to destruction
 * or handover. objects_ holds the objects themselves, while roots_, persistent_, the hook lists
 * and the start queue keep bare pointers that must be dropped before an object is freed.
 * Components wake in WakeSubtree, wait in the start queue for RunStarts, and get their frame hooks
 * from the lists while dispatch_ is set. Destroy only queues a target, and RunDestroys carries it
 * out. TakePersistent and Adopt move surviving objects to another scene without waking them again.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace nb {

Scene::Scene(std::string name) : name_(std::move(name)) {}

Scene::~Scene() {
    // Objects first (their OnDestroy may still talk to the systems), then the systems.
    ending_ = true;
    // DestroyNow takes each root out of roots_, so the loop walks a copy.
    std::vector<SceneObject*> roots = roots_;
    for (SceneObject* root : roots) DestroyNow(*root);
    // TakePersistent leaves the routines of the components it moves out in this list, so they end
    // here.
    for (RoutineEntry& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    objects_.clear();
    systemsByType_.clear();
    systems_.clear();
}

SceneObject& Scene::CreateObject(std::string name, Transform* parent) {
    auto object = std::unique_ptr<SceneObject>(new SceneObject());
    SceneObject& o = *object;
    o.name = std::move(name);
    o.scene_ = this;
    o.storeIndex_ = objects_.size();
    objects_.push_back(std::move(object));
    // The transform is the first component of every object; it has no hooks.
    ++buildDepth_;
    bool wasLive = live_;
    live_ = false;
    o.transform_ = &o.AddComponent<Transform>();
    live_ = wasLive;
    --buildDepth_;
    // Set by hand, so WakeSubtree passes over the transform and QueueStart refuses it.
    o.transform_->woken_ = o.transform_->started_ = true;
    if (parent) {
        o.transform_->parent_ = parent;
        parent->children_.push_back(o.transform_);
    } else {
        roots_.push_back(&o);
    }
    o.UpdateActivation();
    return o;
}

SceneObject& Scene::Instantiate(const Prefab& prefab, Transform* parent) {
    // The old value is kept because a prefab may call Instantiate itself: the inner call finds
    // live_ false and leaves the waking to the outermost one. In a scene not yet live, Activate
    // does it.
    bool wasLive = live_;
    live_ = false; // nothing wakes until the whole hierarchy is built
    SceneObject& root = prefab(*this, parent);
    live_ = wasLive;
    if (live_) WakeSubtree(root);
    return root;
}

// Parents wake before their children. Objects inactive in the hierarchy are passed over with
// woken_ still false, so a later call can wake them. A disabled component gets OnWake but no
// OnEnable.
void Scene::WakeSubtree(SceneObject& root) {
    std::vector<SceneObject*> all;
    CollectSubtree(root, all);
    for (SceneObject* o : all) {
        o->UpdateActivation();
        for (auto& c : o->components_) c->RefreshDispatch();
        if (!o->activeInHierarchy() || o->destroying_) continue;
        // Goes by index because OnWake may add components, which the loop then reaches too.
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.woken_ || c.destroying_) continue;
            c.woken_ = true;
            c.OnWake();
            // Tested after OnWake, which may have switched off the component or its object.
            if (c.enabled_ && !c.enableNotified_ && o->activeInHierarchy()) {
                c.enableNotified_ = true;
                c.OnEnable();
                QueueStart(c);
            }
        }
    }
}

void Scene::Activate() {
    // Set before the hooks run, so an Instantiate from inside one wakes its own objects. Roots
    // added that way are not in the copy below.
    live_ = true;
    std::vector<SceneObject*> roots = roots_;
    for (SceneObject* root : roots) WakeSubtree(*root);
}

// For "UI/Panel/Title" the root must be named "UI" and its transform looks up "Panel/Title". If
// that fails, the search goes on to the next root of the same name. Inactive objects are found
// too.
SceneObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (SceneObject* root : roots_) {
        if (root->name != first || root->destroying_) continue;
        if (slash == std::string_view::npos) return root;
        Transform* t = root->transform().Find(path.substr(slash + 1));
        if (t) return &t->object();
    }
    return nullptr;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
    std::vector<SceneObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->activeInHierarchy() && !o->destroying_ && o->tag == tag) return o;
        // Pushed last to first, so the first child is popped next and the search runs depth first
        // in hierarchy order.
        for (int i = o->ChildCount() - 1; i >= 0; --i) stack.push_back(&o->Child(i));
    }
    return nullptr;
}

void Scene::AddSystem(std::type_index type, std::unique_ptr<SceneSystem> system) {
    system->scene = this;
    // A second system of the same type takes over the lookup entry, but both stay in systems_ and
    // run.
    systemsByType_[type] = system.get();
    systems_.push_back(std::move(system));
    // Stable, so systems with equal order() run in the order they were added.
    std::stable_sort(systems_.begin(), systems_.end(),
                     [](const auto& a, const auto& b) { return a->order() < b->order(); });
}

void Scene::RemoveRoot(SceneObject& o) {
    auto it = std::find(roots_.begin(), roots_.end(), &o);
    if (it != roots_.end()) roots_.erase(it);
    std::erase(persistent_, &o); // only roots survive a scene change
}

void Scene::MoveRoot(SceneObject& o, int index) {
    RemoveRoot(o);
    // The index counts places after the removal: moving A to 2 in A, B, C gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(roots_.size()));
    roots_.insert(roots_.begin() + index, &o);
}

// A component can be in several lists at once. It stays listed while dispatch_ is off, and the Run
// methods skip it.
void Scene::RegisterComponent(Component& c) {
    if (c.hooks_ & kHookFrame) frameList_.push_back(&c);
    if (c.hooks_ & kHookPhysicsStep) physicsList_.push_back(&c);
    if (c.hooks_ & kHookLateFrame) lateList_.push_back(&c);
}

void Scene::QueueStart(Component& c) {
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    startQueue_.push_back(&c);
}

void Scene::RunStarts() {
    // The size is read anew each time, so components queued by an OnStart start in this same pass.
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        // Cleared even if the component is skipped below, so that QueueStart accepts it again
        // later.
        c->startQueued_ = false;
        if (c->started_ || c->destroying_ || !c->isActiveAndEnabled()) continue;
        c->started_ = true;
        c->RefreshDispatch();
        c->OnStart();
    }
    startQueue_.clear();
}

void Scene::RunPhysicsStep(float step) {
    // The count is fixed beforehand: a component registered during the pass waits for the next
    // one. Indexing stays valid if the list grows. RunFrame and RunLateFrame work the same way.
    for (size_t i = 0, n = physicsList_.size(); i < n; ++i) {
        Component* c = physicsList_[i];
        if (c->dispatch_) c->OnPhysicsStep();
    }
    for (auto& s : systems_) s->PhysicsStep(step);
}

void Scene::RunFrame() {
    for (size_t i = 0, n = frameList_.size(); i < n; ++i) {
        Component* c = frameList_[i];
        if (c->dispatch_) c->OnFrame();
    }
}

void Scene::RunLateFrame() {
    for (size_t i = 0, n = lateList_.size(); i < n; ++i) {
        Component* c = lateList_[i];
        if (c->dispatch_) c->OnLateFrame();
    }
}

void Scene::RunBeforeFrame() {
    for (auto& s : systems_) s->BeforeFrame();
}

void Scene::RunAfterRoutines(float dt) {
    for (auto& s : systems_) s->AfterRoutines(dt);
}

void Scene::RunRender() {
    for (auto& s : systems_) s->Render();
}

// The scene owns the handle from here on and must destroy it.
void Scene::AddRoutine(Component& owner, Routine::Handle h) {
    routines_.push_back(RoutineEntry{&owner, h, Time::frameCount});
}

// Entries are only emptied, not erased, because RunRoutines may be walking the list; it erases
// them at its end.
void Scene::StopRoutines(Component& owner) {
    for (RoutineEntry& r : routines_)
        if (r.owner == &owner && r.handle) {
            // A routine stopping its own owner's routines is still running: it goes once it yields.
            if (r.handle == running_)
                stopRunning_ = true;
            else
                r.handle.destroy();
            r.handle = nullptr;
        }
}

void Scene::RunRoutines() {
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineEntry& r = routines_[i];
        if (!r.handle) continue;
        // The owner pointer is still good here, since destroying a component first empties its
        // entries through StopRoutines. Only the object's activity counts, not the component's own
        // enabled_.
        if (r.owner->destroying_ || !r.owner->object_->activeInHierarchy_) { // routines end with their object
            r.handle.destroy();
            r.handle = nullptr;
            continue;
        }
        if (r.startFrame == Time::frameCount) continue; // started this frame: it already ran
        auto& promise = r.handle.promise();
        // A negative deadline means no wait. WaitSeconds{0.5} begun at time 10 stores 10.5, and
        // the routine is skipped until Time::time reaches that.
        if (promise.resumeAtScaled >= 0 && Time::time < promise.resumeAtScaled) continue;
        if (promise.resumeAtReal >= 0 && Time::unscaledTime < promise.resumeAtReal) continue;
        // Cleared before resuming, because the body may set a new deadline that clearing
        // afterwards would wipe out.
        promise.resumeAtScaled = promise.resumeAtReal = -1;
        Routine::Handle h = r.handle;
        running_ = h;
        h.resume(); // may add routines (and grow the vector), so no reference is kept over it
        running_ = nullptr;
        bool stopped = stopRunning_;
        stopRunning_ = false;
        if (stopped || h.done()) {
            h.destroy();
            // StopRoutines may have emptied the entry already; otherwise it must not keep a
            // destroyed handle.
            for (RoutineEntry& e : routines_)
                if (e.handle == h) e.handle = nullptr;
        }
    }
    std::erase_if(routines_, [](const RoutineEntry& r) { return !r.handle; });
}

// The delay is in game time: 2 seconds asked for at time 10 gives a due time of 12. With no delay
// the object still lives until RunDestroys.
void Scene::Destroy(SceneObject& object, float delay) {
    pendingDestroys_.push_back(PendingDestroy{Ref<Object>(&object), Time::time + delay});
}

void Scene::Destroy(Component& component, float delay) {
    if (dynamic_cast<Transform*>(&component)) return; // a transform goes only with its object
    pendingDestroys_.push_back(PendingDestroy{Ref<Object>(&component), Time::time + delay});
}

void Scene::RunDestroys() {
    if (pendingDestroys_.empty()) return;
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (PendingDestroy& p : pendingDestroys_) (p.due <= Time::time ? due : later).push_back(p);
    // Replaced before any handler runs, so a Destroy called from one lands in the new list and
    // waits for the next call.
    pendingDestroys_ = std::move(later);
    for (PendingDestroy& p : due) {
        Object* target = p.target.get();
        // The target may have gone earlier in this batch, with its parent or through a second
        // request for it.
        if (!target) continue;
        if (auto* o = dynamic_cast<SceneObject*>(target))
            DestroyNow(*o);
        else if (auto* c = dynamic_cast<Component*>(target))
            DestroyComponentNow(*c);
    }
}

// Lists parents before their children. WakeSubtree relies on this order, and DestroyNow walks it
// backwards to free children first.
void Scene::CollectSubtree(SceneObject& o, std::vector<SceneObject*>& out) {
    out.push_back(&o);
    for (int i = 0; i < o.ChildCount(); ++i) CollectSubtree(o.Child(i), out);
}

void Scene::DestroyComponentNow(Component& c) {
    if (c.destroying_) return;
    // OnDisable is sent only to a component that was told of OnEnable, and OnDestroy only to one
    // that has woken.
    if (c.enableNotified_) {
        c.enableNotified_ = false;
        c.OnDisable();
    }
    if (c.woken_) c.OnDestroy();
    // Must come before CompactLists, which finds the entries to drop by this flag.
    c.destroying_ = true;
    c.dispatch_ = false;
    for (auto& s : systems_) s->OnComponentDestroyed(c);
    StopRoutines(c);
    CompactLists();
    std::erase(startQueue_, &c);
    auto& list = c.object_->components_;
    // Frees the component, so c must not be used after this.
    list.erase(std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; }));
}

void Scene::DestroyNow(SceneObject& root) {
    if (root.destroying_) return;
    std::vector<SceneObject*> all;
    CollectSubtree(root, all);
    // The whole subtree is marked before any hook runs, so Find skips these objects as roots and a
    // nested DestroyNow on one returns at once.
    for (SceneObject* o : all) o->destroying_ = true;
    // All OnDisable calls in the subtree come before the first OnDestroy, while every object in it
    // still exists.
    for (SceneObject* o : all)
        for (size_t i = 0; i < o->components_.size(); ++i) { // a handler may add a component
            Component& c = *o->components_[i];
            if (c.enableNotified_) {
                c.enableNotified_ = false;
                c.OnDisable();
            }
        }
    for (SceneObject* o : all)
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            // The transform has woken_ set without ever getting OnWake, so it is left out by name.
            if (c.woken_ && &c != o->transform_) c.OnDestroy();
            c.destroying_ = true;
            c.dispatch_ = false;
            for (auto& s : systems_) s->OnComponentDestroyed(c);
            StopRoutines(c);
        }
    CompactLists();
    std::erase_if(startQueue_, [](Component* c) { return c->destroying_; });
    for (SceneObject* o : all) std::erase(persistent_, o);

    Transform& t = root.transform();
    // The parent or the root list holds a bare pointer, which has to go before the object is
    // freed.
    if (t.parent_) {
        auto& siblings = t.parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), &t));
        t.parent_ = nullptr;
    } else {
        RemoveRoot(root);
    }
    // Free the objects, deepest first; swap-remove keeps the store dense.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        SceneObject* o = *it;
        size_t index = o->storeIndex_;
        std::unique_ptr<SceneObject> doomed = std::move(objects_[index]);
        // With four objects and index 1, the last moves from 3 to 1 and its storeIndex_ must
        // follow, or its own removal would hit the wrong entry.
        if (index != objects_.size() - 1) {
            objects_[index] = std::move(objects_.back());
            objects_[index]->storeIndex_ = index;
        }
        objects_.pop_back();
        // Children go first, so the transform has none left here.
        doomed->components_.clear();
    }
}

// Call this after setting destroying_ and before freeing, or the lists keep dangling pointers.
void Scene::CompactLists() {
    auto dead = [](Component* c) { return c->destroying_; };
    std::erase_if(frameList_, dead);
    std::erase_if(physicsList_, dead);
    std::erase_if(lateList_, dead);
}

void Scene::MarkPersistent(SceneObject& object) {
    if (object.Parent()) object.transform().SetParent(nullptr, true); // only roots survive
    // Marking twice keeps one entry, so TakePersistent moves the object once.
    if (std::find(persistent_.begin(), persistent_.end(), &object) == persistent_.end())
        persistent_.push_back(&object);
}

std::vector<std::unique_ptr<SceneObject>> Scene::TakePersistent() {
    std::vector<std::unique_ptr<SceneObject>> out;
    // RemoveRoot erases from persistent_, so the loop needs a copy.
    std::vector<SceneObject*> survivors = persistent_;
    for (SceneObject* root : survivors) {
        if (root->destroying_) continue;
        std::vector<SceneObject*> all;
        CollectSubtree(*root, all);
        for (SceneObject* o : all) {
            for (auto& c : o->components_) {
                std::erase(frameList_, c.get());
                std::erase(physicsList_, c.get());
                std::erase(lateList_, c.get());
                if (c->startQueued_) {
                    std::erase(startQueue_, c.get());
                    c->startQueued_ = false; // Adopt queues it again in the next scene
                }
            }
        }
        RemoveRoot(*root);
        // Move the root's whole subtree out of the store; the root carries the list for Adopt.
        for (SceneObject* o : all) {
            size_t index = o->storeIndex_;
            std::unique_ptr<SceneObject> moved = std::move(objects_[index]);
            if (index != objects_.size() - 1) {
                objects_[index] = std::move(objects_.back());
                objects_[index]->storeIndex_ = index;
            }
            objects_.pop_back();
            // Parents come out before their children. Only ownership moves, so pointers and Refs
            // to the objects stay valid.
            out.push_back(std::move(moved));
        }
    }
    persistent_.clear();
    // Routines of survivors end with the old scene; their components may start new ones.
    return out;
}

std::vector<std::pair<Ref<Object>, float>> Scene::TakePendingDestroys() {
    std::vector<std::pair<Ref<Object>, float>> out;
    // The due time is absolute, so it carries over unchanged as long as the clock runs on.
    for (PendingDestroy& p : pendingDestroys_) out.emplace_back(p.target, p.due);
    pendingDestroys_.clear();
    return out;
}

void Scene::AddPendingDestroys(const std::vector<std::pair<Ref<Object>, float>>& pending) {
    for (auto& [target, due] : pending)
        if (target) pendingDestroys_.push_back(PendingDestroy{target, due});
}

void Scene::Adopt(std::unique_ptr<SceneObject> object) {
    SceneObject& o = *object;
    o.scene_ = this;
    o.storeIndex_ = objects_.size();
    objects_.push_back(std::move(object));
    if (!o.Parent()) {
        roots_.push_back(&o);
        // Listed again, so the object also survives the next scene change.
        persistent_.push_back(&o);
    }
    for (auto& c : o.components_) {
        if (c.get() == o.transform_) continue;
        RegisterComponent(*c);
        // Components that were enabled but not yet started get their OnStart in this scene; those
        // already started don't get it twice.
        if (c->enableNotified_ && !c->started_) QueueStart(*c);
    }
}

namespace {
// An object's warnings come before those of its children, each naming the component type and the
// object's path.
void CollectWarnings(const SceneObject& object, std::vector<std::string>& out) {
    for (const auto& component : object.components())
        for (const std::string& warning : component->ConfigurationWarnings())
            out.push_back(component->TypeName() + " on " + object.Path() + ": " + warning);
    for (int i = 0, n = object.ChildCount(); i < n; ++i) CollectWarnings(object.Child(i), out);
}
} // namespace

std::vector<std::string> Scene::ConfigurationWarnings() const {
    std::vector<std::string> out;
    for (const SceneObject* root : roots_) CollectWarnings(*root, out);
    return out;
}

} // namespace nb
