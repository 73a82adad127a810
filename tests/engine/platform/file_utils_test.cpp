/*
 * Runs FileUtils against real files in temporary folders: lookup through search paths, capped
 * reads, whole-file writes, deletion, and the choice of writable folder and resource root.
 * FileUtils is one shared instance, so what a test sets would be seen by the next: the lookup
 * fixture saves and restores its paths, and tests that set a writable folder clear it again at
 * their end. Log output counts as behaviour here, so many tests capture it and check the exact
 * number of lines as well as the result.
 */
#include "engine/platform/FileUtils.h"
#include "engine/platform/SaveGuard.h"
#include "tests/support/TestSupport.h"
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace qx;
namespace fs = std::filesystem;

namespace {

// Makes the parent folders first, because an ofstream does not create them and would fail without
// a word. The unnamed stream closes at the end of its statement, so the content is in the file
// before the caller goes on.
void writeFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Sets (or unsets) an environment variable for the scope of a test.
class ScopedEnv {
public:
    // A null value removes the variable. The old value is copied before the change, since setenv
    // may invalidate the pointer that getenv returned.
    ScopedEnv(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // A variable that did not exist before is removed again rather than left as an empty string.
    // Nested scopes undo themselves in reverse order, as any locals do.
    ~ScopedEnv() {
        if (_old)
            setenv(_name.c_str(), _old->c_str(), 1);
        else
            unsetenv(_name.c_str());
    }

private:
    // An own copy, so that the destructor does not depend on the caller's pointer still being
    // valid.
    std::string _name;
    // Empty when the variable was not set, which differs from being set to an empty string.
    std::optional<std::string> _old;
};

// A resource tree in a temp folder:  <tmp>/root/{a,b,top.txt}  and  <tmp>/secret.txt outside it.
class FileLookup : public ::testing::Test {
protected:
    // The shared state is saved before anything changes. both.txt exists in a and in b with
    // different text, so the content read back tells which folder won.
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
        // Lies one level above the root, where names with ".." would lead. It really exists, so a
        // refused name cannot pass for a missing file.
        writeFile(tmp.file("secret.txt"), "secret");
        files->setResourceRoot(root);
        files->setSearchPaths({"a", "b"});
    }
    // GoogleTest also runs this after a failed ASSERT has ended the test body, so the paths are
    // put back either way.
    void TearDown() override {
        files->setResourceRoot(savedRoot);
        files->setSearchPaths(savedPaths);
    }

    // GoogleTest builds a new fixture object for each test, so no test sees files another one
    // wrote.
    test::TempDir tmp;
    std::string root;
    FileUtils* files = nullptr;
    std::string savedRoot;
    std::vector<std::string> savedPaths;
};

TEST_F(FileLookup, SearchPathsAreTriedInOrderAndTheRootLast) {
    // both.txt is taken from a, the first entry. only_b.txt is not in a, so the search goes on to
    // b. top.txt is in neither and is found in the root.
    EXPECT_EQ(files->getStringFromFile("both.txt"), "from a");
    EXPECT_EQ(files->getStringFromFile("only_b.txt"), "only b");
    EXPECT_EQ(files->getStringFromFile("top.txt"), "top");

    // b is already listed, after a. Adding it to the front must still give it precedence.
    files->addSearchPath("b", /*front=*/true);
    EXPECT_EQ(files->getStringFromFile("both.txt"), "from b");

    files->setSearchPaths({tmp.file("root/b")}); // absolute entries are used as they are
    EXPECT_EQ(files->fullPathForFilename("both.txt"), root + "/b/both.txt");
    // top.txt is not in b, so finding it shows that the root is still tried last when the only
    // entry is absolute.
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
    // One line for each of the two reads. The path query and the existence check add none.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("nothing.txt"));
}

TEST_F(FileLookup, FoldersAreNotReadAsFiles) {
    test::LogCapture log;
    // The name matches the folder root/b/sub, so this differs from a name that matches nothing:
    // the read must notice what kind of entry it found.
    EXPECT_EQ(files->getStringFromFile("sub"), "");
    EXPECT_EQ(log.lines().size(), 1u);
}

// A relative name and what its lookup must give. The content is compared only for names that are
// found.
struct EscapeCase {
    const char* name;
    bool found;
    const char* content;
};

// GoogleTest finds this by the type of its argument, so it has to stay in the namespace of
// EscapeCase. Failures then show the name instead of the raw bytes of the struct.
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class RelativeNames : public FileLookup, public ::testing::WithParamInterface<EscapeCase> {};

TEST_P(RelativeNames, MayNotLeaveTheResourceFolders) {
    const EscapeCase& c = GetParam();
    // Captured before the first lookup, so the log holds what the path query reports as well as
    // the reads.
    test::LogCapture log;
    std::string path = files->fullPathForFilename(c.name);
    if (c.found) {
        EXPECT_EQ(files->getStringFromFile(c.name), c.content) << c.name;
        EXPECT_TRUE(log.lines().empty()) << c.name;
    } else {
        EXPECT_EQ(path, "") << c.name;
        EXPECT_EQ(files->getStringFromFile(c.name), "") << c.name;
        EXPECT_TRUE(files->getDataFromFile(c.name).empty()) << c.name;
        // A refused name must be reported as such. A message that the file is missing would not
        // do.
        EXPECT_TRUE(log.contains("refusing")) << c.name;
    }
}

// Depth is counted from the folder where the search starts. "sub/../only_b.txt" goes to 1 and back
// to 0, so it stays inside; "sub/../../secret.txt" goes 1, 0, -1 and is refused. From root/a,
// "../../secret.txt" would reach the secret.txt that exists beside the root.
INSTANTIATE_TEST_SUITE_P(Cases, RelativeNames,
                         ::testing::Values(EscapeCase{"../secret.txt", false, ""},        // root/.. from the root
                                           EscapeCase{"../../secret.txt", false, ""},     // root/a/../.. from a
                                           EscapeCase{"sub/../../secret.txt", false, ""}, // climbs above the start
                                           EscapeCase{"./../secret.txt", false, ""}, EscapeCase{"..", false, ""},
                                           EscapeCase{"sub/../only_b.txt", true, "only b"}, // stays inside b
                                           EscapeCase{"./top.txt", true, "top"},
                                           EscapeCase{"sub//deep.txt", true, "deep"}));

TEST_F(FileLookup, BinaryFilesReadWhole) {
    std::string bytes;
    // Multiplying by 7, an odd number, runs through all 256 byte values in every 256 steps. Zero
    // bytes and line ends are therefore among the data, and a read that stopped at one or
    // converted it would fail.
    for (int i = 0; i < 200000; ++i)
        bytes.push_back(static_cast<char>(i * 7));
    writeFile(root + "/a/blob.bin", bytes);
    std::vector<unsigned char> data = files->getDataFromFile("blob.bin");
    ASSERT_EQ(data.size(), bytes.size());
    // Both sides are compared as unsigned char, because plain char may be signed: the byte 254
    // would otherwise be compared as -2.
    EXPECT_TRUE(std::equal(data.begin(), data.end(), bytes.begin(),
                           [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); }));
    EXPECT_EQ(files->getStringFromFile("blob.bin"), bytes);
}

TEST(FileWrites, ReplaceTheWholeFileAndLeaveNoTemporaries) {
    test::TempDir tmp;
    FileUtils* files = FileUtils::getInstance();
    const std::string path = tmp.file("save.dat");
    ASSERT_TRUE(files->writeStringToFile("first version, longer", path));
    // The second text is shorter on purpose, 6 bytes after 21: a write over the old content
    // without cutting it would leave a tail.
    ASSERT_TRUE(files->writeStringToFile("second", path));
    EXPECT_EQ(files->getStringFromFile(path), "second");
    // Counts everything in the folder. A result of 1 means save.dat alone, so a temporary file
    // left by either write would show up here.
    int entries = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(tmp.path()))
        ++entries;
    EXPECT_EQ(entries, 1);

    test::LogCapture log;
    // Missing parent folders are not created by a write. It fails with a single line, and the file
    // saved before stays as it was.
    EXPECT_FALSE(files->writeStringToFile("x", tmp.file("no/such/folder/file")));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(files->getStringFromFile(path), "second");
}

TEST(WritablePath, FollowsTheSetFolderThenXdgThenHome) {
    test::TempDir tmp;
    FileUtils* files = FileUtils::getInstance();
    // Covers the whole test, so the fallback to the home folder lands in the temporary folder and
    // not in the user's own.
    ScopedEnv home("HOME", tmp.file("home").c_str());
    {
        ScopedEnv xdg("XDG_DATA_HOME", tmp.file("xdg").c_str());
        // Clears any folder set earlier, so that the environment decides.
        files->setWritablePath("");
        EXPECT_EQ(files->getWritablePath(), tmp.file("xdg") + "/quillix/");
        EXPECT_TRUE(fs::is_directory(tmp.file("xdg/quillix")));

        files->setWritablePath(tmp.file("given/deeper"));
        // A set folder wins over XDG_DATA_HOME, which still has a value here. It is used without
        // the "quillix" part and comes back with a slash at its end.
        EXPECT_EQ(files->getWritablePath(), tmp.file("given/deeper") + "/");
        EXPECT_TRUE(fs::is_directory(tmp.file("given/deeper")));
        files->setWritablePath("");
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored"); // XDG says: ignore relative paths
        // The folder was last cleared while XDG_DATA_HOME held another value. Getting the home
        // path now shows that the environment is read when the path is asked for, not when the
        // folder was cleared.
        EXPECT_EQ(files->getWritablePath(), tmp.file("home") + "/.local/share/quillix/");
    }
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    EXPECT_EQ(files->getWritablePath(), tmp.file("home") + "/.local/share/quillix/");
    EXPECT_TRUE(fs::is_directory(tmp.file("home/.local/share/quillix")));
}

// A relative folder made every lookup of its files go to the resources: the settings looked
// absent, and the clean-up that follows a first start deleted the saved game.
TEST(WritablePath, ARelativeFolderIsResolvedOnceAgainstTheCurrentDirectory) {
    test::TempDir tmp;
    FileUtils* files = FileUtils::getInstance();
    // The current directory belongs to the whole process, so it is kept here to be put back.
    const fs::path previous = fs::current_path();
    fs::current_path(tmp.path());
    files->setWritablePath("save/./data");
    fs::current_path(previous); // a later change of directory does not move the folder
    const std::string folder = files->getWritablePath();
    // "save/./data" comes back as "save/data" with a slash at its end. The temporary path is
    // normalised as well, so that both sides are written the same way.
    EXPECT_EQ(folder, fs::path(tmp.path()).lexically_normal().string() + "/save/data/");
    EXPECT_TRUE(fs::is_directory(tmp.file("save/data")));
    writeFile(folder + "privateinfo.dat", "kept");
    EXPECT_TRUE(files->isFileExist(folder + "privateinfo.dat"));
    EXPECT_EQ(files->getStringFromFile(folder + "privateinfo.dat"), "kept");
    EXPECT_TRUE(files->isInWritablePath(folder + "privateinfo.dat"));
    // A neighbour of the folder: it shares the start "save/" but is not inside save/data.
    EXPECT_FALSE(files->isInWritablePath(tmp.file("save/elsewhere")));
    files->setWritablePath("");
}

// Opened without blocking and checked with fstat: a FIFO, a folder or a device in the place of
// a file is refused at once, a link only when asked, and every read has its cap.
TEST(FileReads, TakeRegularFilesWithinTheirCapOnly) {
    test::TempDir tmp;
    FileUtils* files = FileUtils::getInstance();
    using Status = FileUtils::ReadResult::Status;
    writeFile(tmp.file("file"), "12345");
    // No one opens the other end, so a plain blocking open for reading would wait for ever.
    ASSERT_EQ(::mkfifo(tmp.file("fifo").c_str(), 0644), 0);
    fs::create_directory(tmp.file("folder"));
    fs::create_symlink(tmp.file("file"), tmp.file("link"));
    fs::create_symlink(tmp.file("none"), tmp.file("dangling"));
    struct Case {
        std::string path;
        // The largest size still accepted: the file of 5 bytes passes with a cap of 5 and fails
        // with 4.
        std::size_t cap;
        bool followLinks;
        Status status;
        // Only a part of the expected message, so the rest of its wording may change.
        const char* problem;
    } cases[] = {
        {tmp.file("file"), 5, true, Status::Ok, ""},
        {tmp.file("file"), 4, true, Status::TooLarge, "is 5 bytes, more than the 4"},
        {tmp.file("absent"), 5, true, Status::Absent, "does not exist"},
        {tmp.file("fifo"), 5, true, Status::NotRegular, "is a FIFO, not a regular file"},
        {tmp.file("folder"), 5, true, Status::NotRegular, "is a folder, not a regular file"},
        {"/dev/zero", 5, true, Status::NotRegular, "is a device, not a regular file"},
        {tmp.file("link"), 5, true, Status::Ok, ""},
        {tmp.file("link"), 5, false, Status::NotRegular, "is a symbolic link, not a regular file"},
        {tmp.file("dangling"), 5, true, Status::NotRegular, "symbolic link to nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + (c.followLinks ? "" : " (no links)"));
        // A read that blocked would never come back: it runs aside, and a writer set free.
        auto read = std::async(std::launch::async, [&] { return files->readFile(c.path, c.cap, c.followLinks); });
        // The async policy starts the read on a thread of its own. A deferred one would run only
        // on get(), and this wait would never see it ready.
        if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the read blocked";
            const int unblock = ::open(tmp.file("fifo").c_str(), O_WRONLY | O_NONBLOCK);
            read.wait();
            ::close(unblock);
            continue;
        }
        const FileUtils::ReadResult r = read.get();
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.problem.find(c.problem), std::string::npos) << r.problem;
        // Data comes with Ok alone. A file over its cap gives nothing at all, not its first 4
        // bytes.
        EXPECT_EQ(r.data.size(), c.status == Status::Ok ? 5u : 0u);
    }
    // Resource reads log the same reason once, with the name they were asked for.
    test::LogCapture log;
    EXPECT_TRUE(files->getDataFromFile(tmp.file("file"), 4).empty());
    EXPECT_TRUE(files->getStringFromFile(tmp.file("fifo")).empty());
    // Two failed reads, one line each.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("more than the 4"));
    EXPECT_TRUE(log.contains(tmp.file("fifo")) && log.contains("FIFO"));
}

TEST(FileWrites, ACauseIsReportedOnceAndNothingInTheWritableFolderChangesOnceSavingStopped) {
    test::TempDir tmp;
    FileUtils* files = FileUtils::getInstance();
    files->setWritablePath(tmp.file("data"));
    const std::string folder = files->getWritablePath();
    {
        test::LogCapture log;
        // Eight file names, but one cause: the folder "missing" is not there. Were the report tied
        // to the file name, there would be eight lines.
        for (int i = 0; i < 8; ++i)
            EXPECT_FALSE(files->writeStringToFile("x", folder + "missing/" + std::to_string(i)));
        ASSERT_EQ(log.lines().size(), 1u) << "one cause, one line";
        EXPECT_TRUE(log.contains("the folder '" + folder + "missing' does not exist"));
        EXPECT_TRUE(SaveGuard::hadProblems());
    }
    // Both files are written directly to disk, past FileUtils, to have known content before saving
    // stops.
    writeFile(folder + "kept", "old");
    writeFile(tmp.file("outside"), "old");
    // The path names privateinfo.dat, yet the stop covers the whole writable folder: below, the
    // unrelated file "kept" can be neither written nor removed, though it can still be read.
    SaveGuard::stopSaving(folder + "privateinfo.dat", "is damaged");
    test::LogCapture log;
    EXPECT_FALSE(files->writeStringToFile("new", folder + "kept"));
    EXPECT_FALSE(files->removeFile(folder + "kept"));
    EXPECT_EQ(files->getStringFromFile(folder + "kept"), "old");
    EXPECT_TRUE(log.lines().empty()) << "the reason was given when saving stopped";
    // Outside the writable folder (a screenshot, say) writing goes on.
    EXPECT_TRUE(files->writeStringToFile("new", tmp.file("outside")));
    EXPECT_EQ(files->getStringFromFile(tmp.file("outside")), "new");
    files->setWritablePath("");
}

TEST(FileWrites, RemoveFileDeletesRegularFilesOnly) {
    test::TempDir tmp;
    FileUtils* files = FileUtils::getInstance();
    writeFile(tmp.file("file"), "x");
    fs::create_directory(tmp.file("folder"));
    fs::create_symlink(tmp.file("file"), tmp.file("link"));
    test::LogCapture log;
    // A link is refused rather than followed, so both the link and the file it leads to stay. Each
    // refusal logs one line.
    EXPECT_FALSE(files->removeFile(tmp.file("link")));
    EXPECT_FALSE(files->removeFile(tmp.file("folder")));
    EXPECT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(fs::is_symlink(tmp.file("link")) && fs::is_directory(tmp.file("folder")));
    EXPECT_TRUE(files->removeFile(tmp.file("file")));
    EXPECT_FALSE(fs::exists(tmp.file("file")));
    // A file that does not exist counts as removed, so callers may repeat the call.
    EXPECT_TRUE(files->removeFile(tmp.file("file"))) << "already gone";
}

TEST(ResourceRoot, ComesFromTheEnvironmentThenTheInstalledFolderThenBesideTheProgram) {
    test::TempDir tmp;
    const std::string bin = tmp.file("prefix/bin");
    // Made without its neighbour share/quillix at first, so the installed folder cannot be chosen
    // yet.
    fs::create_directories(bin);
    EXPECT_EQ(FileUtils::resourceRootFor("/games/res", bin), "/games/res");
    EXPECT_EQ(FileUtils::resourceRootFor("", bin), bin + "/resources");
    EXPECT_EQ(FileUtils::resourceRootFor(nullptr, bin), bin + "/resources");
    // The installed folder is looked for beside bin: for prefix/bin it is prefix/share/quillix.
    // Once that exists it comes before bin/resources.
    fs::create_directories(tmp.file("prefix/share/quillix"));
    EXPECT_EQ(FileUtils::resourceRootFor(nullptr, bin), tmp.file("prefix/share/quillix"));

    // The running test program is found through /proc/self/exe.
    std::string dir = FileUtils::executableDirectory();
    ASSERT_FALSE(dir.empty());
    // Relies on the name of the test program, so renaming the build target means changing it here
    // too.
    EXPECT_TRUE(fs::exists(fs::path(dir) / "file_utils_test"));
}

} // namespace
