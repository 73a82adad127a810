/*
 * Formats each message into a local buffer, then hands it to the installed sink or, without one,
 * to stderr. One mutex guards both the sink and the output, so lines from several threads don't
 * mix.
 */
#include "engine/base/Log.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace qx {

namespace {
std::mutex g_sinkMutex;
LogSink g_sink;
const char* levelName(LogLevel l) {
    switch (l) {
    case LogLevel::Info:
        return "";
    case LogLevel::Warning:
        return "warning: ";
    case LogLevel::Error:
        return "error: ";
    }
    return "";
}
} // namespace

void logMessage(LogLevel level, const char* subsystem, const char* format, ...) {
    char buffer[2048];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // The lock is held while the sink runs, so a sink must not log or call setLogSink itself.
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    if (g_sink) {
        g_sink(level, subsystem, buffer);
        return;
    }
    std::fprintf(stderr, "[%s] %s%s\n", subsystem, levelName(level), buffer);
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(g_sinkMutex);
    LogSink old = std::move(g_sink);
    g_sink = std::move(sink);
    return old;
}

// Writes straight to stderr without the sink or its mutex, so it also works from inside a sink.
void assertFailed(const char* expr, const char* message, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", file, line, message, expr);
    std::abort();
}

} // namespace qx
