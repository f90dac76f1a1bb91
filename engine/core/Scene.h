#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/SceneObject.h"

namespace nb {

class Scene;

// An engine service that lives with one scene (physics world, navigation, animation, UI ...).
// The main loop calls its hooks at fixed points of the frame.
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // Lower runs first among systems in AfterFrame.
    virtual int order() const { return 0; }
    virtual void BeforeFrame() {}        // input and user-interface events
    virtual void PhysicsStep(float) {}   // after every OnPhysicsStep of a step
    virtual void AfterRoutines(float) {} // navigation agents, animation
    virtual void Render() {}             // windowed runs only
    virtual void OnComponentDestroyed(Component&) {}
    Scene* scene = nullptr;
};

// A template object: a function that builds a fresh hierarchy and returns its root.
using Prefab = std::function<SceneObject&(Scene&, Transform* parent)>;

class Scene {
public:
    explicit Scene(std::string name);
    ~Scene(); // ends the scene: every object is destroyed, every Ref into it reads null
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    // Objects made while the scene is live wake at once; while it is being built, on activation.
    SceneObject& CreateObject(std::string name, Transform* parent = nullptr);
    // Builds a template; the whole hierarchy wakes once it is complete.
    SceneObject& Instantiate(const Prefab& prefab, Transform* parent = nullptr);

    const std::vector<SceneObject*>& roots() const { return roots_; }
    // "A/B/C" from the root objects by name.
    SceneObject* Find(std::string_view path) const;
    SceneObject* FindWithTag(std::string_view tag) const;
    template <class T> T* FindComponent(bool includeInactive = false) const {
        for (SceneObject* root : roots_)
            if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> FindComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        for (SceneObject* root : roots_)
            for (T* t : root->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
        return out;
    }

    template <class S> S& System() {
        auto it = systemsByType_.find(typeid(S));
        if (it != systemsByType_.end()) return static_cast<S&>(*it->second);
        auto system = std::make_unique<S>();
        S& ref = *system;
        AddSystem(typeid(S), std::move(system));
        return ref;
    }
    template <class S> S* FindSystem() const {
        auto it = systemsByType_.find(typeid(S));
        return it == systemsByType_.end() ? nullptr : static_cast<S*>(it->second);
    }
    const std::vector<std::unique_ptr<SceneSystem>>& systems() const { return systems_; }

    // Destroys at the end of the frame (or `delay` seconds of game time later).
    void Destroy(SceneObject& object, float delay = 0);
    void Destroy(Component& component, float delay = 0);

    bool live() const { return live_; }
    // True while the scene is being torn down (its objects are going, all at once).
    bool ending() const { return ending_; }
    size_t objectCount() const { return objects_.size(); }
    // Every component's configuration warnings, inactive objects included, as "Type on path: ...".
    std::vector<std::string> ConfigurationWarnings() const;

    // ---- driven by the main loop ----
    void Activate();  // wakes and enables everything built so far
    void RunStarts(); // OnStart for components enabled since
    void RunPhysicsStep(float step);
    void RunFrame();
    void RunRoutines();
    void RunAfterRoutines(float dt);
    void RunLateFrame();
    void RunRender();
    void RunBeforeFrame();
    void RunDestroys(); // destroys that fell due
    // Objects marked to survive a scene change move into the next scene.
    void MarkPersistent(SceneObject& object);
    std::vector<std::unique_ptr<SceneObject>> TakePersistent();
    void Adopt(std::unique_ptr<SceneObject> root);
    // Destroys still due, carried over a scene change (those of survivors still happen).
    std::vector<std::pair<Ref<Object>, float>> TakePendingDestroys();
    void AddPendingDestroys(const std::vector<std::pair<Ref<Object>, float>>& pending);

    // ---- for engine internals ----
    void AddRoot(SceneObject& o) { roots_.push_back(&o); }
    void RemoveRoot(SceneObject& o);
    void MoveRoot(SceneObject& o, int index);
    void RegisterComponent(Component& c);
    void QueueStart(Component& c);
    void AddRoutine(Component& owner, Routine::Handle h);
    void StopRoutines(Component& owner);
    void WakeSubtree(SceneObject& o);

private:
    void AddSystem(std::type_index type, std::unique_ptr<SceneSystem> system);
    void DestroyNow(SceneObject& object);
    void DestroyComponentNow(Component& c);
    void CollectSubtree(SceneObject& o, std::vector<SceneObject*>& out);
    void CompactLists();

    struct PendingDestroy {
        Ref<Object> target;
        float due;
    };
    struct RoutineEntry {
        Component* owner;
        Routine::Handle handle;
        int startFrame;
    };

    std::string name_;
    bool live_ = false;
    bool ending_ = false;
    int buildDepth_ = 0;
    std::vector<std::unique_ptr<SceneSystem>> systems_;
    std::unordered_map<std::type_index, SceneSystem*> systemsByType_;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
    std::vector<Component*> frameList_, physicsList_, lateList_;
    std::vector<Component*> startQueue_;
    std::vector<RoutineEntry> routines_;
    Routine::Handle running_ = nullptr; // the routine being resumed
    bool stopRunning_ = false;          // it was stopped while it ran
    std::vector<PendingDestroy> pendingDestroys_;
    std::vector<SceneObject*> persistent_;
};

} // namespace nb
