/*
 * Keeps a component's enabled state and its cached dispatch flag in step, sends the matching
 * enable and disable hooks, and hands its start and its routines to the scene. Warnings already
 * logged sit in one set shared by all components, from which the destructor removes its own
 * entries.
 */
#include "engine/core/Component.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <set>
#include <typeinfo>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace nb {

namespace {
// Warnings already given, by component (handle index and generation) and message.
using WarningKey = std::pair<uint64_t, std::string>;
// Never freed: components still alive at program exit end after static destruction.
std::set<WarningKey>& Warned() {
    static auto* warned = new std::set<WarningKey>;
    return *warned;
}
uint64_t KeyOf(const Object& o) {
    // The index fills the high 32 bits and the generation the low ones: index 2, generation 5
    // gives 0x200000005.
    return uint64_t{o.HandleIndex()} << 32 | o.HandleGeneration();
}
} // namespace

Component::~Component() {
    std::set<WarningKey>& warned = Warned();
    if (warned.empty()) return;
    uint64_t key = KeyOf(*this);
    // Pairs sort by key first and the empty string sorts before every other, so this range holds
    // exactly this component's messages.
    warned.erase(warned.lower_bound({key, std::string()}), warned.lower_bound({key + 1, std::string()}));
}

void Component::WarnOnce(const std::string& message) const {
    if (Warned().insert({KeyOf(*this), message}).second)
        Log(TypeName() + " on " + (object_ ? object_->Path() : std::string("?")) + ": " + message);
}

Scene& Component::scene() const {
    return object_->scene();
}

std::string ShortTypeName(const std::type_info& type) {
    const char* mangled = type.name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 ? demangled.get() : mangled;
    size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string Component::TypeName() const {
    return ShortTypeName(typeid(*this));
}

void Component::RefreshDispatch() {
    dispatch_ = started_ && enabled_ && !destroying_ && object_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Refreshed before the early return below, so the flag is right even when no hook is sent.
    RefreshDispatch();
    if (!woken_ || !object_->activeInHierarchy() || destroying_) return;
    if (enabled) {
        enableNotified_ = true;
        OnEnable();
        if (!started_) scene().QueueStart(*this);
    } else if (enableNotified_) {
        // OnDisable goes out only to answer an OnEnable that was sent.
        enableNotified_ = false;
        OnDisable();
    }
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && object_->activeInHierarchy();
}

void Component::StartRoutine(Routine routine) {
    // A routine that finished without suspending leaves the scene nothing to resume.
    if (routine.done()) return;
    scene().AddRoutine(*this, routine.Release());
}

void Component::StopAllRoutines() {
    scene().StopRoutines(*this);
}

} // namespace nb
