#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace nb {

// The platform log. Every line goes to the installed sink (stderr by default; the scenario
// runner prints them as JSON lines in order with its own output).
void Log(std::string_view line);

using LogSink = std::function<void(std::string_view)>;
// Replaces the sink and returns the previous one.
LogSink SetLogSink(LogSink sink);

} // namespace nb
