// What the fuzz targets share: a broken promise that says which and aborts (libFuzzer keeps the
// input), and a scratch folder of their own, in memory where there is one.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#define Require(holds)                                                                                       \
    do {                                                                                                     \
        if (!(holds)) {                                                                                      \
            std::fprintf(stderr, "%s:%d: %s does not hold\n", __FILE__, __LINE__, #holds);                   \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

namespace nb::fuzz {

// /dev/shm/nb-NAME-fuzz-PID (or the same under the temporary folder); not created here.
inline std::filesystem::path ScratchFolder(const std::string& name) {
    namespace fs = std::filesystem;
    fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    return base / ("nb-" + name + "-fuzz-" + std::to_string(getpid()));
}

} // namespace nb::fuzz
