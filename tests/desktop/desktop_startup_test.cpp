// Starts of the quillix program that must be refused, and the ones that must not: no display
// without --headless, a second instance on one data folder, essential content missing or
// damaged; a video driver chosen by the user, and a real (virtual X) display.
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A start that waits for ever (a FIFO opened for reading) ends here with timeout's 124.
constexpr const char* kTimeout = "timeout -k 5 30 ";
constexpr int kTimedOut = 124;

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

std::string readFile(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::path(::testing::TempDir()) / ("desktop_startup_test_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        data = dir / "data";
    }
    void TearDown() override { fs::remove_all(dir); }

    // env: words for env(1) before the program (-u NAME, then NAME=VALUE), applied after the
    // defaults (dummy sound, the test's resources).
    ProgramRun run(const std::string& args, const std::string& env = "", const std::string& wrapper = "",
                   const fs::path& resources = QUILLIX_TEST_RESOURCES) {
        fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
        std::string cmd = "cd " + quoted(dir.string()) + " && " + kTimeout + wrapper + " env SDL_AUDIODRIVER=dummy " +
                          "QUILLIX_RESOURCES=" + quoted(resources.string()) + " env " + env + " " +
                          quoted(QUILLIX_EXE) + " --data-dir " + quoted(data.string()) + " " + args + " >" +
                          quoted(out.string()) + " 2>" + quoted(err.string());
        int raw = std::system(cmd.c_str());
        ProgramRun r;
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.out = readFile(out);
        r.err = readFile(err);
        return r;
    }

    fs::path dir, data;
};

// Whether some process holds the lock of folder: our own attempt fails.
bool lockIsHeld(const fs::path& folder) {
    int fd = ::open((folder / "quillix.lock").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

// Width and height from a PNG's IHDR; 0 x 0 when it is not a PNG.
std::pair<int, int> pngSize(const fs::path& path) {
    std::string b = readFile(path);
    if (b.size() < 24 || b.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    auto word = [&](std::size_t at) {
        return int(std::uint8_t(b[at])) << 24 | int(std::uint8_t(b[at + 1])) << 16 | int(std::uint8_t(b[at + 2])) << 8 |
               int(std::uint8_t(b[at + 3]));
    };
    return {word(16), word(20)};
}

} // namespace

TEST_F(ProgramStart, WithoutADisplayItSaysSoAndPointsAtHeadless) {
    // XDG_RUNTIME_DIR too: without it no Wayland compositor can be found either.
    const std::string noDisplay = "-u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER";
    ProgramRun r = run("--frames 5", noDisplay);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("quillix: no display found"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;

    // The same start with --headless runs.
    ProgramRun headless = run("--headless --frames 5 --fixed-dt 0.016667", noDisplay);
    EXPECT_EQ(headless.status, 0) << headless.err;
}

TEST_F(ProgramStart, AVideoDriverChosenByTheUserIsUsedWithSound) {
    // SDL's disk audio driver writes what would be played to a file: it exists only when the
    // program opened a real sound device.
    const fs::path sound = dir / "sound.raw";
    const std::string env = "-u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk "
                            "SDL_DISKAUDIOFILE=" +
                            quoted(sound.string());
    ProgramRun r = run("--frames 10", env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("no display"), std::string::npos) << r.err;
    ASSERT_TRUE(fs::exists(sound)) << "no sound device was opened";
    EXPECT_GT(fs::file_size(sound), 0u);

    // Headless runs stay silent whatever the environment asks for.
    fs::remove(sound);
    ProgramRun headless = run("--headless --frames 10", env);
    EXPECT_EQ(headless.status, 0) << headless.err;
    EXPECT_FALSE(fs::exists(sound));
}

TEST_F(ProgramStart, ARealDisplayGetsAPortraitWindow) {
    // xvfb-run comes with the xvfb package (scripts/deps.txt); when it is missing the test fails.
    // GCC's leak checker now and then reads a bogus dynamic-TLS range of the X11 path's
    // libraries at exit and dies; without tracking __tls_get_addr it checks the run cleanly.
    fs::path shot = dir / "window.png";
    ProgramRun r = run("--frames 20 --screenshot " + quoted(shot.string()),
                       "-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ASAN_OPTIONS=\"$ASAN_OPTIONS:intercept_tls_get_addr=0\"",
                       "xvfb-run -a -s '-screen 0 1280x1024x24'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("no display"), std::string::npos) << r.err;
    // 90 % of the screen's usable height at 640:1136, not the 640 x 1136 offscreen surface.
    auto [w, h] = pngSize(shot);
    EXPECT_GT(h, 800) << w << " x " << h;
    EXPECT_LE(h, 1024) << w << " x " << h;
    EXPECT_NEAR(double(w) / h, 640.0 / 1136.0, 0.01) << w << " x " << h;
}

TEST_F(ProgramStart, ASecondInstanceOnTheSameDataFolderIsRefused) {
    // The first one runs in real time, long enough for the checks, and is then killed.
    const std::string exe = QUILLIX_EXE;
    const std::string dataDir = data.string();
    std::vector<std::string> words = {exe, "--headless", "--no-render", "--frames", "100000", "--data-dir", dataDir};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (dir / "first.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "first.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t first = -1;
    ASSERT_EQ(posix_spawn(&first, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!lockIsHeld(data) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool held = lockIsHeld(data);
    int firstStatus = 0;
    const bool firstEnded = ::waitpid(first, &firstStatus, WNOHANG) == first;

    ProgramRun second = held ? run("--headless --no-render --frames 5") : ProgramRun{};
    if (!firstEnded) {
        ::kill(first, SIGKILL);
        ::waitpid(first, &firstStatus, 0);
    }
    ASSERT_TRUE(held) << "the first instance never took the lock: " << readFile(dir / "first.err");
    ASSERT_FALSE(firstEnded) << readFile(dir / "first.err");
    EXPECT_EQ(second.status, 1) << second.err;
    EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;
    EXPECT_NE(second.err.find("'" + dataDir + "/'"), std::string::npos) << second.err;

    // A killed holder leaves no stale lock behind.
    ProgramRun third = run("--headless --no-render --frames 5");
    EXPECT_EQ(third.status, 0) << third.err;
}

TEST_F(ProgramStart, MissingOrDamagedEssentialContentStopsTheStart) {
    const fs::path resources = dir / "resources";
    auto truncate = [](const fs::path& p) {
        std::string bytes = readFile(p);
        writeFile(p, bytes.substr(0, bytes.size() / 2));
    };
    auto fifo = [](const fs::path& p) {
        fs::remove(p);
        ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0);
    };
    struct Case {
        const char* name;
        const char* file; // below the resources folder
        std::function<void(const fs::path&)> damage;
        const char* inMessage;
    };
    const std::vector<Case> cases = {
        {"font removed", "fonts/PT_Caption.fnt", [](const fs::path& p) { fs::remove(p); }, "is missing"},
        {"font cut short", "fonts/PT_Caption.fnt", truncate, "cut short"},
        {"font is garbage", "fonts/PT_Caption.fnt", [](const fs::path& p) { writeFile(p, "\x01\x02garbage"); },
         "not a BMFont"},
        {"font is a FIFO", "fonts/PT_Caption.fnt", fifo, "not a regular file"},
        {"font page removed", "fonts/PT_Caption.png", [](const fs::path& p) { fs::remove(p); }, "not found"},
        {"font page cut short", "fonts/PT_Caption.png", truncate, "cannot decode"},
        {"atlas removed", "image/game_img.plist", [](const fs::path& p) { fs::remove(p); }, "is missing"},
        {"atlas cut short", "image/game_img.plist", truncate, "not valid XML"},
        {"atlas is a FIFO", "image/game_img.plist", fifo, "not a regular file"},
        {"atlas is a directory", "image/game_img.plist",
         [](const fs::path& p) {
             fs::remove(p);
             fs::create_directory(p);
         },
         "not a regular file"},
        {"atlas texture cut short", "image/game_img.png", truncate, "cannot decode"},
        {"atlas texture is a FIFO", "image/game_img.png", fifo, "not found"},
    };
    // Rendered, so that images are decoded as a window's run decodes them.
    const std::string args = "--headless --frames 3 --fixed-dt 0.016667";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(resources);
        fs::copy(QUILLIX_TEST_RESOURCES, resources, fs::copy_options::recursive);
        c.damage(resources / c.file);
        const auto start = std::chrono::steady_clock::now();
        ProgramRun r = run(args, "", "", resources);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_NE(r.status, kTimedOut) << "the start blocked";
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_LT(seconds, 20.0);
        EXPECT_NE(r.err.find(fs::path(c.file).filename().string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.inMessage), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("quillix: the "), std::string::npos) << r.err;
    }
    // The copy itself is whole: it starts once repaired.
    fs::remove_all(resources);
    fs::copy(QUILLIX_TEST_RESOURCES, resources, fs::copy_options::recursive);
    ProgramRun whole = run(args, "", "", resources);
    EXPECT_EQ(whole.status, 0) << whole.err;
}
