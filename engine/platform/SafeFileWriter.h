#pragma once
// The one way the program replaces a file's content (FileUtils::writeDataToFile goes through
// it). Steps: a new temporary file in the target's folder ("<path>.tmp-XXXXXX", created
// exclusively, mode 0666 less the umask), every byte written (short writes and EINTR are
// continued), fsync, close, rename over the target, fsync of the folder.
//
// Only a regular file is ever replaced: when something else is at path (a symbolic link, a
// folder, a FIFO, a device) the write fails at the Target step and that thing stays as it is
// (checked with lstat just before; a swap in between is not guarded against).
//
// Any failure before the rename leaves the previous file (or its absence) untouched and
// removes the temporary file; a failure of the folder fsync is reported although the new
// content is already in place (its durability is then not confirmed). A crash or kill at
// any point leaves the target with either the old or the new complete content; a kill
// between open and rename may leave a stray temporary file beside it.
//
// Never logs (callers decide; FileUtils::writeDataToFile logs the message) and never puts
// the data into a message. Thread-safe; two writers of the same path race only for which
// complete content ends up in place.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace qx {

class SafeFileWriter {
public:
    enum class Step { Target, Open, Write, Sync, Close, Rename, SyncFolder };

    struct Result {
        bool ok = false;
        Step step = Step::Open; // the step that failed; meaningless when ok
        int errorNumber = 0;    // errno of the failure; 0 when ok
        std::string message;    // "cannot write '<path>': <step>: <reason>"; empty when ok
        explicit operator bool() const { return ok; }
    };

    // Writes size bytes at data as the whole new content of path (absolute, or relative to
    // the current directory). data may be null when size is 0.
    static Result write(const std::string& path, const void* data, std::size_t size);

    // Fault injection for tests. The hook runs before each step; for Write before every
    // write() call, with the number of bytes about to be written. A non-zero errorNumber
    // fails that step with that errno (EINTR on Write is retried like a real EINTR);
    // maxBytes shortens the write() call (a real short write; 0 makes no progress, which
    // fails with EIO). The hook of the moment is used for a whole write. Empty: no faults.
    struct Fault {
        int errorNumber = 0;
        std::size_t maxBytes = SIZE_MAX;
    };
    using FaultHook = std::function<Fault(Step step, std::size_t requestedBytes)>;
    static void setFaultHookForTesting(FaultHook hook);

    static const char* stepName(Step step);
    // Failures that share a key have one cause (the folder, the step and errno), so that a
    // cause is reported once however many files it stops.
    static std::string failureKey(const std::string& path, const Result& result);
};

} // namespace qx
