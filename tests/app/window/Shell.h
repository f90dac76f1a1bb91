#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace nb::test {

// Runs `command` in a shell, its standard output and error into `out`; its exit status.
inline int Shell(const std::string& command, std::string& out) {
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    out.clear();
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    return WEXITSTATUS(pclose(p));
}

} // namespace nb::test
