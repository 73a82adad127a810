#include "engine/platform/FileUtils.h"
#include "engine/platform/SaveGuard.h"
#include "engine/platform/UserDefaults.h"
#include "tests/support/TestSupport.h"
#include <cctype>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qx;
namespace fs = std::filesystem;

namespace {

// Every case gets its own writable folder and a database opened afresh there.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->setWritablePath(tmp.path());
        defaults = UserDefaults::getInstance();
        defaults->resetForTesting();
    }
    void TearDown() override {
        defaults->resetForTesting();
        FileUtils::getInstance()->setWritablePath("");
    }
    std::string dbPath() const { return tmp.file(UserDefaults::kFileName); }
    std::string readFile(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void writeFile(const std::string& path, const std::string& bytes) const {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Starts over from what is on disk, as the next run of the program would.
    void reopen() { defaults->resetForTesting(); }

    test::TempDir tmp;
    UserDefaults* defaults = nullptr;
};

TEST_F(Settings, ValuesComeBackExactlyAfterReopening) {
    const std::string zeros("a\0b\0", 4);
    const std::string big(1 << 20, 'x');
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "value"},
        {"empty", ""},
        {"quote'key", "it's \"quoted\""},
        {"injection", "'); DROP TABLE user_defaults; --"},
        {"'); DROP TABLE user_defaults; --", "key was SQL"},
        {"utf8 ключ", "значение ✓"},
        {zeros, zeros},
        {"big", big},
        {"", "empty key"},
    };
    for (auto& [key, value] : cases)
        ASSERT_TRUE(defaults->setStringForKey(key, value)) << key;
    reopen();
    for (auto& [key, value] : cases)
        EXPECT_EQ(defaults->getStringForKey(key, "missing"), value) << key;
    EXPECT_EQ(defaults->getDatabasePath(), dbPath());
    // Keys that differ only after a NUL byte stay apart.
    EXPECT_EQ(defaults->getStringForKey(std::string("a\0c\0", 4), "missing"), "missing");
}

TEST_F(Settings, MissingKeysGiveTheDefaultAndDeletedKeysAreGone) {
    EXPECT_EQ(defaults->getStringForKey("nope", "fallback"), "fallback");
    EXPECT_EQ(defaults->getIntegerForKey("nope", 42), 42);
    EXPECT_FALSE(defaults->hasKey("nope"));
    defaults->setStringForKey("k", "v");
    defaults->setStringForKey("k", "w"); // replaces
    EXPECT_EQ(defaults->getStringForKey("k"), "w");
    EXPECT_TRUE(defaults->deleteValueForKey("k"));
    EXPECT_TRUE(defaults->deleteValueForKey("k")); // deleting twice is fine
    reopen();
    EXPECT_FALSE(defaults->hasKey("k"));
    EXPECT_EQ(defaults->getStringForKey("k", "gone"), "gone");
}

TEST_F(Settings, NumbersAndFlagsRoundTripAndBadTextGivesTheDefault) {
    const int ints[] = {0, -1, 123456, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
    for (int v : ints) {
        defaults->setIntegerForKey("i", v);
        EXPECT_EQ(defaults->getIntegerForKey("i", 7), v);
    }
    const double doubles[] = {0.1, -2.5e-300, 1.0 / 3.0, 12345678.875, std::numeric_limits<double>::max()};
    for (double v : doubles) {
        defaults->setDoubleForKey("d", v);
        EXPECT_EQ(defaults->getDoubleForKey("d", 7), v); // exact: shortest round-trip text
    }
    defaults->setBoolForKey("b", true);
    EXPECT_TRUE(defaults->getBoolForKey("b", false));
    defaults->setBoolForKey("b", false);
    EXPECT_FALSE(defaults->getBoolForKey("b", true));

    const char* garbage[] = {"", "12abc", "abc", "1.5", "99999999999999999999", " 3"};
    for (const char* text : garbage) {
        defaults->setStringForKey("x", text);
        EXPECT_EQ(defaults->getIntegerForKey("x", -9), -9) << text;
        EXPECT_EQ(defaults->getBoolForKey("x", true), true) << text;
    }
    defaults->setStringForKey("x", "1.5e");
    EXPECT_EQ(defaults->getDoubleForKey("x", -9.0), -9.0);
}

// The child sets values and kills itself at once: no destructor, no close, no exit handler.
TEST_F(Settings, ValuesSurviveTheProcessBeingKilled) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        UserDefaults* child = UserDefaults::getInstance();
        child->resetForTesting();
        bool ok = true;
        for (int i = 0; i < 50; ++i)
            ok = ok && child->setIntegerForKey("turn" + std::to_string(i), i * i);
        ok = ok && child->setStringForKey("flushed", "yes") && child->flush();
        ok = ok && child->setStringForKey("after flush", "also kept");
        if (!ok) _exit(3);
        raise(SIGKILL);
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    test::LogCapture log;
    reopen();
    EXPECT_EQ(defaults->getStringForKey("flushed"), "yes");
    EXPECT_EQ(defaults->getStringForKey("after flush"), "also kept");
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(defaults->getIntegerForKey("turn" + std::to_string(i), -1), i * i);
    EXPECT_TRUE(log.lines().empty());
}

struct DamageCase {
    const char* name;
    // Turns the bytes of a good database file into a damaged one.
    std::string (*damage)(const std::string& good);
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class DamagedDatabase : public Settings, public ::testing::WithParamInterface<DamageCase> {};

// A damaged database may hold what nothing else can give back (the installation's key): it is
// left exactly as it is, saving stops, and the run goes on with its settings in memory.
TEST_P(DamagedDatabase, IsLeftAsItIsAndTheRunKeepsItsSettingsInMemory) {
    // A real database with enough rows to span many pages.
    for (int i = 0; i < 300; ++i)
        defaults->setStringForKey("key" + std::to_string(i), std::string(200, 'v'));
    defaults->flush();
    reopen(); // closing checkpoints everything into the main file
    ASSERT_FALSE(fs::exists(dbPath() + "-wal"));
    const std::string good = readFile(dbPath());
    const std::string damaged = GetParam().damage(good);
    writeFile(dbPath(), damaged);

    test::LogCapture log;
    EXPECT_EQ(defaults->getStringForKey("key1", "default"), "default");
    ASSERT_EQ(log.lines().size(), 1u) << GetParam().name;
    EXPECT_TRUE(log.contains("damaged") && log.contains(dbPath())) << log.lines()[0];
    EXPECT_FALSE(SaveGuard::isSavingAllowed());
    EXPECT_TRUE(defaults->isUnreadable());
    EXPECT_TRUE(defaults->setStringForKey("fresh", "start")) << "kept in memory";
    EXPECT_EQ(defaults->getStringForKey("fresh"), "start");
    EXPECT_EQ(defaults->getDatabasePath(), "");
    EXPECT_EQ(readFile(dbPath()), damaged) << "not a byte changed";
    EXPECT_EQ(fs::directory_iterator(tmp.path()) == fs::directory_iterator(), false);
    for (const auto& e : fs::directory_iterator(tmp.path()))
        EXPECT_EQ(e.path().filename(), UserDefaults::kFileName) << "nothing set aside, nothing new";

    // Mended, the values are back.
    writeFile(dbPath(), good);
    SaveGuard::resetForTesting();
    reopen();
    EXPECT_EQ(defaults->getStringForKey("key1", "default"), std::string(200, 'v'));
    EXPECT_EQ(log.lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedDatabase,
    ::testing::Values(
        DamageCase{"garbage",
                   [](const std::string& good) {
                       std::string bytes(good.size(), '\0');
                       for (std::size_t i = 0; i < bytes.size(); ++i)
                           bytes[i] = static_cast<char>(i * 131 + 7);
                       return bytes;
                   }},
        DamageCase{"text", [](const std::string&) { return std::string("this is not a database\n"); }},
        DamageCase{"truncated to half", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
        DamageCase{"truncated inside the first page", [](const std::string& good) { return good.substr(0, 1000); }},
        DamageCase{"truncated inside the header", [](const std::string& good) { return good.substr(0, 60); }},
        DamageCase{"pages overwritten",
                   [](const std::string& good) {
                       std::string bytes = good;
                       for (std::size_t i = 4096; i < bytes.size() && i < 4096 * 6; ++i)
                           bytes[i] = '\x5a';
                       return bytes;
                   }}),
    [](const ::testing::TestParamInfo<DamageCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

struct FileDamage {
    const char* name;
    const char* file;     // "", "-wal" or "-shm" after the database's name
    const char* expected; // in the message
    void (*damage)(const std::string& path);
};

void PrintTo(const FileDamage& c, std::ostream* os) { *os << c.name; }

class DamagedFiles : public Settings, public ::testing::WithParamInterface<FileDamage> {};

// Each of the three files, present but not usable: none is opened by SQLite (which would block
// on a FIFO, follow a link, or drop a journal it finds without its database), and none changes.
TEST_P(DamagedFiles, AreNamedAndNoneChanges) {
    ASSERT_TRUE(defaults->setStringForKey("k", "v"));
    // The program never closes the database, so its journal and index stay beside it; closing
    // here removes them, and they are put back as the program leaves them.
    const std::string main = dbPath(), target = main + GetParam().file;
    ASSERT_TRUE(fs::exists(main + "-wal") && fs::exists(main + "-shm"));
    const std::string wal = readFile(main + "-wal"), shm = readFile(main + "-shm");
    defaults->resetForTesting();
    writeFile(main + "-wal", wal);
    writeFile(main + "-shm", shm);
    writeFile(tmp.file("elsewhere"), "another program's file");
    std::map<std::string, std::string> before;
    for (const std::string& p : {main, main + "-wal", main + "-shm"})
        before[p] = readFile(p);
    fs::remove(target);
    GetParam().damage(target);
    const auto kind = fs::symlink_status(target).type();

    test::LogCapture log;
    EXPECT_EQ(defaults->getStringForKey("k", "default"), "default");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("'" + target + "'") && log.contains(GetParam().expected)) << log.lines()[0];
    EXPECT_FALSE(SaveGuard::isSavingAllowed());
    EXPECT_TRUE(defaults->setStringForKey("k", "w"));
    for (const auto& [p, bytes] : before)
        if (p != target) {
            EXPECT_EQ(readFile(p), bytes) << p;
        }
    EXPECT_EQ(fs::symlink_status(target).type(), kind);
    EXPECT_EQ(readFile(tmp.file("elsewhere")), "another program's file");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFiles,
    ::testing::Values(
        FileDamage{"database_fifo", "", "FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        FileDamage{"database_folder", "", "folder", [](const std::string& p) { fs::create_directory(p); }},
        FileDamage{"database_huge", "", "more than the",
                   [](const std::string& p) {
                       std::ofstream(p) << "SQLite format 3";
                       fs::resize_file(p, UserDefaults::kMaxFileBytes + 1);
                   }},
        FileDamage{"database_empty_beside_its_journal", "", "holds data",
                   [](const std::string& p) { std::ofstream(p).flush(); }},
        FileDamage{"journal_garbage", "-wal", "not the journal",
                   [](const std::string& p) { std::ofstream(p) << std::string(4000, 'g'); }},
        FileDamage{"journal_link", "-wal", "symbolic link",
                   [](const std::string& p) {
                       const std::string other = fs::path(p).parent_path() / "elsewhere";
                       ASSERT_EQ(::symlink(other.c_str(), p.c_str()), 0);
                   }},
        FileDamage{"index_fifo", "-shm", "FIFO",
                   [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }}),
    [](const ::testing::TestParamInfo<FileDamage>& info) { return std::string(info.param.name); });

// Another program's SQLite file behind a link must not be switched to WAL or get our table.
TEST_F(Settings, ADatabaseBehindASymbolicLinkIsNeverOpened) {
    const std::string other = tmp.file("other.sqlite");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE theirs (x); INSERT INTO theirs VALUES (1)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const std::string bytes = readFile(other);
    ASSERT_EQ(::symlink(other.c_str(), dbPath().c_str()), 0);
    test::LogCapture log;
    EXPECT_EQ(defaults->getStringForKey("k", "default"), "default");
    EXPECT_TRUE(defaults->setStringForKey("k", "v"));
    defaults->flush();
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains(dbPath()) && log.contains("symbolic link"));
    EXPECT_EQ(readFile(other), bytes) << "not a byte of the other program's file changed";
    EXPECT_FALSE(fs::exists(other + "-wal"));
    EXPECT_FALSE(fs::exists(dbPath() + "-wal"));

    // SQLite's own refusal, for a link that appears after the checks.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr),
              SQLITE_CANTOPEN);
    sqlite3_close(db);
}

// Absent is a first start: reads find nothing and create nothing; the first set creates it.
TEST_F(Settings, AnAbsentDatabaseIsCreatedByTheFirstSetOnly) {
    test::LogCapture log;
    EXPECT_EQ(defaults->getStringForKey("k", "d"), "d");
    EXPECT_TRUE(defaults->flush());
    EXPECT_FALSE(fs::exists(dbPath()));
    EXPECT_TRUE(defaults->setStringForKey("k", "v"));
    EXPECT_TRUE(fs::exists(dbPath()));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_TRUE(SaveGuard::isSavingAllowed());
}

// While saving is stopped (another file was unreadable) the database is read, never written.
TEST_F(Settings, WhileSavingIsStoppedTheDatabaseIsOnlyRead) {
    ASSERT_TRUE(defaults->setStringForKey("k", "v"));
    defaults->flush();
    reopen();
    std::map<std::string, std::string> before;
    for (const auto& e : fs::directory_iterator(tmp.path()))
        before[e.path().string()] = readFile(e.path().string());
    SaveGuard::stopSaving(tmp.file("privateinfo.dat"), "is damaged");
    EXPECT_EQ(defaults->getStringForKey("k"), "v");
    EXPECT_FALSE(defaults->setStringForKey("k", "w"));
    EXPECT_FALSE(defaults->deleteValueForKey("k"));
    EXPECT_EQ(defaults->getStringForKey("k"), "v");
    for (const auto& [p, bytes] : before)
        if (!p.ends_with("-shm")) { // SQLite rebuilds its index
            EXPECT_EQ(readFile(p), bytes) << p;
        }
}

TEST_F(Settings, WithoutAUsableFolderSettingsLiveInMemory) {
    // A file where the folder should be: nothing can be created there, even by root.
    writeFile(tmp.file("occupied"), "a file, not a folder");
    FileUtils::getInstance()->setWritablePath(tmp.file("occupied"));
    reopen();
    test::LogCapture log;
    EXPECT_TRUE(defaults->setStringForKey("k", "v"));
    EXPECT_EQ(defaults->getStringForKey("k"), "v");
    EXPECT_EQ(defaults->getDatabasePath(), "");
    EXPECT_TRUE(log.contains("in memory"));
    EXPECT_EQ(readFile(tmp.file("occupied")), "a file, not a folder");
    EXPECT_FALSE(fs::exists(tmp.file("occupied.corrupt.1"))) << "a missing folder is not damage";
}

} // namespace
