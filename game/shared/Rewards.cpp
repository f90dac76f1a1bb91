/*
 * Keeps one table from reward name to handler, filled by On and looked up by Grant, which leaves
 * the handler in place so it can serve again.
 */
#include "game/shared/Rewards.h"

#include <map>

namespace nb::Rewards {

namespace {

struct Handler {
    Ref<Component> screen;
    std::function<void()> give;
};

std::map<std::string, Handler, std::less<>>& Table() {
    static std::map<std::string, Handler, std::less<>> table;
    return table;
}

} // namespace

void On(std::string name, Component& screen, std::function<void()> handler) {
    Table()[std::move(name)] = Handler{Ref<Component>(&screen), std::move(handler)};
}

bool Grant(std::string_view name) {
    auto it = Table().find(name);
    if (it == Table().end()) return false;
    // The reference reads null once the screen is gone; its handler must not run then, so the
    // entry is dropped.
    if (!it->second.screen) {
        Table().erase(it);
        return false;
    }
    // A copy: the handler may put another one under its own name.
    std::function<void()> give = it->second.give;
    give();
    return true;
}

} // namespace nb::Rewards
