/*
 * Runs batches of file writes and removals on one worker thread, in the order they were submitted.
 * submit queues a batch and starts the worker on first use; the worker runs its steps, puts a
 * report in the finished list and posts a delivery to the main thread queue. deliver then calls
 * the batch's callback, or reports its failures when there is none. drain waits for the worker and
 * delivers on the calling thread. The writer and the worker share one State, whose mutex guards
 * the queues, flags and counters.
 */
#include "engine/platform/AsyncFileWriter.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SaveGuard.h"
#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qx {

struct AsyncFileWriter::State {
    struct Job {
        std::uint64_t id = 0;
        Batch batch;
        Done done;
    };
    // A batch that has run, waiting for deliver to take it.
    struct Finished {
        Report report;
        Done done;
    };
    std::mutex mutex;
    std::condition_variable wake; // work queued, or stopping
    std::condition_variable idle; // a batch finished
    std::deque<Job> queued;
    std::deque<Finished> finished;
    bool busy = false; // the worker runs a batch
    bool stopping = false;
    std::thread worker;
    std::uint64_t nextId = 1;
    // Batches submitted but not yet taken by deliver, whether queued, running or finished.
    std::size_t undelivered = 0;
    MainThreadQueue* mainQueue = nullptr;
};

namespace {

// The folder part of a path: "/saves/a" gives "/saves", "/a" gives "/", and a bare "a" gives ".".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Expects a mode from lstat; stat follows links, so the first test would never match.
const char* kindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "not a regular file";
}

// FileUtils::removeFile without its logging: the report goes back to the main thread.
void removeRegularFile(AsyncFileWriter::StepReport& s) {
    using Outcome = AsyncFileWriter::Outcome;
    struct stat info {};
    if (::lstat(s.path.c_str(), &info) != 0) {
        // A file that is already absent counts as removed, so repeating a removal succeeds.
        if (errno == ENOENT) {
            s.outcome = Outcome::Done;
            return;
        }
        s.errorNumber = errno;
    } else if (!S_ISREG(info.st_mode)) {
        s.outcome = Outcome::Failed;
        // lstat succeeded, so there is no system error to pass on; these numbers are chosen to
        // give failureKey something to tell the cases apart.
        s.errorNumber = S_ISDIR(info.st_mode) ? EISDIR : EEXIST;
        s.message = "not removing '" + s.path + "': it is " + kindOf(info.st_mode) + ", not a file the program wrote";
        // ENOENT here means that the file vanished between lstat and unlink, which is the wanted
        // result as well.
        return;
    } else if (::unlink(s.path.c_str()) == 0 || errno == ENOENT) {
        s.outcome = Outcome::Done;
        return;
    } else {
        s.errorNumber = errno;
    }
    s.outcome = Outcome::Failed;
    s.message = "cannot remove '" + s.path + "': " + std::strerror(s.errorNumber);
}

} // namespace

// Steps run in the order they were added. Path and bytes are held by the batch, so the caller may
// change its own data afterwards.
AsyncFileWriter::Batch& AsyncFileWriter::Batch::write(std::string path, std::string bytes) {
    _steps.push_back({false, std::move(path), std::move(bytes)});
    return *this;
}

AsyncFileWriter::Batch& AsyncFileWriter::Batch::remove(std::string path) {
    _steps.push_back({true, std::move(path), {}});
    return *this;
}

// True for a batch without steps as well.
bool AsyncFileWriter::Report::ok() const {
    return std::all_of(steps.begin(), steps.end(), [](const StepReport& s) { return s.outcome == Outcome::Done; });
}

const AsyncFileWriter::StepReport* AsyncFileWriter::Report::firstFailure() const {
    for (const StepReport& s : steps)
        if (s.outcome == Outcome::Failed) return &s;
    return nullptr;
}

// Removals that fail alike in one folder share a key: "/saves/a" and "/saves/b" with error 13 both
// give "unlink:/saves:13".
std::string AsyncFileWriter::StepReport::failureKey() const {
    if (remove) return "unlink:" + folderOf(path) + ":" + std::to_string(errorNumber);
    SafeFileWriter::Result r;
    r.step = failedStep;
    r.errorNumber = errorNumber;
    return SafeFileWriter::failureKey(path, r);
}

AsyncFileWriter* AsyncFileWriter::getInstance() {
    static AsyncFileWriter writer;
    return &writer;
}

AsyncFileWriter::AsyncFileWriter() : _state(std::make_shared<State>()) {}

AsyncFileWriter::~AsyncFileWriter() {
    {
        std::lock_guard lock(_state->mutex);
        // Set under the mutex, so the worker cannot miss it between testing its condition and
        // going to sleep. The join then waits until all queued batches have run.
        _state->stopping = true;
    }
    _state->wake.notify_all();
    if (_state->worker.joinable()) _state->worker.join();
    // Reports posted to the main thread find the state gone (they hold it weakly).
}

std::uint64_t AsyncFileWriter::submit(Batch batch, Done done) {
    std::lock_guard lock(_state->mutex);
    if (!_state->mainQueue) _state->mainQueue = Engine::getInstance()->getMainThreadQueue();
    const std::uint64_t id = _state->nextId++;
    _state->queued.push_back({id, std::move(batch), std::move(done)});
    ++_state->undelivered;
    // The new thread needs the mutex held here, so it first looks at the queue after the batch is
    // in it.
    if (!_state->worker.joinable()) _state->worker = std::thread(workerMain, _state);
    _state->wake.notify_one();
    return id;
}

void AsyncFileWriter::drain() {
    {
        std::unique_lock lock(_state->mutex);
        // Both tests are needed: a batch leaves the queue when it starts, and busy covers it until
        // its report is in finished. Batches that callbacks submit during the delivery below are
        // not waited for.
        _state->idle.wait(lock, [this] { return _state->queued.empty() && !_state->busy; });
    }
    deliver(_state);
}

std::size_t AsyncFileWriter::pendingBatches() const {
    std::lock_guard lock(_state->mutex);
    return _state->undelivered;
}

void AsyncFileWriter::workerMain(std::shared_ptr<State> state) {
    for (;;) {
        State::Job job;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->queued.empty(); });
            if (state->queued.empty()) return; // stopping, and everything queued has run
            job = std::move(state->queued.front());
            state->queued.pop_front();
            // Set under the same lock as the pop, so drain never sees an empty queue and an idle
            // worker while a batch is about to run.
            state->busy = true;
        }
        Report report;
        report.batch = job.id;
        bool failed = false;
        // Nothing is rolled back: if the second of three steps fails, the first stays done and the
        // third is left alone.
        for (const Batch::Step& step : job.batch._steps) {
            StepReport s;
            s.path = step.path;
            s.remove = step.remove;
            if (failed) {
                // Steps left alone, here or because saving is stopped, get only a message; their
                // outcome is not set.
                s.message = "'" + s.path + "' left as it is: an earlier step of its batch failed";
            } else if (!SaveGuard::isSavingAllowed() && FileUtils::getInstance()->isInWritablePath(s.path)) {
                // Checked at every step: saving may stop while a batch waits (a file found
                // unreadable on the main thread).
                s.message = "'" + s.path + "' left as it is: saving is stopped";
            } else if (step.remove) {
                removeRegularFile(s);
            } else {
                const SafeFileWriter::Result r = SafeFileWriter::write(s.path, step.bytes.data(), step.bytes.size());
                s.outcome = r.ok ? Outcome::Done : Outcome::Failed;
                if (!r.ok) {
                    s.failedStep = r.step;
                    s.errorNumber = r.errorNumber;
                    s.message = r.message;
                }
            }
            // Tests for anything but Done, so a step held back by stopped saving also ends the
            // batch.
            failed = failed || s.outcome != Outcome::Done;
            report.steps.push_back(std::move(s));
        }
        MainThreadQueue* mainQueue = nullptr;
        {
            std::lock_guard lock(state->mutex);
            // The report is stored before busy is cleared, under one lock, so a drain that wakes
            // up finds it in finished.
            state->finished.push_back({std::move(report), std::move(job.done)});
            state->busy = false;
            mainQueue = state->mainQueue;
        }
        state->idle.notify_all();
        std::weak_ptr<State> weak = state;
        // Without a main queue the report stays in finished until a later deliver, for instance
        // from drain.
        if (mainQueue)
            mainQueue->post([weak] {
                if (std::shared_ptr<State> s = weak.lock()) deliver(s);
            });
    }
}

void AsyncFileWriter::deliver(const std::shared_ptr<State>& state) {
    std::deque<State::Finished> ready;
    {
        std::lock_guard lock(state->mutex);
        // Takes everything finished so far, so one call may serve several batches and the
        // deliveries posted for the others find nothing. The callbacks run after the lock is
        // released, which lets them call submit or pendingBatches; the count has already dropped
        // by then.
        ready.swap(state->finished);
        state->undelivered -= ready.size();
    }
    for (State::Finished& f : ready) {
        if (f.done) {
            f.done(f.report);
            continue;
        }
        // Nobody listens: the failure is said the way a direct write says it.
        for (const StepReport& s : f.report.steps)
            if (s.outcome == Outcome::Failed) SaveGuard::reportFailure(s.failureKey(), "files", s.message);
    }
}

} // namespace qx
