// The data folder's lock within one process (flock locks belong to each open, so two locks
// here conflict as two programs would): one holder at a time, and a lock file that is not a
// plain file is refused without being followed or blocked on.
#include "platform/desktop/DataFolderLock.h"
#include "tests/support/TestSupport.h"
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using qx::desktop::DataFolderLock;
using Result = DataFolderLock::Result;

namespace {

// Gives the path at which acquire() keeps its lock inside a folder, built from the class's own
// kFileName. The tests use it in two ways: they plant something there before acquire() to see it
// refused or reused, and they inspect or look for it afterwards in the folder or in the message.
std::string lockFileIn(const qx::test::TempDir& dir) { return dir.file(DataFolderLock::kFileName); }

TEST(DataFolderLock, OneHolderAtATimeAndFreeAgainWhenItGoes) {
    qx::test::TempDir dir;
    auto first = std::make_unique<DataFolderLock>();
    std::string message;
    ASSERT_EQ(first->acquire(dir.path(), message), Result::Locked) << message;
    EXPECT_TRUE(first->isHeld());
    struct stat st {};
    // lstat looks at the entry itself; stat would follow a link and could report a regular file
    // where there is only a link to one.
    ASSERT_EQ(::lstat(lockFileIn(dir).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));

    DataFolderLock second;
    // The extra slash spells the same folder differently, and the two still conflict. The message
    // quotes the path just as the caller wrote it, slash included.
    EXPECT_EQ(second.acquire(dir.path() + "/", message), Result::Busy);
    EXPECT_FALSE(second.isHeld());
    EXPECT_NE(message.find("already running"), std::string::npos) << message;
    EXPECT_NE(message.find("'" + dir.path() + "/'"), std::string::npos) << message;

    // Destroying the holder is what releases the lock. The same second object that was told Busy
    // can then try again and get it.
    first.reset();
    EXPECT_EQ(second.acquire(dir.path(), message), Result::Locked) << message;
}

TEST(DataFolderLock, LockFileThatIsNotAPlainFileIsRefused) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and get both paths as
        // arguments. They return void because a failing ASSERT leaves the function it stands in;
        // it ends only the lambda, not the loop below.
        void (*make)(const std::string& lockPath, const std::string& folder);
        const char* inMessage;
    };
    const Case cases[] = {
        {"symbolic link to a file",
         [](const std::string& p, const std::string& folder) {
             std::ofstream(folder + "/elsewhere") << "x";
             ASSERT_EQ(::symlink((folder + "/elsewhere").c_str(), p.c_str()), 0);
         },
         "symbolic link"},
        {"dangling symbolic link",
         [](const std::string& p, const std::string& folder) {
             // The target does not exist, so an open that follows links and may create files would
             // make it.
             ASSERT_EQ(::symlink((folder + "/nothing").c_str(), p.c_str()), 0);
         },
         "symbolic link"},
        {"directory", [](const std::string& p, const std::string&) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0); },
         "not a regular file"},
        // Opening a FIFO for reading would wait for a writer: the test would hang.
        {"FIFO", [](const std::string& p, const std::string&) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qx::test::TempDir dir;
        c.make(lockFileIn(dir), dir.path());
        DataFolderLock lock;
        std::string message;
        // Failed is the answer for a lock file of the wrong kind; a folder that cannot hold one
        // gives Unlockable, as the tests further down check.
        EXPECT_EQ(lock.acquire(dir.path(), message), Result::Failed);
        EXPECT_FALSE(lock.isHeld());
        EXPECT_NE(message.find(c.inMessage), std::string::npos) << message;
        EXPECT_NE(message.find(lockFileIn(dir)), std::string::npos) << message;
    }
    // Nothing was created through the link.
    qx::test::TempDir dir;
    ASSERT_EQ(::symlink(dir.file("target").c_str(), lockFileIn(dir).c_str()), 0);
    DataFolderLock lock;
    std::string message;
    // The result is not looked at, since the dangling link in the table covers it; what counts
    // here is that the target is still absent afterwards.
    lock.acquire(dir.path(), message);
    struct stat st {};
    EXPECT_NE(::stat(dir.file("target").c_str(), &st), 0);
}

TEST(DataFolderLock, FolderThatCannotHoldALockFile) {
    qx::test::TempDir dir;
    DataFolderLock lock;
    std::string message;
    // With no folder there is nowhere to put the file, yet the message still names the full path
    // that was tried.
    EXPECT_EQ(lock.acquire(dir.file("missing"), message), Result::Unlockable);
    EXPECT_FALSE(lock.isHeld());
    EXPECT_NE(message.find(dir.file("missing") + "/" + DataFolderLock::kFileName), std::string::npos) << message;

    // A read-only folder with a lock file in it still locks: flock needs no write access.
    std::ofstream(lockFileIn(dir)).flush();
    // The file has to exist before the folder loses its write permission, or it could not be
    // created. Modes 0444 and 0555 leave reading and searching allowed, which is all that opening
    // the file needs.
    ASSERT_EQ(::chmod(lockFileIn(dir).c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    DataFolderLock readOnly;
    EXPECT_EQ(readOnly.acquire(dir.path(), message), Result::Locked) << message;
    DataFolderLock second;
    // A lock taken through a read-only file excludes others just as well.
    EXPECT_EQ(second.acquire(dir.path(), message), Result::Busy);
    ::chmod(dir.path().c_str(), 0755);
}

TEST(DataFolderLock, ReadOnlyFolderWithoutALockFileIsUnlockable) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes to read-only folders";
    qx::test::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    DataFolderLock lock;
    std::string message;
    EXPECT_EQ(lock.acquire(dir.path(), message), Result::Unlockable);
    // This is the system's own text for EACCES, so the message has to carry the cause and not only
    // the path.
    EXPECT_NE(message.find("Permission denied"), std::string::npos) << message;
    ::chmod(dir.path().c_str(), 0755);
}

} // namespace
