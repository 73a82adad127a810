/*
 * Checks how folder paths are built, created and removed, with a temporary directory standing in
 * for the writable path. PathManager is a singleton that keeps the paths it was given, so the
 * fixture resets it before and after each test. The tests compare the returned strings and then
 * look at the disk, since several getters create the folder they name. Creation and removal are
 * also tried with input they must refuse, such as a file in place of a folder, the file system
 * root or a symbolic link.
 */
#include "_common/PathManager.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/TestSupport.h"
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        qx::FileUtils::getInstance()->setWritablePath(dir.path());
        paths->resetForTesting();
    }
    void TearDown() override {
        paths->resetForTesting();
        qx::FileUtils::getInstance()->setWritablePath("");
    }
    static void touch(const std::string& path) { std::ofstream(path) << "x"; }
    PathManager* paths = PathManager::getInstance();
    qx::test::TempDir dir;
    // Built from dir, so it has to stay declared after it: members are initialized in the order of
    // their declaration.
    const std::string root = dir.path() + "/";
};

TEST_F(PathsTest, FoldersLiveUnderTheWritablePathAndAreMadeOnDemand) {
    EXPECT_FALSE(fs::exists(root + "document"));
    EXPECT_EQ(paths->getDocumentPath(), root + "document/");
    EXPECT_TRUE(fs::is_directory(root + "document"));
    EXPECT_EQ(paths->getCachePath(), root + "cache/");
    EXPECT_TRUE(fs::is_directory(root + "cache"));
    EXPECT_EQ(paths->getConfigPath(), root + "document/config/");
    EXPECT_TRUE(fs::is_directory(root + "document/config"));
}

// The trailing slash decides: "images/" names a folder and is created, "capture.png" names a file
// and is only joined to the path. With "a/b/" both levels are made.
TEST_F(PathsTest, SubFoldersAreMadeButFileNamesAreOnlyAppended) {
    EXPECT_EQ(paths->getDocumentPath("capture.png"), root + "document/capture.png");
    EXPECT_FALSE(fs::exists(root + "document/capture.png"));
    EXPECT_EQ(paths->getCachePath("images/"), root + "cache/images/");
    EXPECT_TRUE(fs::is_directory(root + "cache/images"));
    EXPECT_EQ(paths->getCachePath("a/b/"), root + "cache/a/b/");
    EXPECT_TRUE(fs::is_directory(root + "cache/a/b"));
}

TEST_F(PathsTest, HostPathsGetATrailingSlash) {
    struct Case {
        const char* given;
        const char* stored;
    };
    // An empty path stays empty; adding a slash would turn it into the file system root.
    const Case cases[] = {{"/data/files", "/data/files/"}, {"/data/files/", "/data/files/"}, {"", ""}, {"/", "/"}};
    for (const Case& c : cases) {
        paths->setInternalPath(c.given);
        paths->setSDCardPath(c.given);
        EXPECT_EQ(paths->getInternalPath(), c.stored) << c.given;
        EXPECT_EQ(paths->getExternalPath(), c.stored) << c.given;
    }
}

TEST_F(PathsTest, ExternalRootFallsBackInOrder) {
    const std::string sd = root + "sd/", mnt = root + "mnt-sdcard/", alt = root + "sdcard/", internal = root + "int/";
    struct Case {
        const char* name;
        bool external, mntExists, altExists, internalGiven;
        std::string want;
    };
    // The order is the given SD card path, the two default folders, the internal path and last the
    // writable path. A given path counts only if its folder exists, so the fifth case skips it
    // and, with no mnt folder either, lands on the second default.
    const Case cases[] = {
        {"external path given", true, true, true, true, sd},
        {"none given: /mnt/sdcard", false, true, true, true, mnt},
        {"no /mnt/sdcard: /sdcard", false, false, true, true, alt},
        {"neither: the internal path", false, false, false, true, internal},
        {"given one missing: /sdcard", true, false, true, true, alt},
        {"no host paths at all: the writable path", false, false, false, false, root},
    };
    for (const Case& c : cases) {
        // The folders of the previous case must go first, or they would win over the fallback that
        // this case is about.
        fs::remove_all(sd), fs::remove_all(mnt), fs::remove_all(alt);
        paths->resetForTesting();
        paths->setDefaultExternalFolders(mnt, alt);
        if (c.external) {
            paths->setSDCardPath(sd);
            // Only the first case creates the given folder. The name is wrapped in a std::string
            // because comparing two char pointers would compare addresses.
            if (c.name == std::string("external path given")) fs::create_directory(sd);
        }
        if (c.mntExists) fs::create_directory(mnt);
        if (c.altExists) fs::create_directory(alt);
        // The internal folder is never created by the test, yet the fourth case expects its path.
        if (c.internalGiven) paths->setInternalPath(internal);
        EXPECT_EQ(paths->getSDCardRoot(), c.want) << c.name;
    }
    // The state of the last case still holds, so with no host paths set the root is the writable
    // path.
    EXPECT_EQ(paths->getSDCardPath("Calderwisp/"), root + "Calderwisp/");
    EXPECT_TRUE(fs::is_directory(root + "Calderwisp"));
}

TEST_F(PathsTest, CreateFolderMakesEveryMissingParent) {
    fs::create_directory(root + "one");
    EXPECT_TRUE(paths->createFolder(root + "one/two/three/"));
    EXPECT_TRUE(fs::is_directory(root + "one/two/three"));
    EXPECT_TRUE(paths->createFolder(root + "one/two/three")) << "an existing folder";
    EXPECT_TRUE(paths->createFolder(root + "x/y")) << "without a trailing slash";
    EXPECT_TRUE(fs::is_directory(root + "x/y"));
}

TEST_F(PathsTest, CreateFolderRefusesWhatCannotBeAFolder) {
    touch(root + "file");
    EXPECT_FALSE(paths->createFolder(""));
    EXPECT_FALSE(paths->createFolder(root + "file")) << "exists, but as a file";
    EXPECT_FALSE(paths->createFolder(root + "file/sub/")) << "a parent is a file";
    const std::string top = "/quillix-path-test-top-folder/";
    // A folder left there would make createFolder succeed as it does for any existing one, so the
    // refusal below could not be tested.
    ASSERT_FALSE(fs::exists(top));
    EXPECT_FALSE(paths->createFolder(top)) << "the root's children are never made";
    EXPECT_FALSE(paths->createFolder(top + "a/"));
    EXPECT_FALSE(fs::exists(top));
}

TEST_F(PathsTest, RemoveFolderDeletesTheTreeButNotWhatLinksPointAt) {
    const std::string victim = root + "victim", outside = root + "outside";
    fs::create_directories(victim + "/a/b");
    touch(victim + "/f");
    touch(victim + "/a/g");
    touch(victim + "/a/b/h");
    fs::create_directory(outside);
    touch(outside + "/keep");
    // Removal has to delete the link itself; following it would take the "keep" file outside the
    // tree along.
    fs::create_directory_symlink(outside, victim + "/a/link");
    EXPECT_EQ(paths->removeFolder(victim), 0);
    EXPECT_FALSE(fs::exists(victim));
    EXPECT_TRUE(fs::exists(outside + "/keep"));
}

TEST_F(PathsTest, RemoveFolderFailures) {
    EXPECT_EQ(paths->removeFolder(root + "missing"), -1);
    touch(root + "file");
    EXPECT_EQ(paths->removeFolder(root + "file"), -1);
    // Starts after the first two failures, so the four lines counted below come from the empty
    // path, the two forms of the root and the link.
    qx::test::LogCapture log;
    EXPECT_EQ(paths->removeFolder(""), -1);
    EXPECT_EQ(paths->removeFolder("/"), -1);
    EXPECT_EQ(paths->removeFolder("//"), -1);
    fs::create_directory(root + "target");
    touch(root + "target/keep");
    fs::create_directory_symlink(root + "target", root + "link");
    // Here the link is the argument itself, and it is refused instead of being removed as it is
    // inside a tree.
    EXPECT_EQ(paths->removeFolder(root + "link"), -1);
    EXPECT_TRUE(fs::exists(root + "target/keep"));
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_TRUE(fs::exists("/tmp"));
}

TEST_F(PathsTest, IsExistForFilesFoldersAndNothing) {
    touch(root + "file");
    EXPECT_TRUE(paths->isExist(root + "file"));
    EXPECT_TRUE(paths->isExist(dir.path()));
    EXPECT_FALSE(paths->isExist(root + "missing"));
    // An empty path counts as nothing, not as the current directory.
    EXPECT_FALSE(paths->isExist(""));
}

} // namespace
