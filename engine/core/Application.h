#pragma once
#include "engine/core/Signal.h"

namespace nb {

// What happens to the app as a whole, as the platform layer hears it.
class Application {
public:
    // The player turned away: the window lost the input focus, was minimised or hidden, or the app
    // is going to the background (where the system may end it without warning).
    static Signal<>& focusLost();
};

} // namespace nb
