#pragma once
// Writes and removes files on a thread of its own, in the order they were asked for, so that
// a save costs a frame only the copy of its bytes.
//
// Work comes in batches (steps: write these bytes as the whole new content of a file, remove a
// file). Batches run one after the other in submission order on one writer thread, their steps
// in order; every write goes through SafeFileWriter (temporary file, fsync, rename, folder
// fsync), so each file on disk is always either its old or its new complete content, and once
// a step has run every step queued before it is on disk. The first step that fails skips the
// rest of its batch: put a step that must only happen once another is on disk (the settings
// that name a new file after the file, the removal of a replaced file after the settings that
// no longer name it) behind it in the same batch.
//
// A file that could not be read stops all saving (SaveGuard): from then on no step in the
// writable folder runs, also of batches queued before (they are reported as skipped).
//
// The bytes are copied at submit: what is written is the state of that moment, whatever
// happens after. Reports come back on the main thread, in submission order: at the start of
// a frame after the batch finished (MainThreadQueue), or in drain(). A batch submitted without
// a callback has its failures reported through SaveGuard::reportFailure there instead.
//
// Main thread: submit, drain, pendingBatches. A removal only removes a regular file (never a
// link, a folder or anything else); an absent file counts as removed. Removals are not
// synced to disk: a crash may bring a removed file back, never lose a written one.
#include "engine/platform/SafeFileWriter.h"
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qx {

class AsyncFileWriter {
public:
    class Batch {
    public:
        // Replaces the content of path (absolute) with bytes.
        Batch& write(std::string path, std::string bytes);
        // Removes the regular file at path (absolute).
        Batch& remove(std::string path);
        bool empty() const { return _steps.empty(); }
        std::size_t size() const { return _steps.size(); }

    private:
        friend class AsyncFileWriter;
        struct Step {
            bool remove = false;
            std::string path, bytes;
        };
        std::vector<Step> _steps;
    };

    enum class Outcome {
        Done,
        Failed,
        Skipped, // an earlier step of the batch failed, or saving was stopped
    };
    struct StepReport {
        std::string path;
        bool remove = false;
        Outcome outcome = Outcome::Skipped;
        // A failed write: the step of SafeFileWriter that failed; a failure: its errno.
        SafeFileWriter::Step failedStep = SafeFileWriter::Step::Open;
        int errorNumber = 0;
        // Why it failed or was skipped ("cannot write '<path>': fsync: ..."); empty when done.
        std::string message;
        // Failures that share it have one cause (the folder, the step and errno).
        std::string failureKey() const;
    };
    struct Report {
        std::uint64_t batch = 0; // as returned by submit
        std::vector<StepReport> steps;
        // Every step done.
        bool ok() const;
        // The first step that failed, or null.
        const StepReport* firstFailure() const;
    };
    using Done = std::function<void(const Report&)>;

    // The writer the program shares (made on first use; its thread starts with the first
    // batch). The program drains it before it exits.
    static AsyncFileWriter* getInstance();

    AsyncFileWriter();
    // Waits for the queued work; reports not delivered by then are dropped (drain first to
    // get them).
    ~AsyncFileWriter();
    AsyncFileWriter(const AsyncFileWriter&) = delete;
    AsyncFileWriter& operator=(const AsyncFileWriter&) = delete;

    // Queues batch after every batch submitted before; done gets its report on the main
    // thread. Returns the batch's number (from 1, increasing). An empty batch is reported
    // like any other.
    std::uint64_t submit(Batch batch, Done done = {});
    // Blocks until every batch submitted so far has run, then delivers every report due.
    void drain();
    // Batches submitted whose report has not been delivered yet.
    std::size_t pendingBatches() const;

private:
    struct State;
    void startWorker();
    static void workerMain(std::shared_ptr<State> state);
    static void deliver(const std::shared_ptr<State>& state);

    std::shared_ptr<State> _state;
};

} // namespace qx
