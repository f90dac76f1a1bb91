#include "engine/core/Component.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include "engine/core/Scene.h"

namespace nb {

Component::~Component() = default;

Transform& Component::transform() const {
    return object_->transform();
}
Scene& Component::scene() const {
    return object_->scene();
}

std::string Component::TypeName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 ? demangled.get() : mangled;
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

void Component::RefreshDispatch() {
    dispatch_ = started_ && enabled_ && !destroying_ && object_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    RefreshDispatch();
    if (!woken_ || !object_->activeInHierarchy() || destroying_) return;
    if (enabled) {
        enableNotified_ = true;
        OnEnable();
        if (!started_) scene().QueueStart(*this);
    } else if (enableNotified_) {
        enableNotified_ = false;
        OnDisable();
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_->activeInHierarchy();
}

void Component::StartRoutine(Routine routine) {
    if (routine.done()) return;
    scene().AddRoutine(*this, routine.Release());
}

void Component::StopAllRoutines() {
    scene().StopRoutines(*this);
}

} // namespace nb
