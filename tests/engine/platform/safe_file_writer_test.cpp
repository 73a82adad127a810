/*
 * Checks that replacing a file through SafeFileWriter leaves either the complete old content or
 * the complete new one. The writer reports its steps to a fault hook, and the tests use that hook
 * to inject errors, shorten writes or stop a child process at a chosen point. The rename is the
 * dividing line: failures before it must keep the old file, while a failed folder sync after it
 * finds the new one in place. The hook is shared static state, so the fixture clears it after each
 * test. Other tests use real file system errors, special files and kills at arbitrary times.
 */
#include "engine/platform/FileUtils.h"
#include "engine/platform/SafeFileWriter.h"
#include "tests/support/TestSupport.h"
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using qx::SafeFileWriter;
using Step = SafeFileWriter::Step;
using Fault = SafeFileWriter::Fault;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so checks for absence go through
// entries() instead.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> entries(const std::string& folder) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // Directory iteration has no fixed order; sorting makes the list comparable with an expected
    // one.
    std::sort(names.begin(), names.end());
    return names;
}

// Bytes that differ from position to position, so a mix of old and new would show.
std::string pattern(std::size_t size, char seed) {
    std::string s(size, '\0');
    // Since i * 7 alone repeats every 256 bytes, i / 251 shifts the sequence. With seed 'n' (110),
    // position 0 holds 110 and position 256 holds 111, because 1792 wraps to 0 and 256 / 251 adds
    // 1.
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>(seed + i * 7 + i / 251);
    return s;
}

class SafeWrite : public ::testing::Test {
protected:
    // The temporary stream is closed at the end of the statement, so the old content has been
    // handed to the system before a test starts.
    void SetUp() override { std::ofstream(path, std::ios::binary) << oldContent; }
    // The hook outlives the test otherwise, and could refer to locals of a test body that has
    // returned.
    void TearDown() override { SafeFileWriter::setFaultHookForTesting(nullptr); }
    SafeFileWriter::Result write(const std::string& content) {
        return SafeFileWriter::write(path, content.data(), content.size());
    }

    // Must stay ahead of `path`, whose initializer calls tmp.file(): members are initialized in
    // the order of declaration.
    qx::test::TempDir tmp;
    const std::string path = tmp.file("save.dat");
    const std::string oldContent = "the old, complete content\n";
    const std::string newContent = pattern(200000, 'n');
};

TEST_F(SafeWrite, ReplacesTheContentAndLeavesOnlyTheTarget) {
    const SafeFileWriter::Result r = write(newContent);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.errorNumber, 0);
    EXPECT_TRUE(r.message.empty());
    EXPECT_EQ(readFile(path), newContent);
    EXPECT_EQ(entries(tmp.path()), std::vector<std::string>{"save.dat"});
    // Zero bytes is a valid size: the file is replaced by an empty one, not refused.
    EXPECT_TRUE(write("").ok);
    EXPECT_EQ(readFile(path), "");
}

struct FaultCase {
    const char* name;
    Step step;
    int error;
    bool shortWriteFirst; // the first write() call is cut in half before the failure
};

TEST_F(SafeWrite, AFailureAtAnyStepKeepsTheOldFileAndReportsTheStepAndErrno) {
    const FaultCase cases[] = {
        {"open ENOSPC", Step::Open, ENOSPC, false},      {"open EACCES", Step::Open, EACCES, false},
        {"write ENOSPC", Step::Write, ENOSPC, false},    {"write EIO", Step::Write, EIO, false},
        {"short, ENOSPC", Step::Write, ENOSPC, true},    {"short, EIO", Step::Write, EIO, true},
        {"fsync EIO", Step::Sync, EIO, false},           {"fsync ENOSPC", Step::Sync, ENOSPC, false},
        {"close EIO", Step::Close, EIO, false},          {"close ENOSPC", Step::Close, ENOSPC, false},
        {"rename EIO", Step::Rename, EIO, false},        {"rename EXDEV", Step::Rename, EXDEV, false},
        {"dir fsync EIO", Step::SyncFolder, EIO, false},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the old content back without going through the writer, so a case does not depend on
        // what the one before it left.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << oldContent;
        int writeCalls = 0;
        // The lambda holds references to `writeCalls` and `c`, which end with this round; the next
        // round installs a new hook before it writes again.
        SafeFileWriter::setFaultHookForTesting([&](Step step, std::size_t bytes) -> Fault {
            if (step != c.step) return {};
            // An error of 0 with a byte limit lets the call succeed in part. Offered 200000 bytes,
            // it writes 100000, and the next write call then gets the error, when the temporary
            // file is already partly filled.
            if (step == Step::Write && c.shortWriteFirst && writeCalls++ == 0) return {0, bytes / 2};
            return {c.error};
        });
        const SafeFileWriter::Result r = write(newContent);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.step, c.step);
        EXPECT_EQ(r.errorNumber, c.error);
        EXPECT_NE(r.message.find(path), std::string::npos) << r.message;
        // The message has to carry the system's text for the injected errno as well as the path,
        // so a log line alone tells what failed and where.
        EXPECT_NE(r.message.find(std::strerror(c.error)), std::string::npos) << r.message;
        // Only a failed folder fsync comes after the rename: the new content is then in place.
        EXPECT_EQ(readFile(path), c.step == Step::SyncFolder ? newContent : oldContent);
        EXPECT_EQ(entries(tmp.path()), std::vector<std::string>{"save.dat"}) << "temporary file left";
    }
}

TEST_F(SafeWrite, AFailureWithoutAPreviousFileLeavesNoFile) {
    fs::remove(path);
    // SyncFolder is left out because it follows the rename, when the new file already exists. The
    // folder stays empty after each failure, so nothing needs resetting between rounds.
    for (Step step : {Step::Open, Step::Write, Step::Sync, Step::Close, Step::Rename}) {
        SCOPED_TRACE(SafeFileWriter::stepName(step));
        SafeFileWriter::setFaultHookForTesting(
            [&](Step s, std::size_t) { return s == step ? Fault{ENOSPC} : Fault{}; });
        EXPECT_FALSE(write(newContent).ok);
        EXPECT_TRUE(entries(tmp.path()).empty());
    }
}

TEST_F(SafeWrite, ShortWritesAndInterruptedWritesAreContinued) {
    int calls = 0;
    SafeFileWriter::setFaultHookForTesting([&](Step step, std::size_t) -> Fault {
        if (step != Step::Write) return {};
        ++calls;
        // Calls 1, 4, 7 and so on are interrupted before writing anything. The writer must repeat
        // them from the same offset; skipping ahead or giving up would fail the comparison below.
        if (calls % 3 == 1) return {EINTR};
        return {0, 4093}; // a prime, so the pieces do not line up with anything
    });
    const SafeFileWriter::Result r = write(newContent);
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(readFile(path), newContent);
    // 200000 / 4093 rounds down to 48 and leaves a rest, so at least 49 partial writes are needed,
    // plus the interrupted ones. A smaller count would mean the limit was not applied.
    EXPECT_GT(calls, static_cast<int>(newContent.size() / 4093));
}

TEST_F(SafeWrite, AWriteThatMakesNoProgressFailsInsteadOfLooping) {
    SafeFileWriter::setFaultHookForTesting([](Step step, std::size_t) {
        // Fault{0, 0} is a write that reports no error and takes no bytes, unlike Fault{}, which
        // lets the step run normally. Retrying it forever would hang, so the writer has to give up
        // with EIO.
        return step == Step::Write ? Fault{0, 0} : Fault{};
    });
    const SafeFileWriter::Result r = write(newContent);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.errorNumber, EIO);
    EXPECT_EQ(readFile(path), oldContent);
}

TEST_F(SafeWrite, RealFailuresAreReportedToo) {
    // No hook is installed here, so the errno values come from the writer's own checks and the
    // real file system.
    EXPECT_EQ(SafeFileWriter::write(tmp.file("no/such/folder/file"), "x", 1).errorNumber, ENOENT);
    EXPECT_EQ(SafeFileWriter::write("", "x", 1).errorNumber, EINVAL);
    // A permission error of the folder is not "No such file".
    const SafeFileWriter::Result missing = SafeFileWriter::write(tmp.file("no/such/folder/file"), "x", 1);
    EXPECT_NE(missing.message.find("the folder '" + tmp.file("no/such/folder") + "' does not exist"), std::string::npos)
        << missing.message;
}

// rename() would put the new file in the place of whatever is there: a link would lose its
// target, a FIFO its readers. Only a regular file is ever replaced.
TEST_F(SafeWrite, AnythingButARegularFileIsLeftAsItIs) {
    std::ofstream(tmp.file("target")) << "the link's target";
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas cannot capture anything; the folder is passed
        // in as `dir` for the links that need a target.
        bool (*make)(const std::string& at, const std::string& dir);
    } cases[] = {
        {"a symbolic link to a file",
         [](const std::string& at, const std::string& dir) {
             return ::symlink((dir + "/target").c_str(), at.c_str()) == 0;
         }},
        {"a dangling symbolic link",
         [](const std::string& at, const std::string& dir) {
             return ::symlink((dir + "/none").c_str(), at.c_str()) == 0;
         }},
        {"a folder",
         [](const std::string& at, const std::string&) {
             return fs::create_directory(at) && bool(std::ofstream(at + "/inside") << "x");
         }},
        {"a FIFO", [](const std::string& at, const std::string&) { return ::mkfifo(at.c_str(), 0644) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string at = tmp.file("occupied");
        // Removes a link itself and not what it points to, so "target" survives from one case to
        // the next.
        fs::remove_all(at);
        ASSERT_TRUE(c.make(at, tmp.path()));
        struct stat before {};
        // lstat() describes the link, where stat() would follow it and fail on the dangling one.
        ASSERT_EQ(::lstat(at.c_str(), &before), 0);
        const SafeFileWriter::Result r = SafeFileWriter::write(at, "new", 3);
        EXPECT_FALSE(r.ok);
        // The refusal has to come from the check of the target, before a temporary file is made;
        // the loop below looks for leftovers.
        EXPECT_EQ(r.step, Step::Target);
        EXPECT_NE(r.message.find("left as it is"), std::string::npos) << r.message;
        struct stat after {};
        ASSERT_EQ(::lstat(at.c_str(), &after), 0);
        // A rename over the entry would bring in another inode, so equal numbers show that it was
        // not replaced.
        EXPECT_EQ(after.st_ino, before.st_ino) << "the same thing is still there";
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(readFile(tmp.file("target")), "the link's target");
        for (const std::string& name : entries(tmp.path()))
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
    }
    fs::remove_all(tmp.file("occupied"));
}

TEST_F(SafeWrite, NewFilesGetTheUsualPermissions) {
    for (mode_t mask : {mode_t(022), mode_t(077)}) {
        const mode_t previous = ::umask(mask);
        // The file has to be absent, so that its mode comes from creation and not from a file
        // being replaced.
        fs::remove(path);
        ASSERT_TRUE(write("x").ok);
        ::umask(previous);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // Gives 0644 for mask 022 and 0600 for mask 077. A temporary file created with a fixed
        // 0600 would pass the second round but fail the first.
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    }
}

TEST_F(SafeWrite, FileUtilsWritesThroughItAndLogsOneLine) {
    qx::test::LogCapture log;
    SafeFileWriter::setFaultHookForTesting(
        [](Step s, std::size_t) { return s == Step::Rename ? Fault{EIO} : Fault{}; });
    EXPECT_FALSE(qx::FileUtils::getInstance()->writeStringToFile(newContent, path));
    // Exactly one line: the failure must not be logged once by the writer and again by FileUtils.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("rename"));
    EXPECT_EQ(readFile(path), oldContent);
    SafeFileWriter::setFaultHookForTesting(nullptr);
    EXPECT_TRUE(qx::FileUtils::getInstance()->writeStringToFile(newContent, path));
    EXPECT_EQ(readFile(path), newContent);
}

// A child process writes and is killed with SIGKILL when it reaches a point; the file must
// then hold the old or the new complete content.
struct KillPoint {
    const char* name;
    Step step;
    // Counts from 1, and the kill comes before that call takes effect: 3 for Write means that two
    // partial writes are done.
    int occurrence; // the how-manieth hook call of that step
    bool expectNew;
};

TEST_F(SafeWrite, AKilledWriterLeavesTheOldOrTheNewContent) {
    const KillPoint points[] = {
        {"before creating the temporary file", Step::Open, 1, false},
        {"before the first write", Step::Write, 1, false},
        {"halfway through the writes", Step::Write, 3, false},
        {"before fsync", Step::Sync, 1, false},
        {"before close", Step::Close, 1, false},
        {"before rename", Step::Rename, 1, false},
        {"after rename, before the folder fsync", Step::SyncFolder, 1, true},
    };
    for (const KillPoint& kp : points) {
        SCOPED_TRACE(kp.name);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << oldContent;
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            int calls = 0;
            SafeFileWriter::setFaultHookForTesting([&](Step step, std::size_t bytes) -> Fault {
                // The count goes up for the chosen step alone, because && skips the increment for
                // other steps.
                if (step == kp.step && ++calls == kp.occurrence) {
                    // One byte tells the parent that the point is reached. The child then waits
                    // inside the hook, so the kill finds it exactly there and not somewhere later.
                    const char c = 'k';
                    (void)!::write(pipeFds[1], &c, 1);
                    // pause() returns after a handled signal; the loop keeps the child from going
                    // on with the write.
                    for (;;)
                        ::pause();
                }
                // Several write() calls, so that a kill can fall between them.
                if (step == Step::Write) return {0, bytes / 2 + 1};
                return {};
            });
            // Returns in the child only if the point was not reached. _exit() then ends it without
            // running the destructors and test framework code inherited from the parent.
            SafeFileWriter::write(path, newContent.data(), newContent.size());
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        char c = 0;
        // Blocks until the child reports. If the child exits first, read() returns 0, which works
        // because the parent has closed its own writing end; otherwise it would wait forever.
        const ssize_t got = ::read(pipeFds[0], &c, 1);
        ::close(pipeFds[0]);
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Checked after the child is killed and reaped, so a failed assertion leaves no process
        // behind.
        ASSERT_EQ(got, 1) << "the child never reached the point";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        const std::string content = readFile(path);
        EXPECT_TRUE(content == (kp.expectNew ? newContent : oldContent))
            << "size " << content.size() << ", neither the expected complete content";
        for (const std::string& name : entries(tmp.path())) {
            if (name != "save.dat") {
                // SIGKILL allows no cleanup, so a temporary file may remain, provided its name
                // starts with the target's name and ".tmp-". rfind() from position 0 tests just
                // that prefix.
                EXPECT_EQ(name.rfind("save.dat.tmp-", 0), 0u) << name;
            }
        }
    }
}

TEST_F(SafeWrite, KillsAtUnplannedMomentsLeaveACompleteContent) {
    // The lengths differ, 65536 and 98304 bytes, and so do the seeds, so a cut or mixed file
    // matches neither.
    const std::string a = pattern(64 * 1024, 'a'), b = pattern(96 * 1024, 'b');
    for (int round = 0; round < 8; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Replaces the file without end, starting with `b`; the parent's SIGKILL is what stops
            // it, after 2 ms in round 0 and up to 23 ms in round 7.
            for (int i = 0;; ++i) {
                const std::string& content = i % 2 ? a : b;
                SafeFileWriter::write(path, content.data(), content.size());
            }
        }
        ::usleep(2000 + round * 3000);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const std::string content = readFile(path);
        // The old content is allowed because an early kill may come before the first rename. The
        // file is not reset between rounds, so it may also stem from an earlier child.
        EXPECT_TRUE(content == oldContent || content == a || content == b)
            << "round " << round << ", size " << content.size();
    }
}

} // namespace
