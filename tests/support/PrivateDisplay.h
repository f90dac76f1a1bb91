#pragma once
#include <cstdlib>
#include <string>

namespace nb::test {

// Whether this machine can give a test an X server of its own.
inline bool HasPrivateDisplay() {
    return std::system("command -v Xvfb >/dev/null 2>&1") == 0;
}

// The words that, put before a shell command, run it on an X server of its own with the given
// screen (WIDTHxHEIGHTxDEPTH). GL drivers hold allocations until exit: the game under the
// sanitizers still checks memory errors, and our own leaks are checked by the in-process tests.
inline std::string OnPrivateDisplay(const std::string& screen = "1280x720x24") {
    return "ASAN_OPTIONS=detect_leaks=0 " NB_PRIVATE_DISPLAY " " + screen + " ";
}

} // namespace nb::test
