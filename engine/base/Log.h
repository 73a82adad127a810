#pragma once
// Two error levels:
//  - QX_ASSERT for programmer mistakes: aborts with the message in debug and test builds.
//  - logError/logWarning for bad data, files, network and host failures: one line on
//    stderr with a subsystem prefix ("[render] ..."); the caller then returns a safe value.
#include <functional>
#include <string>

namespace qx {

enum class LogLevel { Info, Warning, Error };

void logMessage(LogLevel level, const char* subsystem, const char* format, ...) __attribute__((format(printf, 3, 4)));

#define QX_LOG_INFO(sub, ...) ::qx::logMessage(::qx::LogLevel::Info, sub, __VA_ARGS__)
#define QX_LOG_WARN(sub, ...) ::qx::logMessage(::qx::LogLevel::Warning, sub, __VA_ARGS__)
#define QX_LOG_ERROR(sub, ...) ::qx::logMessage(::qx::LogLevel::Error, sub, __VA_ARGS__)

// Replaces stderr as the destination (tests capture expected errors with it).
// Pass an empty function to restore stderr. Returns the previous sink.
using LogSink = std::function<void(LogLevel, const std::string& subsystem, const std::string& message)>;
LogSink setLogSink(LogSink sink);

[[noreturn]] void assertFailed(const char* expr, const char* message, const char* file, int line);

} // namespace qx

#if defined(QX_DEBUG) || !defined(NDEBUG)
#define QX_ASSERT(cond, msg)                                                                                           \
    do {                                                                                                               \
        if (!(cond)) ::qx::assertFailed(#cond, msg, __FILE__, __LINE__);                                               \
    } while (0)
#else
#define QX_ASSERT(cond, msg)                                                                                           \
    do {                                                                                                               \
        (void)sizeof(cond);                                                                                            \
    } while (0)
#endif
