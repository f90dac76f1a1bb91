#pragma once
#include <string>
#include <vector>

namespace nb {

struct Options;

// The winning scenarios the attract mode plays, in play order: the levels by number, then the
// battle. They ship with the content as "attract/win_*.scenario" (the build copies the tests' own).
std::vector<std::string> AttractScripts();

// `--demo`: a window in which the autopilot plays the levels, one after another and round again,
// each through its winning scenario, for a person to watch. A key, a click or a touch ends it and
// opens the menu on the player's own saved progress, which the demo never touches. With
// `--frames N` it stops after N frames instead and exits (with `--screenshot FILE`, writing the
// last frame). Returns the exit status.
int RunDemo(const Options& options, const std::string& prefsPath);

} // namespace nb
