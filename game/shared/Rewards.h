#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"

namespace nb {

// What each rewarded advert gives, by the reward's name: the screen that asks for a reward puts
// its handler here when it starts, and the advert caller hands every reward that comes back to
// the handler of that exact name. A name nobody has put here, or one whose screen is gone (a menu
// reward arriving in a level), is dropped.
namespace Rewards {

// The screen's handler for `name`, replacing an earlier one; it goes with the screen.
void On(std::string name, Component& screen, std::function<void()> handler);
// Runs the handler for `name`; false when there is none.
bool Grant(std::string_view name);

} // namespace Rewards

} // namespace nb
