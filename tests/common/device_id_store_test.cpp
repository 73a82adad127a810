/*
 * Checks how apps on one device share a UID through a file on the SD card. DeviceIdStore takes the
 * first line of that file; if there is none, it asks a replaceable source for the installed UID
 * and writes that. When the file cannot be used, the installed UID serves for this run and what is
 * on disk stays. The answer is held in memory, so a test that wants the file looked at again has
 * to call reset().
 */
#include "_common/CipherKeys.h"
#include "_common/DeviceIdStore.h"
#include "_common/PathManager.h"
#include "engine/platform/AppSettings.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefaults.h"
#include "tests/support/TestSupport.h"
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class DeviceUidTest : public qx::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        qx::FileUtils::getInstance()->setWritablePath(dir.path());
        ASSERT_TRUE(qx::AppSettings::getInstance()->loadFromString(R"({"app": {"passPhrase": "Testkey"}})", "t"));
        paths->resetForTesting();
        // Points the default folders at names the fixture does not create, so SD-card folders of
        // the machine running the tests play no part.
        paths->setDefaultExternalFolders(dir.file("no-mnt-sdcard"), dir.file("no-sdcard"));
        paths->setSDCardPath(dir.file("sd"));
        // Only the card's root is made here. The folder below it is left to the store, or to tests
        // that put a file there first.
        ASSERT_TRUE(paths->createFolder(dir.file("sd/")));
        // Counts its calls, so a test can tell a UID asked for from one that came out of the file
        // or memory.
        store.setInstalledUidSource([this] {
            ++installedAsked;
            return std::string("INSTALLED-UID");
        });
    }
    void TearDown() override {
        // These singletons outlive the fixture. The next test must not inherit paths into a
        // temporary folder that is about to be deleted.
        paths->resetForTesting();
        qx::AppSettings::getInstance()->clear();
        qx::FileUtils::getInstance()->setWritablePath("");
        EngineTest::TearDown();
    }
    std::string uidFile() const { return dir.file("sd/Calderwisp/keychain.key"); }
    static std::string read(const std::string& path) {
        // Binary mode keeps the bytes as they are, so an added line end would show. A file that
        // cannot be opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void write(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    PathManager* paths = PathManager::getInstance();
    qx::test::TempDir dir;
    DeviceIdStore store;
    int installedAsked = 0;
};

TEST_F(DeviceUidTest, FirstAppOnTheDeviceWritesItsInstalledUid) {
    EXPECT_EQ(store.getDeviceUID(), "INSTALLED-UID");
    EXPECT_EQ(read(uidFile()), "INSTALLED-UID") << "no line end";
    // Changing the file behind the store's back shows that the second call does not read it again.
    write(uidFile(), "CHANGED");
    EXPECT_EQ(store.getDeviceUID(), "INSTALLED-UID") << "held in memory once known";
}

TEST_F(DeviceUidTest, AnotherAppsUidIsTakenAsItIs) {
    ASSERT_TRUE(paths->createFolder(dir.file("sd/Calderwisp/")));
    // Just the text before the line end is the UID. The file is not tidied up either: the second
    // line has to survive the call.
    write(uidFile(), "OTHER-APP-UID\nsecond line");
    EXPECT_EQ(store.getDeviceUID(), "OTHER-APP-UID");
    EXPECT_EQ(installedAsked, 0);
    EXPECT_EQ(read(uidFile()), "OTHER-APP-UID\nsecond line");
}

TEST_F(DeviceUidTest, LongLinesAreCut) {
    ASSERT_TRUE(paths->createFolder(dir.file("sd/Calderwisp/")));
    write(uidFile(), std::string(5000, 'u'));
    // Of the 5000 characters the first 1023 are kept. An overlong line is shortened, not treated
    // as an unreadable file.
    EXPECT_EQ(store.getDeviceUID(), std::string(1023, 'u'));
}

TEST_F(DeviceUidTest, UnwritableFileLeavesTheInstalledUidForThisRun) {
    // A regular file under the folder's name makes both creating the folder and writing into it
    // fail, even for root, whom missing permissions would not stop.
    write(dir.file("sd/Calderwisp"), "a file where the folder should be");
    qx::test::LogCapture log;
    EXPECT_EQ(store.getDeviceUID(), "INSTALLED-UID");
    EXPECT_TRUE(log.contains("cannot write the device UID file"));
    EXPECT_EQ(store.getDeviceUID(), "INSTALLED-UID");
    // The second answer came from memory: a failed write does not make the store ask again.
    EXPECT_EQ(installedAsked, 1);
}

// The file belongs to whichever app wrote it: one that is there but cannot be read is never
// replaced, and a FIFO in its place does not block.
TEST_F(DeviceUidTest, AFileThatIsThereButCannotBeReadIsLeftAsItIs) {
    ASSERT_TRUE(paths->createFolder(dir.file("sd/Calderwisp/")));
    struct Case {
        const char* what;
        const char* expected;
        void (*make)(const std::string& path);
    } cases[] = {
        {"empty", "is empty", [](const std::string& p) { write(p, ""); }},
        {"a FIFO", "not a regular file", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"a folder", "not a regular file", [](const std::string& p) { std::filesystem::create_directory(p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears whatever the pass before left, be it file, FIFO or folder. Nothing being there is
        // no error.
        std::filesystem::remove_all(uidFile());
        c.make(uidFile());
        // Looks up the type without opening the path, so the test itself cannot block on the FIFO.
        const auto before = std::filesystem::symlink_status(uidFile()).type();
        // Without the reset the UID held since the first pass would be returned and the new
        // obstacle never met.
        store.reset();
        store.setInstalledUidSource([] { return std::string("INSTALLED-UID"); });
        qx::test::LogCapture log;
        EXPECT_EQ(store.getDeviceUID(), "INSTALLED-UID") << "the installed UID stands for this run";
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(uidFile()) && log.contains(c.expected)) << log.lines()[0];
        EXPECT_FALSE(log.contains("cannot write"));
        EXPECT_EQ(std::filesystem::symlink_status(uidFile()).type(), before);
    }
    // Another app's UID file without read permission (root reads it anyway).
    if (::geteuid() == 0) return;
    store.reset();
    store.setInstalledUidSource([] { return std::string("INSTALLED-UID"); });
    std::filesystem::remove_all(uidFile());
    write(uidFile(), "OTHER-APP-UID");
    // Mode 0 shuts out the owner as well, so the file exists but opening it fails. The permission
    // is given back below so that the test can read the content.
    ASSERT_EQ(::chmod(uidFile().c_str(), 0), 0);
    qx::test::LogCapture log;
    EXPECT_EQ(store.getDeviceUID(), "INSTALLED-UID");
    EXPECT_TRUE(log.contains("cannot be read"));
    ASSERT_EQ(::chmod(uidFile().c_str(), 0600), 0);
    EXPECT_EQ(read(uidFile()), "OTHER-APP-UID") << "not replaced";
}

TEST_F(DeviceUidTest, TheSettingsStoresInstalledUidByDefault) {
    qx::UserDefaults::getInstance()->resetForTesting();
    CipherKeys::resetForTesting();
    // A null source selects the built-in one, CipherKeys::getInstalledUID(). Both memories were
    // dropped first, so that UID belongs to this test's folder.
    store.setInstalledUidSource(nullptr);
    const std::string installed = CipherKeys::getInstalledUID();
    ASSERT_FALSE(installed.empty());
    EXPECT_EQ(store.getDeviceUID(), installed);
    EXPECT_EQ(read(uidFile()), installed);
    // The UID lives in a folder that is about to go, so it must not stay in memory for later
    // tests.
    CipherKeys::resetForTesting();
    qx::UserDefaults::getInstance()->resetForTesting();
}

TEST_F(DeviceUidTest, WithoutAnInstalledUidNothingIsMadeUp) {
    // An empty answer is not written out. An empty file would count as present but unreadable, and
    // every later run would have to work around it.
    store.setInstalledUidSource([] { return std::string(); });
    qx::test::LogCapture log;
    EXPECT_EQ(store.getDeviceUID(), "");
    EXPECT_TRUE(log.contains("no installed UID"));
    EXPECT_FALSE(paths->isExist(uidFile()));
}

} // namespace
