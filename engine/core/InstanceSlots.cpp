/*
 * Keeps one process-wide map from type name to a function that reads that type's slot; registering
 * a name again replaces its reader.
 */
#include "engine/core/InstanceSlots.h"

#include <map>

namespace nb {

namespace {
// Built on first use, so registrars running during static initialisation find it ready.
std::map<std::string, std::function<Component*()>>& Slots() {
    static std::map<std::string, std::function<Component*()>> slots;
    return slots;
}
} // namespace

void RegisterInstanceSlot(const std::string& typeName, std::function<Component*()> read) {
    Slots()[typeName] = std::move(read);
}

Component* ReadInstanceSlot(const std::string& typeName, bool* known) {
    auto it = Slots().find(typeName);
    if (known) *known = it != Slots().end();
    return it == Slots().end() ? nullptr : it->second();
}

} // namespace nb
