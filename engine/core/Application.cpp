/*
 * Holds the app-wide focus signal, built on first use, and a quit flag that taking it clears.
 */
#include "engine/core/Application.h"

namespace nb {

Signal<>& Application::focusLost() {
    static Signal<> signal;
    return signal;
}

namespace {
bool g_quit = false;
}

void Application::RequestQuit() {
    g_quit = true;
}

bool Application::TakeQuitRequest() {
    bool was = g_quit;
    g_quit = false;
    return was;
}

} // namespace nb
