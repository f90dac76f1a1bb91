/*
 * Passes log lines to one replaceable sink.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace nb {

namespace {
LogSink& Sink() {
    static LogSink sink = [](std::string_view line) {
        // The view may lack a terminating zero, so its length bounds the print.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    };
    return sink;
}
} // namespace

void Log(std::string_view line) {
    // An empty sink drops the line.
    if (Sink()) Sink()(line);
}

LogSink SetLogSink(LogSink sink) {
    LogSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

} // namespace nb
