/*
 * Builds the one shared signal when it is first asked for.
 */
#include "engine/core/Application.h"

namespace nb {

Signal<>& Application::focusLost() {
    static Signal<> signal;
    return signal;
}

} // namespace nb
