// The background writer: batches in order, a failed step stopping the rest of its batch,
// stopped saving, removals, reports on the main thread, the wait at shutdown, and the files
// a kill at any moment leaves behind.
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/AsyncFileWriter.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SaveGuard.h"
#include "tests/support/TestSupport.h"
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace qx {
namespace {

namespace fs = std::filesystem;
using Outcome = AsyncFileWriter::Outcome;
using Step = SafeFileWriter::Step;
using Fault = SafeFileWriter::Fault;

// A file that cannot be opened gives an empty string, not an error. The kill test relies on this
// to see that a file has not been written yet.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The fault hook, the writable folder and SaveGuard's state are global, so the fixture sets them
// up afresh around each test. Tests queue batches on a local AsyncFileWriter, let the hook watch
// or fail single steps on the writer's thread, and call drain() before they look at reports and
// files.
class AsyncWriterTest : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Points the writable folder at the temporary one, because stopped saving applies to paths
        // inside the writable folder and leaves others alone.
        FileUtils::getInstance()->setWritablePath(tmp.path());
        SaveGuard::resetForTesting();
    }
    void TearDown() override {
        // Hooks capture locals of the test by reference, and those are gone by now; no later write
        // may call them.
        SafeFileWriter::setFaultHookForTesting(nullptr);
        SaveGuard::resetForTesting();
        EngineTest::TearDown();
    }
    test::TempDir tmp;
};

TEST_F(AsyncWriterTest, BatchesRunInOrderAndReportOnTheMainThreadInOrder) {
    // Every write's size names it (n + 1 bytes for batch n): the order the disk sees.
    std::mutex mutex;
    // The hook fills this from the writer's thread, hence the mutex. Both are declared before the
    // writer and so outlive it.
    std::vector<std::size_t> writes;
    SafeFileWriter::setFaultHookForTesting([&](Step step, std::size_t bytes) {
        if (step == Step::Write) {
            std::lock_guard lock(mutex);
            writes.push_back(bytes);
        }
        // An empty Fault lets the step go ahead; one holding an errno value makes it fail with
        // that error.
        return Fault{};
    });
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::uint64_t> reported;
    AsyncFileWriter writer;
    constexpr int kBatches = 40;
    for (int n = 0; n < kBatches; ++n) {
        AsyncFileWriter::Batch batch;
        batch.write(tmp.file("a.dat"), std::string(std::size_t(n) + 1, 'a'));
        batch.write(tmp.file(n % 2 ? "odd.dat" : "even.dat"), std::string(std::size_t(n) + 1, 'b'));
        const std::uint64_t id = writer.submit(std::move(batch), [&, mainThread](const AsyncFileWriter::Report& r) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            EXPECT_TRUE(r.ok());
            reported.push_back(r.batch);
        });
        // Ids count from 1 for each writer, and the report carries the same id, which is how the
        // order of the reports is checked below.
        EXPECT_EQ(id, std::uint64_t(n) + 1);
    }
    EXPECT_TRUE(reported.empty()) << "never from inside submit";
    // drain() waits for the queue and also delivers the reports: no frame is stepped between here
    // and the checks.
    writer.drain();
    EXPECT_EQ(writer.pendingBatches(), 0u);
    ASSERT_EQ(reported.size(), std::size_t(kBatches));
    for (int n = 0; n < kBatches; ++n)
        EXPECT_EQ(reported[std::size_t(n)], std::uint64_t(n) + 1);
    // One Write step per file, two files per batch. Nothing is queued after drain(), so the list
    // is read without the mutex.
    ASSERT_EQ(writes.size(), std::size_t(2 * kBatches));
    for (int n = 0; n < kBatches; ++n) {
        // Batch n owns entries 2n and 2n + 1, both of n + 1 bytes: batch 3 is entries 6 and 7 with
        // 4 bytes each. A batch that overtook another would shift the sizes.
        EXPECT_EQ(writes[std::size_t(2 * n)], std::size_t(n) + 1);
        EXPECT_EQ(writes[std::size_t(2 * n + 1)], std::size_t(n) + 1);
    }
    EXPECT_EQ(readAll(tmp.file("a.dat")), std::string(kBatches, 'a'));
    EXPECT_EQ(readAll(tmp.file("odd.dat")), std::string(kBatches, 'b'));
    // The last even batch is n = 38 and wrote 39 bytes, one fewer than batch 39 left in the other
    // two files.
    EXPECT_EQ(readAll(tmp.file("even.dat")), std::string(kBatches - 1, 'b'));
}

TEST_F(AsyncWriterTest, AReportAlsoArrivesAtTheStartOfAFrame) {
    AsyncFileWriter writer;
    bool reported = false;
    AsyncFileWriter::Batch batch;
    batch.write(tmp.file("settings.dat"), "new");
    writer.submit(std::move(batch), [&](const AsyncFileWriter::Report& r) { reported = r.ok(); });
    // A deadline, so that a report that never arrives fails the test instead of hanging it.
    const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!reported && std::chrono::steady_clock::now() < give) {
        step(); // drains the main-thread queue first thing
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(reported);
    EXPECT_EQ(writer.pendingBatches(), 0u);
    EXPECT_EQ(readAll(tmp.file("settings.dat")), "new");
}

// The ordering rule of a save: a file named by a later step, or removed once a later one is
// on disk, is only touched when every earlier step of its batch worked.
TEST_F(AsyncWriterTest, AFailedStepSkipsTheRestOfItsBatchButNotLaterBatches) {
    std::ofstream(tmp.file("settings.dat")) << "names old.dat";
    std::ofstream(tmp.file("old.dat")) << "old game";
    // Writes of 7 bytes fail their fsync, as on a full disk.
    SafeFileWriter::setFaultHookForTesting([](Step step, std::size_t bytes) {
        // The Sync step is where the fault is raised, so the size is remembered from the Write
        // step before it. Being thread_local, it cannot mix up writes made on different threads.
        static thread_local std::size_t size = 0;
        if (step == Step::Write) size = bytes;
        return step == Step::Sync && size == 7 ? Fault{ENOSPC} : Fault{};
    });
    struct Case {
        const char* name;
        // An index into the batch: 0 is the game file, 1 the settings, and -1 means that no write
        // fails.
        int failing; // the step whose write fails
        std::vector<Outcome> outcomes;
    } cases[] = {
        {"the game file fails", 0, {Outcome::Failed, Outcome::Skipped, Outcome::Skipped}},
        {"the settings fail", 1, {Outcome::Done, Outcome::Failed, Outcome::Skipped}},
        {"nothing fails", -1, {Outcome::Done, Outcome::Done, Outcome::Done}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back for every case, since a batch that succeeds removes it.
        std::ofstream(tmp.file("old.dat")) << "old game";
        AsyncFileWriter writer;
        AsyncFileWriter::Report report;
        AsyncFileWriter::Batch batch;
        // The text chooses the failure by its length: "7 bytes" and, for the settings, "new.dat"
        // have 7 characters and hit the fault, while "new game" has 8 and "names new.dat" 13.
        batch.write(tmp.file("new.dat"), c.failing == 0 ? "7 bytes" : "new game");
        batch.write(tmp.file("settings.dat"), c.failing == 1 ? "new.dat" : "names new.dat");
        batch.remove(tmp.file("old.dat"));
        // Copied, because the checks read it after the callback has returned.
        writer.submit(std::move(batch), [&](const AsyncFileWriter::Report& r) { report = r; });
        AsyncFileWriter::Batch later;
        later.write(tmp.file("later.dat"), "later");
        bool laterOk = false;
        writer.submit(std::move(later), [&](const AsyncFileWriter::Report& r) { laterOk = r.ok(); });
        writer.drain();
        ASSERT_EQ(report.steps.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(report.steps[i].outcome, c.outcomes[i]) << "step " << i;
        EXPECT_EQ(report.ok(), c.failing < 0);
        EXPECT_TRUE(laterOk) << "a later batch still runs";
        // While the settings on disk still name old.dat, that file has to stay; removing it after
        // a failed settings write would leave them naming nothing.
        EXPECT_EQ(fs::exists(tmp.file("old.dat")), c.failing >= 0) << "removed only after the settings";
        if (c.failing >= 0) {
            const AsyncFileWriter::StepReport* f = report.firstFailure();
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->failedStep, Step::Sync);
            EXPECT_EQ(f->errorNumber, ENOSPC);
            EXPECT_NE(f->message.find(f->path), std::string::npos) << f->message;
            EXPECT_NE(report.steps[2].message.find("earlier step"), std::string::npos) << report.steps[2].message;
        }
        // A write that fails at Sync must leave the target with its former content, not with the
        // new text or a part of it.
        EXPECT_EQ(readAll(tmp.file("settings.dat")), c.failing < 0 ? "names new.dat" : "names old.dat");
        std::ofstream(tmp.file("settings.dat")) << "names old.dat";
    }
}

TEST_F(AsyncWriterTest, WithoutACallbackAFailureIsReportedOnceOnTheMainThread) {
    // Failing the rename means the content never gets its final name, so a.dat must not exist at
    // the end.
    SafeFileWriter::setFaultHookForTesting(
        [](Step step, std::size_t) { return step == Step::Rename ? Fault{EIO} : Fault{}; });
    test::LogCapture log;
    AsyncFileWriter writer;
    for (int i = 0; i < 3; ++i) {
        AsyncFileWriter::Batch batch;
        batch.write(tmp.file("a.dat"), "content");
        writer.submit(std::move(batch));
    }
    // The writer may have failed on all three batches by now, but its reports wait until the main
    // thread takes them in drain().
    EXPECT_TRUE(log.lines().empty()) << "nothing from the writer thread";
    writer.drain();
    ASSERT_EQ(log.lines().size(), 1u) << "one cause, one line";
    EXPECT_TRUE(log.contains("[files]"));
    EXPECT_TRUE(log.contains(tmp.file("a.dat")));
    EXPECT_TRUE(log.contains("rename"));
    // A failure without a callback is also recorded in SaveGuard, whose state the fixture resets
    // for the next test.
    EXPECT_TRUE(SaveGuard::hadProblems());
    EXPECT_FALSE(fs::exists(tmp.file("a.dat")));
}

TEST_F(AsyncWriterTest, OnceSavingStopsNothingQueuedTouchesTheWritableFolder) {
    test::TempDir elsewhere; // outside the writable folder
    std::ofstream(tmp.file("game.dat")) << "old";
    // The writer waits inside its first write until the main thread has stopped saving.
    std::mutex mutex;
    std::condition_variable cv;
    bool stopped = false, waiting = false;
    SafeFileWriter::setFaultHookForTesting([&](Step step, std::size_t) {
        // Parks the writer at the first step it reaches; the waiting flag lets all later steps
        // pass. The wait gives up the mutex, so the main thread can go on and set stopped.
        if (step == Step::Target) {
            std::unique_lock lock(mutex);
            if (!waiting) {
                waiting = true;
                cv.notify_all();
                cv.wait(lock, [&] { return stopped; });
            }
        }
        return Fault{};
    });
    AsyncFileWriter writer;
    std::vector<AsyncFileWriter::Report> reports;
    auto keep = [&](const AsyncFileWriter::Report& r) { reports.push_back(r); };
    // The batch used for parking writes outside the writable folder, so it succeeds whether its
    // check comes before or after saving stops.
    writer.submit(std::move(AsyncFileWriter::Batch().write(elsewhere.file("first.dat"), "1")), keep);
    // Batches run in order and the first cannot finish before saving has stopped, so neither of
    // these steps can slip through early.
    writer.submit(std::move(AsyncFileWriter::Batch().write(tmp.file("game.dat"), "new").remove(tmp.file("game.dat"))),
                  keep);
    writer.submit(std::move(AsyncFileWriter::Batch().write(elsewhere.file("other.dat"), "2")), keep);
    {
        std::unique_lock lock(mutex);
        // Saving is stopped only once the writer is known to be inside its first write. The
        // condition also covers a notification sent before this wait began.
        cv.wait(lock, [&] { return waiting; });
        test::LogCapture log;
        SaveGuard::stopSaving(tmp.file("settings.dat"), "cannot be read");
        // Set under the mutex and after stopSaving(), so when the writer wakes up, saving has
        // already stopped.
        stopped = true;
    }
    cv.notify_all();
    writer.drain();
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_TRUE(reports[0].ok());
    EXPECT_EQ(reports[1].steps[0].outcome, Outcome::Skipped);
    EXPECT_NE(reports[1].steps[0].message.find("saving is stopped"), std::string::npos) << reports[1].steps[0].message;
    EXPECT_EQ(reports[1].steps[1].outcome, Outcome::Skipped);
    EXPECT_TRUE(reports[2].ok()) << "outside the writable folder, as FileUtils does";
    // Neither step of the skipped batch took effect: the file was not replaced and not removed.
    EXPECT_EQ(readAll(tmp.file("game.dat")), "old");
    EXPECT_EQ(readAll(elsewhere.file("other.dat")), "2");
}

TEST_F(AsyncWriterTest, ARemovalRemovesOnlyARegularFile) {
    std::ofstream(tmp.file("file.dat")) << "x";
    fs::create_directory(tmp.file("folder.dat"));
    std::ofstream(tmp.file("target.dat")) << "kept";
    // The link points at a real file, so a removal that followed it would delete target.dat; the
    // last check looks for exactly that.
    fs::create_symlink(tmp.file("target.dat"), tmp.file("link.dat"));
    struct Case {
        const char* name;
        // A file that is already absent counts as Done, since the state the step asks for is
        // reached.
        Outcome outcome;
        const char* message;
    } cases[] = {
        {"file.dat", Outcome::Done, ""},
        {"absent.dat", Outcome::Done, ""},
        {"folder.dat", Outcome::Failed, "it is a folder"},
        {"link.dat", Outcome::Failed, "it is a symbolic link"},
    };
    AsyncFileWriter writer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AsyncFileWriter::Report report;
        writer.submit(std::move(AsyncFileWriter::Batch().remove(tmp.file(c.name))),
                      [&](const AsyncFileWriter::Report& r) { report = r; });
        // Drained in each round, because the callback refers to a report that lives only for this
        // round while the writer lives on.
        writer.drain();
        ASSERT_EQ(report.steps.size(), 1u);
        EXPECT_EQ(report.steps[0].outcome, c.outcome);
        EXPECT_NE(report.steps[0].message.find(c.message), std::string::npos) << report.steps[0].message;
    }
    EXPECT_FALSE(fs::exists(tmp.file("file.dat")));
    EXPECT_TRUE(fs::is_directory(tmp.file("folder.dat")));
    EXPECT_TRUE(fs::is_symlink(tmp.file("link.dat")));
    EXPECT_EQ(readAll(tmp.file("target.dat")), "kept");
}

TEST_F(AsyncWriterTest, ShuttingDownWaitsForTheQueuedWorkAndDropsItsReports) {
    // Declared outside the block, so a callback that came late would still write to a living
    // variable and be noticed.
    bool reported = false;
    {
        // The inner block ends the writer's life before the checks; its destructor is what has to
        // wait for the thirty batches.
        AsyncFileWriter writer;
        for (int n = 1; n <= 30; ++n)
            writer.submit(std::move(AsyncFileWriter::Batch().write(tmp.file("last.dat"), std::to_string(n))),
                          [&](const AsyncFileWriter::Report&) { reported = true; });
    }
    EXPECT_EQ(readAll(tmp.file("last.dat")), "30") << "every queued batch ran before the writer went";
    step(); // the reports posted to the main thread find no writer
    EXPECT_FALSE(reported);
}

// A process killed at a random moment while it saves: every file holds a complete version,
// and a file written later in a batch is never newer than one written earlier.
TEST_F(AsyncWriterTest, AKillAtAnyMomentLeavesCompleteFilesInTheirOrder) {
    constexpr int kKills = 12;
    constexpr std::size_t kSize = 96 * 1024;
    // "<version>\n" padded to kSize with a letter of the version: complete or not at a glance.
    auto content = [&](long version) {
        // Version 1 is "1", a newline and then 'b' up to 98304 bytes. Letters repeat every 26
        // versions, but the number in the first line still tells versions 1 and 27 apart.
        std::string s = std::to_string(version) + "\n";
        s.resize(kSize, char('a' + version % 26));
        return s;
    };
    auto versionOf = [&](const std::string& path) -> long {
        const std::string s = readAll(path);
        if (s.empty()) return 0; // not written yet
        // atol stops at the newline. The whole text is then rebuilt from that number and compared,
        // so a cut or mixed file gives -1, which the checks below refuse.
        const long v = std::atol(s.c_str());
        return v > 0 && s == content(v) ? v : -1;
    };
    // The fixed seed repeats the same delays in every run; where exactly a kill lands still
    // depends on scheduling.
    std::mt19937 random(1234);
    int killedWhileSaving = 0;
    for (int k = 0; k < kKills; ++k) {
        SCOPED_TRACE(k);
        test::TempDir dir;
        const std::string game = dir.file("game.dat"), settings = dir.file("settings.dat");
        // Only the calling thread exists in a forked child, so the child makes its own writer
        // after the fork.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child saves turn after turn: the game file, then the settings naming it.
            AsyncFileWriter writer;
            // The loop has no exit, so the child cannot return into the test runner; only the
            // signal ends it.
            for (long v = 1;; ++v) {
                writer.submit(std::move(AsyncFileWriter::Batch().write(game, content(v)).write(settings, content(v))));
                // submit() does not wait for the disk, and each batch holds two texts of 96 KiB.
                // Draining once more than three are pending keeps the queue from growing without
                // end.
                if (writer.pendingBatches() > 3) writer.drain();
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + random() % 120));
        ::kill(pid, SIGKILL);
        int status = 0;
        // The files are read only after the child is gone, so nothing can change them during the
        // checks.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        const long g = versionOf(game), s = versionOf(settings);
        EXPECT_GE(g, 0) << "the game file is whole";
        EXPECT_GE(s, 0) << "the settings file is whole";
        // The game file goes first: a kill between the two writes leaves the settings one version
        // behind, for example game 5 and settings 4. Settings ahead of the game, or two versions
        // behind, would mean a broken order.
        EXPECT_TRUE(s == g || s == g - 1) << "settings " << s << ", game " << g;
        killedWhileSaving += g > 0;
    }
    // At least 7 of the 12 rounds must have got a game file to disk. On empty folders the checks
    // above pass without proving anything.
    EXPECT_GT(killedWhileSaving, kKills / 2) << "the kills came while saving";
}

} // namespace
} // namespace qx
