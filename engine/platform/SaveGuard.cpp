/*
 * Keeps the process-wide record of whether saving is still allowed and which problems have been
 * reported. Both reporting paths go through noteLocked, which filters repeats by key and keeps the
 * first message. Saving, once stopped, stays off until resetForTesting.
 */
#include "engine/platform/SaveGuard.h"
#include "engine/base/Log.h"
#include <atomic>
#include <mutex>
#include <set>

namespace qx {

namespace {

// Guards g_reported and g_firstProblem, and is held while logging.
std::mutex g_mutex;
// Atomic so that isSavingAllowed can read it without the mutex.
std::atomic<bool> g_savingAllowed{true};
std::set<std::string> g_reported;
std::string g_firstProblem;

// True when key is new; the first problem of the run is kept for the final report.
bool noteLocked(const std::string& key, const std::string& problem) {
    if (!g_reported.insert(key).second) return false;
    if (g_firstProblem.empty()) g_firstProblem = problem;
    return true;
}

} // namespace

bool SaveGuard::isSavingAllowed() { return g_savingAllowed.load(); }

void SaveGuard::stopSaving(const std::string& file, const std::string& reason) {
    std::lock_guard lock(g_mutex);
    // Set before the duplicate check, so saving is off even when this file was reported earlier.
    g_savingAllowed = false;
    const std::string problem = "'" + file + "' " + reason;
    // The "stop:" and "fail:" prefixes keep a file path and a failure key with the same text from
    // silencing each other.
    if (!noteLocked("stop:" + file, problem)) return;
    QX_LOG_ERROR("files",
                 "%s; this run saves nothing and deletes nothing, so that the player's data stays as it is "
                 "until that file is mended or removed",
                 problem.c_str());
}

bool SaveGuard::reportFailure(const std::string& key, const char* subsystem, const std::string& message) {
    std::lock_guard lock(g_mutex);
    if (!noteLocked("fail:" + key, message)) return false;
    QX_LOG_ERROR(subsystem, "%s", message.c_str());
    return true;
}

bool SaveGuard::hadProblems() {
    std::lock_guard lock(g_mutex);
    return !g_savingAllowed || !g_reported.empty();
}

std::string SaveGuard::firstProblem() {
    std::lock_guard lock(g_mutex);
    return g_firstProblem;
}

void SaveGuard::resetForTesting() {
    std::lock_guard lock(g_mutex);
    g_savingAllowed = true;
    g_reported.clear();
    g_firstProblem.clear();
}

} // namespace qx
