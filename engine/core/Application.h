#pragma once
#include "engine/core/Signal.h"

namespace nb {

// What happens to the app as a whole, as the platform layer hears it.
class Application {
public:
    // The player turned away: the window lost the input focus, was minimised or hidden, or the app
    // is going to the background (where the system may end it without warning).
    static Signal<>& focusLost();

    // The player chose to quit (the menu's 退出游戏): the window's loop ends after this frame and
    // the game closes as when its window is closed. TakeQuitRequest answers once and clears it.
    static void RequestQuit();
    static bool TakeQuitRequest();
};

} // namespace nb
