/*
 * Runs the wake, enable, start and disable hooks of components as their object, or an ancestor of
 * it, is switched on and off, and turns objects into slash-separated paths and back. Attach covers
 * a component that joins an object, while SetActive and RefreshActivation cover a change of state
 * and carry it down the Transform hierarchy. Both paths share the flags woken_ and enableNotified_
 * on the component, which are set before the hook is called.
 */
#include "engine/core/SceneObject.h"

#include <utility>

#include "engine/core/Scene.h"
#include "engine/core/SceneManager.h"

namespace nb {

SceneObject::~SceneObject() = default;

// The back pointers are filled in before the scene or a hook sees the component. On a scene that
// is not live, or an inactive object, it is only registered and its hooks wait.
void SceneObject::Attach(std::unique_ptr<Component> component, uint8_t hooks, const void* typeKey) {
    Component& c = *component;
    c.object_ = this;
    c.hooks_ = hooks;
    c.typeKey_ = typeKey;
    components_.push_back(std::move(component));
    scene_->RegisterComponent(c);
    if (scene_->live() && activeInHierarchy_ && !destroying_) {
        c.woken_ = true;
        c.OnWake();
        // Tested after OnWake because that hook may itself disable the component, destroy it or
        // switch the object off.
        if (c.enabled_ && !c.destroying_ && activeInHierarchy_) {
            c.enableNotified_ = true;
            c.OnEnable();
            scene_->QueueStart(c);
        }
    }
}

int SceneObject::ChildCount() const {
    return transform_->childCount();
}
SceneObject& SceneObject::Child(int index) const {
    return transform_->GetChild(index)->object();
}
SceneObject* SceneObject::Parent() const {
    Transform* p = transform_->parent();
    return p ? &p->object() : nullptr;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool was = activeInHierarchy_;
    activeSelf_ = active;
    RefreshActivation(was);
}

void SceneObject::UpdateActivation() {
    SceneObject* parent = Parent();
    activeInHierarchy_ = activeSelf_ && (!parent || parent->activeInHierarchy_);
}

// The caller passes the old state because UpdateActivation overwrites it; hooks run only when the
// two differ.
void SceneObject::RefreshActivation(bool wasActive) {
    UpdateActivation();
    for (auto& c : components_) c->RefreshDispatch();
    bool now = activeInHierarchy_;
    if (now != wasActive && scene_->live()) {
        if (now) {
            // Indexed, with the size read again each turn, because a hook may attach a component
            // and reallocate the vector.
            for (size_t i = 0; i < components_.size(); ++i) {
                Component& c = *components_[i];
                if (c.destroying_) continue;
                if (!c.woken_) {
                    c.woken_ = true;
                    c.OnWake();
                }
                if (c.enabled_ && !c.enableNotified_ && activeInHierarchy_) {
                    c.enableNotified_ = true;
                    c.OnEnable();
                    if (!c.started_) scene_->QueueStart(c);
                }
            }
        } else {
            for (size_t i = 0; i < components_.size(); ++i) {
                Component& c = *components_[i];
                if (c.enableNotified_) {
                    c.enableNotified_ = false;
                    c.OnDisable();
                }
            }
        }
    }
    // Each child's own flag still holds its old value here. A child with activeSelf_ false goes
    // from false to false when its parent changes, so none of its hooks run.
    for (int i = 0; i < ChildCount(); ++i) {
        SceneObject& child = Child(i);
        child.RefreshActivation(child.activeInHierarchy_);
    }
}

std::string SceneObject::Path() const {
    std::string path = name;
    for (SceneObject* p = Parent(); p; p = p->Parent()) path = p->name + "/" + path;
    return path;
}

std::string PathOfObject(const Object* target) {
    if (auto* object = dynamic_cast<const SceneObject*>(target)) return object->Path();
    if (auto* component = dynamic_cast<const Component*>(target)) return component->object().Path();
    return "";
}

namespace {
const Scene* pathScene = nullptr; // set by PathsInScene
} // namespace

// Scopes nest: each keeps the scene before it and puts it back, so they must end in reverse order.
PathsInScene::PathsInScene(const Scene& scene) : previous_(std::exchange(pathScene, &scene)) {}
PathsInScene::~PathsInScene() {
    pathScene = previous_;
}

SceneObject* ResolveObjectPath(const Json& value) {
    std::string path = value.get<std::string>();
    SceneObject* object = (pathScene ? *pathScene : SceneManager::Active()).Find(path);
    if (!object) throw FieldError("no object at " + Excerpt(value));
    return object;
}

} // namespace nb
