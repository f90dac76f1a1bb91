/*
 * Defines the scene's node: an object that owns its components, holds its active state and answers
 * typed lookups on itself, its descendants and its ancestors. AddComponent works out at compile
 * time which per-frame hooks a type overrides and passes that mask to Attach with the component.
 * Lookups go through As and pass over components being destroyed. Component's own lookup templates
 * are defined here too, since they need the complete SceneObject.
 */
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"

namespace nb {

class Scene;
class Transform;

// A member pointer has the type of the class that declares the member, so &T::OnFrame stays a
// Component pointer only while no class below Component declares OnFrame. A type overriding
// OnFrame and OnLateFrame yields kHookFrame | kHookLateFrame.
template <class T> constexpr uint8_t HooksOf() {
    uint8_t mask = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) mask |= kHookFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>)
        mask |= kHookPhysicsStep;
    if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>) mask |= kHookLateFrame;
    return mask;
}

class SceneObject final : public Object {
public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    ~SceneObject() override;

    Transform& transform() const { return *transform_; }
    Scene& scene() const { return *scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

    // With the scene live and the object active, OnWake and possibly OnEnable have run before this
    // returns, so values set through the reference come too late for them. The reference survives
    // later additions, since each component has its own heap allocation.
    template <class T, class... Args> T& AddComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        Attach(std::move(component), HooksOf<T>(), &ComponentTypeKey<T>::key);
        return ref;
    }
    template <class T> T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = As<T>(c.get()); t && !c->destroying_) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = As<T>(c.get()); t && !c->destroying_) out.push_back(t);
        return out;
    }
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    int ChildCount() const;
    SceneObject& Child(int index) const;
    SceneObject* Parent() const;

    // Scene path from the root ("House/Bedroom/Bed").
    std::string Path() const;
    bool destroying() const { return destroying_; }

    // Internal: after a parent change or SetActive, brings the subtree's hooks up to date.
    void RefreshActivation(bool wasActiveInHierarchy);

private:
    friend class Scene;
    friend class Transform;
    SceneObject() = default;
    void Attach(std::unique_ptr<Component> component, uint8_t hooks, const void* typeKey);
    // A final type has no subclasses: the component is one exactly when it was added as one.
    template <class T> static T* As(Component* c) {
        using Exact = std::remove_cv_t<T>;
        // The key matches only the exact type the component was added as, which is enough for a
        // final T. A base class, or an interface outside Component, needs dynamic_cast to find
        // derived types.
        if constexpr (std::is_final_v<Exact> && std::is_base_of_v<Component, Exact>)
            return c->typeKey_ == &ComponentTypeKey<Exact>::key ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    }
    void UpdateActivation();

    Scene* scene_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    // Cached result of activeSelf_ and the parent's own cached value: with activeSelf_ true under
    // an inactive parent, this is false.
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    size_t storeIndex_ = 0;
};

inline Transform& Component::transform() const {
    return object_->transform();
}
template <class T> T* Component::GetComponent() const {
    return object_->GetComponent<T>();
}
template <class T> T* Component::GetComponentInChildren(bool includeInactive) const {
    return object_->GetComponentInChildren<T>(includeInactive);
}
template <class T> T* Component::GetComponentInParent() const {
    return object_->GetComponentInParent<T>();
}

// A path with no object throws in ResolveObjectPath, while an object without a T gives null.
template <class T> T* ResolveRefTarget(const Json& value) {
    SceneObject* object = ResolveObjectPath(value);
    if constexpr (std::is_same_v<T, SceneObject>)
        return object;
    else
        return object->GetComponent<T>();
}

// Depth first, the object before its children. An inactive object cuts off its whole subtree
// unless includeInactive is set.
template <class T> T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (int i = 0, n = ChildCount(); i < n; ++i)
        if (T* t = Child(i).GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (int i = 0, n = ChildCount(); i < n; ++i)
        for (T* t : Child(i).GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

// Starts with the object itself and ignores active state, so a component on an inactive ancestor
// can be returned.
template <class T> T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->Parent())
        if (T* c = o->GetComponent<T>()) return c;
    return nullptr;
}

} // namespace nb

#include "engine/core/Transform.h"
