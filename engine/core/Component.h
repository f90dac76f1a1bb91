#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace nb {

class SceneObject;
class Transform;
class Scene;
class Collider;
struct Collision;

// Which per-frame hooks a component type overrides; only those lists visit it.
enum HookMask : uint8_t {
    kHookFrame = 1,
    kHookPhysicsStep = 2,
    kHookLateFrame = 4,
};

// One address per component type: lets a lookup of a final type compare a pointer instead of
// running a dynamic_cast over every component of the object.
template <class T> struct ComponentTypeKey { static constexpr char key = 0; };

class Component : public Object {
public:
    ~Component() override;

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    Scene& scene() const;
    // The type's own name (no namespace), as the scenario runner and dumps write it.
    std::string TypeName() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    // Lifecycle hooks, called by the main loop.
    virtual void OnWake() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnFrame() {}
    virtual void OnPhysicsStep() {}
    virtual void OnLateFrame() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Contacts, delivered after each physics step.
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(Collision&) {}
    virtual void OnCollisionExit(Collision&) {}

    // Every field, private state included, and the methods a test may call.
    virtual void Describe(Fields&) {}

    // What the content failed to set up for this component: a reference left empty, a route
    // marker missing, an animation state or parameter the code names that its controller lacks.
    // The scene lint builds every scene and expects none.
    virtual std::vector<std::string> ConfigurationWarnings() const { return {}; }
    // Logs a content fault once per component and message: "<Type> on <path>: <message>".
    void WarnOnce(const std::string& message) const;

    // Starts a routine owned by this component; it runs to its first suspension at once.
    void StartRoutine(Routine routine);
    void StopAllRoutines();

    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;

private:
    friend class SceneObject;
    friend class Scene;
    SceneObject* object_ = nullptr;
    bool enabled_ = true;
    bool woken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroying_ = false;
    bool enableNotified_ = false; // OnEnable sent and OnDisable not yet
    bool dispatch_ = false;       // started, enabled and active: the per-frame lists call it
    uint8_t hooks_ = 0;
    const void* typeKey_ = nullptr; // &ComponentTypeKey<exact type>::key
    void RefreshDispatch();
};

// For ConfigurationWarnings: notes a reference the content left empty.
inline void ExpectSet(std::vector<std::string>& warnings, bool set, const std::string& what) {
    if (!set) warnings.push_back(what + " is not set");
}

} // namespace nb

// Component's templates need the whole SceneObject.
#include "engine/core/SceneObject.h"
