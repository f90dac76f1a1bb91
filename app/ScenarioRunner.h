#pragma once
#include <functional>
#include <istream>
#include <ostream>
#include <string>

namespace nb {

// Runs a scenario script: one command a line, `#` starts a comment. Prints one JSON object per
// line for every query and every log line. Returns the exit status: 0, 1 when an expect failed,
// 2 on an error in the script (the line and what was wrong go to stderr and as {"error": ...}).
class ScenarioRunner {
public:
    ScenarioRunner(std::ostream& out, std::ostream& err);
    ~ScenarioRunner();

    // How one frame is run (headless: a fixed 1/60 s step).
    std::function<void()> runFrame;
    // Writes a screenshot; empty in headless runs.
    std::function<bool(const std::string&)> screenshot;

    int Run(std::istream& script);

    // The usage of every script command, one indented line each.
    static std::string CommandList();

private:
    struct Impl;
    Impl* impl_;
};

} // namespace nb
