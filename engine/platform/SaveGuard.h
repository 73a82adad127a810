#pragma once
// What this run may still change in the player's data, and what it could not save.
//
// A stored file that is present but cannot be read (no permission, not a regular file, too
// large, damaged, or written under a key that is no longer found) is never overwritten or
// deleted: its data, and the data that only makes sense together with it, must still be there
// once the cause is mended. Whoever finds such a file calls stopSaving; for the rest of the
// run FileUtils then writes and deletes nothing in the writable folder and UserDefaults leaves
// its database as it is. The run plays on. One error line per file names it and says why.
//
// Saves that fail on their own (an unwritable folder, a full disk) are reported through
// reportFailure: one line per cause, however often it recurs.
//
// Hosts turn either into their exit status (hadProblems). Thread-safe.
#include <string>

namespace qx {

class SaveGuard {
public:
    SaveGuard() = delete;

    static bool isSavingAllowed();
    // Turns saving off because of file (a full path); reason continues the sentence
    // "'<file>' …", e.g. "is a FIFO, not a regular file". Logged once per file.
    static void stopSaving(const std::string& file, const std::string& reason);

    // Records that something was not saved. The message is logged under subsystem the first
    // time key is reported and swallowed afterwards; true when it was logged.
    static bool reportFailure(const std::string& key, const char* subsystem, const std::string& message);

    // Saving was stopped or something was not saved.
    static bool hadProblems();
    // The first cause as one sentence; empty without problems.
    static std::string firstProblem();

    // Back to a run that may save and has no problems.
    static void resetForTesting();
};

} // namespace qx
