#pragma once
#include <functional>
#include <string>

namespace nb {

class Component;

// Lets the scenario runner's `@Type` paths read a type's static single-instance slot by name.
void RegisterInstanceSlot(const std::string& typeName, std::function<Component*()> read);
// The component in the slot, or null (no such slot, or it reads null).
Component* ReadInstanceSlot(const std::string& typeName, bool* known = nullptr);

template <class T> struct InstanceSlotRegistrar {
    explicit InstanceSlotRegistrar(const char* name) {
        RegisterInstanceSlot(name, [] { return static_cast<Component*>(T::instance.get()); });
    }
};

} // namespace nb

// Put in the component's .cpp, inside namespace nb: NB_INSTANCE_SLOT(GameManager);
#define NB_INSTANCE_SLOT(T) static const ::nb::InstanceSlotRegistrar<T> nbInstanceSlot##T(#T)
