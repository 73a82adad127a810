#include "engine/platform/FileUtils.h"
#include "tests/support/TestSupport.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

using namespace qx;
namespace fs = std::filesystem;

namespace {

void writeFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Sets (or unsets) an environment variable for the scope of a test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedEnv() {
        if (_old) setenv(_name.c_str(), _old->c_str(), 1);
        else unsetenv(_name.c_str());
    }

private:
    std::string _name;
    std::optional<std::string> _old;
};

// A resource tree in a temp folder:  <tmp>/root/{a,b,top.txt}  and  <tmp>/secret.txt outside it.
class FileLookup : public ::testing::Test {
protected:
    void SetUp() override {
        files = FileUtils::getInstance();
        savedRoot = files->getResourceRoot();
        savedPaths = files->getSearchPaths();
        root = tmp.file("root");
        writeFile(root + "/a/both.txt", "from a");
        writeFile(root + "/b/both.txt", "from b");
        writeFile(root + "/b/only_b.txt", "only b");
        writeFile(root + "/top.txt", "top");
        writeFile(root + "/b/sub/deep.txt", "deep");
        writeFile(tmp.file("secret.txt"), "secret");
        files->setResourceRoot(root);
        files->setSearchPaths({"a", "b"});
    }
    void TearDown() override {
        files->setResourceRoot(savedRoot);
        files->setSearchPaths(savedPaths);
    }

    test::TempDir tmp;
    std::string root;
    FileUtils* files = nullptr;
    std::string savedRoot;
    std::vector<std::string> savedPaths;
};

TEST_F(FileLookup, SearchPathsAreTriedInOrderAndTheRootLast) {
    EXPECT_EQ(files->getStringFromFile("both.txt"), "from a");
    EXPECT_EQ(files->getStringFromFile("only_b.txt"), "only b");
    EXPECT_EQ(files->getStringFromFile("top.txt"), "top");

    files->addSearchPath("b", /*front=*/true);
    EXPECT_EQ(files->getStringFromFile("both.txt"), "from b");

    files->setSearchPaths({tmp.file("root/b")}); // absolute entries are used as they are
    EXPECT_EQ(files->fullPathForFilename("both.txt"), root + "/b/both.txt");
    EXPECT_EQ(files->getStringFromFile("top.txt"), "top");
}

TEST_F(FileLookup, AbsolutePathsAreUsedAsTheyAre) {
    const std::string outside = tmp.file("secret.txt");
    EXPECT_EQ(files->fullPathForFilename(outside), outside);
    EXPECT_EQ(files->getStringFromFile(outside), "secret");
    // Absolute paths given by the caller may hold ".." as well.
    EXPECT_EQ(files->getStringFromFile(root + "/../secret.txt"), "secret");
    EXPECT_TRUE(files->isFileExist(outside));
    EXPECT_FALSE(files->isFileExist(tmp.path())); // a folder is not a file
    EXPECT_TRUE(files->isDirectoryExist(tmp.path()));
}

TEST_F(FileLookup, MissingFilesReadAsEmptyWithOneMessage) {
    test::LogCapture log;
    EXPECT_EQ(files->fullPathForFilename("nothing.txt"), "");
    EXPECT_TRUE(log.lines().empty()) << "probing must stay quiet";
    EXPECT_EQ(files->getStringFromFile("nothing.txt"), "");
    EXPECT_TRUE(files->getDataFromFile("nothing.txt").empty());
    EXPECT_FALSE(files->isFileExist("nothing.txt"));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("nothing.txt"));
}

TEST_F(FileLookup, FoldersAreNotReadAsFiles) {
    test::LogCapture log;
    EXPECT_EQ(files->getStringFromFile("sub"), "");
    EXPECT_EQ(log.lines().size(), 1u);
}

struct EscapeCase {
    const char* name;
    bool found;
    const char* content;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class RelativeNames : public FileLookup, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(RelativeNames, MayNotLeaveTheResourceFolders) {
    const EscapeCase& c = GetParam();
    test::LogCapture log;
    std::string path = files->fullPathForFilename(c.name);
    if (c.found) {
        EXPECT_EQ(files->getStringFromFile(c.name), c.content) << c.name;
        EXPECT_TRUE(log.lines().empty()) << c.name;
    } else {
        EXPECT_EQ(path, "") << c.name;
        EXPECT_EQ(files->getStringFromFile(c.name), "") << c.name;
        EXPECT_TRUE(files->getDataFromFile(c.name).empty()) << c.name;
        EXPECT_TRUE(log.contains("refusing")) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RelativeNames,
    ::testing::Values(EscapeCase{"../secret.txt", false, ""},          // root/.. from the root
                      EscapeCase{"../../secret.txt", false, ""},       // root/a/../.. from a
                      EscapeCase{"sub/../../secret.txt", false, ""},   // climbs above the start
                      EscapeCase{"./../secret.txt", false, ""},
                      EscapeCase{"..", false, ""},
                      EscapeCase{"sub/../only_b.txt", true, "only b"},  // stays inside b
                      EscapeCase{"./top.txt", true, "top"},
                      EscapeCase{"sub//deep.txt", true, "deep"}));

TEST_F(FileLookup, BinaryFilesReadWhole) {
    std::string bytes;
    for (int i = 0; i < 200000; ++i) bytes.push_back(static_cast<char>(i * 7));
    writeFile(root + "/a/blob.bin", bytes);
    std::vector<unsigned char> data = files->getDataFromFile("blob.bin");
    ASSERT_EQ(data.size(), bytes.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), bytes.begin(),
                           [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }));
    EXPECT_EQ(files->getStringFromFile("blob.bin"), bytes);
}

TEST(FileWrites, ReplaceTheWholeFileAndLeaveNoTemporaries) {
    test::TempDir tmp;
    FileUtils* files = FileUtils::getInstance();
    const std::string path = tmp.file("save.dat");
    ASSERT_TRUE(files->writeStringToFile("first version, longer", path));
    ASSERT_TRUE(files->writeStringToFile("second", path));
    EXPECT_EQ(files->getStringFromFile(path), "second");
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(tmp.path())) ++entries;
    EXPECT_EQ(entries, 1);

    test::LogCapture log;
    EXPECT_FALSE(files->writeStringToFile("x", tmp.file("no/such/folder/file")));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(files->getStringFromFile(path), "second");
}

TEST(WritablePath, FollowsTheSetFolderThenXdgThenHome) {
    test::TempDir tmp;
    FileUtils* files = FileUtils::getInstance();
    ScopedEnv home("HOME", tmp.file("home").c_str());
    {
        ScopedEnv xdg("XDG_DATA_HOME", tmp.file("xdg").c_str());
        files->setWritablePath("");
        EXPECT_EQ(files->getWritablePath(), tmp.file("xdg") + "/quillix/");
        EXPECT_TRUE(fs::is_directory(tmp.file("xdg/quillix")));

        files->setWritablePath(tmp.file("given/deeper"));
        EXPECT_EQ(files->getWritablePath(), tmp.file("given/deeper") + "/");
        EXPECT_TRUE(fs::is_directory(tmp.file("given/deeper")));
        files->setWritablePath("");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored"); // XDG says: ignore relative paths
        EXPECT_EQ(files->getWritablePath(), tmp.file("home") + "/.local/share/quillix/");
    }
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(files->getWritablePath(), tmp.file("home") + "/.local/share/quillix/");
    EXPECT_TRUE(fs::is_directory(tmp.file("home/.local/share/quillix")));
}

TEST(ResourceRoot, ComesFromTheEnvironmentThenTheInstalledFolderThenBesideTheProgram) {
    test::TempDir tmp;
    const std::string bin = tmp.file("prefix/bin");
    fs::create_directories(bin);
    EXPECT_EQ(FileUtils::resourceRootFor("/games/res", bin), "/games/res");
    EXPECT_EQ(FileUtils::resourceRootFor("", bin), bin + "/resources");
    EXPECT_EQ(FileUtils::resourceRootFor(nullptr, bin), bin + "/resources");
    fs::create_directories(tmp.file("prefix/share/quillix"));
    EXPECT_EQ(FileUtils::resourceRootFor(nullptr, bin), tmp.file("prefix/share/quillix"));

    // The running test program is found through /proc/self/exe.
    std::string dir = FileUtils::executableDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(fs::exists(fs::path(dir) / "file_utils_test"));
}

} // namespace
