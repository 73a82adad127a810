// The quillix program killed (SIGKILL) at random moments while its built-in player plays:
// every restart continues the last turn whose save was complete, with the same counters and
// blocks, or a new game when no turn was saved yet; a limited run on a folder with a saved
// game continues it.
//
// The expected game is read from the data folder as the program reads it: the settings file
// (device key) names the current game file (application key). "--turns 0" stops the program
// at its first aiming phase; a continued game has then written its state to a fresh file,
// which must hold the very text that was loaded.
#include "_common/AESCipher.h"
#include "_common/CipherKeys.h"
#include "_common/JsonUtil.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefaults.h"
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kKills = 15;
// Kill moments after the start, beyond the time the program needs to reach its first turn.
constexpr double kMaxExtraSeconds = 0.6;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct SavedGame {
    std::string name, text;
    std::uint64_t step = 0, score = 0, perfect = 0;
    std::int32_t balls = 0;
};

struct Summary {
    bool resumed = false, gameOver = false;
    long long step = -1, score = -1, balls = -1, perfect = -1, turns = -1;
};

class SaveKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(::testing::TempDir()) / ("desktop_save_kill_test_" + std::to_string(::getpid()));
        fs::remove_all(root);
        data = root / "data";
        fs::create_directories(root);
    }
    void TearDown() override {
        qx::UserDefaults::getInstance()->resetForTesting();
        fs::remove_all(root);
    }

    std::vector<std::string> args(const std::string& extra, unsigned seed) const {
        std::vector<std::string> a = {QUILLIX_EXE, "--headless", "--no-render",        "--autoplay", "--fixed-dt",
                                      "0.016667",  "--seed",     std::to_string(seed), "--data-dir", data.string()};
        std::istringstream words(extra);
        for (std::string w; words >> w;)
            a.push_back(w);
        return a;
    }
    // Starts the program with stdout to out; its pid, or -1.
    pid_t spawn(const std::vector<std::string>& a, const fs::path& out) const {
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, (root / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        std::vector<char*> argv;
        for (const std::string& s : a)
            argv.push_back(const_cast<char*>(s.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&files);
        return pid;
    }
    // Runs to the end; the summary line it printed.
    Summary runToEnd(const std::string& extra, unsigned seed) {
        const fs::path out = root / "stdout.txt";
        const pid_t pid = spawn(args(extra, seed), out);
        EXPECT_GT(pid, 0);
        int status = 0;
        if (pid > 0) ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readAll(root / "stderr.txt");
        return parseSummary(readAll(out));
    }
    static Summary parseSummary(const std::string& line) {
        auto number = [&line](const char* key) -> long long {
            const std::string tag = std::string("\"") + key + "\":";
            const std::size_t at = line.find(tag);
            if (at == std::string::npos) return -1;
            long long value = -1;
            std::istringstream(line.substr(at + tag.size())) >> value;
            return value;
        };
        Summary s;
        s.resumed = line.find("\"resumed\":true") != std::string::npos;
        s.gameOver = line.find("\"gameover\":true") != std::string::npos;
        s.step = number("step");
        s.score = number("score");
        s.balls = number("balls");
        s.perfect = number("perfect");
        s.turns = number("turns");
        return s;
    }
    // The game the settings file names, as the program will read it; none when the settings
    // are missing or name no game. A named file that is missing or unreadable fails the test.
    std::optional<SavedGame> expectedGame() {
        const fs::path settings = data / "document" / "config" / "privateinfo.dat";
        if (!fs::exists(settings)) return std::nullopt;
        // The device key rests on the installation's UID, kept in the data folder.
        qx::FileUtils::getInstance()->setWritablePath(data.string());
        qx::UserDefaults::getInstance()->resetForTesting();
        CipherKeys::resetForTesting();
        const std::string plain = AESDecryptWithDevice(readAll(settings));
        qx::UserDefaults::getInstance()->resetForTesting();
        rapidjson::Document doc;
        EXPECT_TRUE(parseJsonSafely(plain, doc)) << "the settings file is always whole";
        if (!doc.IsObject() || !doc.HasMember("D")) return std::nullopt;
        SavedGame g;
        g.name = getJsonStringValue(doc["D"], "curGameDataFileName");
        if (g.name.empty()) return std::nullopt;
        const fs::path file = data / "document" / g.name;
        EXPECT_TRUE(fs::exists(file)) << "the settings never name a file that is not there: " << g.name;
        g.text = AESDecrypt(readAll(file), CipherKeys::getAppEncKey());
        rapidjson::Document game;
        EXPECT_TRUE(parseJsonSafely(g.text, game)) << "a named game file is always whole: " << g.name;
        if (!game.IsObject() || !game.HasMember("D")) return g;
        const rapidjson::Value& d = game["D"];
        g.step = getJsonUint64Value(d, "GameLine");
        g.score = getJsonUint64Value(d, "TopScore");
        g.perfect = getJsonUint64Value(d, "PerfectCnt");
        g.balls = getJsonInt32Value(d, "BallCount");
        return g;
    }
    // Current-game files (not "p_", ".dat") in the documents folder.
    std::vector<std::string> gameFiles() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(data / "document")) {
            const std::string n = e.path().filename().string();
            if (e.is_regular_file() && n.ends_with(".dat") && !n.starts_with("p_")) names.push_back(n);
        }
        return names;
    }

    fs::path root, data;
};

TEST_F(SaveKillTest, EveryRestartContinuesTheLastSavedTurn) {
    // A limited run makes a saved game; a second one continues it.
    const Summary first = runToEnd("--turns 3", 1);
    EXPECT_FALSE(first.resumed);
    ASSERT_EQ(first.turns, 3) << "three turns without a game over";
    const std::optional<SavedGame> saved = expectedGame();
    ASSERT_TRUE(saved);
    EXPECT_EQ(std::int64_t(saved->step), first.step);
    EXPECT_EQ(std::int64_t(saved->score), first.score);
    const Summary second = runToEnd("--turns 2", 2);
    EXPECT_TRUE(second.resumed) << "--turns on a folder with a saved game continues it";
    EXPECT_EQ(second.step, first.step + 2);
    EXPECT_GE(second.score, first.score);

    // How long the program takes to show its first aiming phase here (the kill moments
    // below start from it, so that most kills land in play rather than in the start-up).
    const auto t0 = std::chrono::steady_clock::now();
    runToEnd("--turns 0", 3);
    const double startSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

    std::mt19937 random(20240607);
    std::uniform_real_distribution<double> extra(0.0, kMaxExtraSeconds);
    std::uniform_real_distribution<double> early(0.3, 2.0);
    int continued = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        // Now and then a fresh installation killed early, so that some kills come before the
        // first save.
        const bool fresh = kill % 4 == 0;
        if (fresh) fs::remove_all(data);
        const double delay = fresh ? startSeconds * early(random) : startSeconds * 0.5 + extra(random);
        SCOPED_TRACE("kill " + std::to_string(kill) + " after " + std::to_string(delay) + " s");
        const pid_t pid = spawn(args("", 100 + unsigned(kill)), root / "killed.txt");
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the unlimited player runs until killed";

        const std::optional<SavedGame> expected = expectedGame();
        const Summary s = runToEnd("--turns 0", 200 + unsigned(kill));
        if (!expected) {
            EXPECT_FALSE(s.resumed) << "no turn was saved: a new game";
            EXPECT_EQ(s.step, 2);
            continue;
        }
        ++continued;
        EXPECT_TRUE(s.resumed);
        EXPECT_EQ(s.step, std::int64_t(expected->step));
        EXPECT_EQ(s.score, std::int64_t(expected->score));
        EXPECT_EQ(s.balls, expected->balls);
        EXPECT_EQ(s.perfect, std::int64_t(expected->perfect));
        // The continued field wrote its state to a fresh file: the loaded text, blocks and all.
        const std::optional<SavedGame> rewritten = expectedGame();
        ASSERT_TRUE(rewritten);
        EXPECT_NE(rewritten->name, expected->name);
        EXPECT_EQ(rewritten->text, expected->text);
        EXPECT_EQ(gameFiles(), std::vector<std::string>{rewritten->name}) << "files nothing names are gone";
    }
    EXPECT_GT(continued, 0) << "most kills come after a saved turn";

    if (!expectedGame()) runToEnd("--turns 3", 4);
    const Summary last = runToEnd("--turns 2", 5);
    EXPECT_TRUE(last.resumed);
}

TEST_F(SaveKillTest, ARunThatStopsOnTheLosingTurnLeavesNoGameToContinue) {
    // Where this seed's game is lost: the run stops at the game over.
    const Summary whole = runToEnd("--turns 100000", 1);
    ASSERT_TRUE(whole.gameOver) << "the seeded game is lost at last";
    fs::remove_all(data);
    // The same game stopped on its losing turn, before the game-over screen shows.
    const Summary lost = runToEnd("--turns " + std::to_string(whole.turns), 1);
    ASSERT_TRUE(lost.gameOver);
    ASSERT_EQ(lost.turns, whole.turns);
    EXPECT_FALSE(expectedGame()) << "the settings name no game in progress";
    const Summary next = runToEnd("--turns 2", 2);
    EXPECT_FALSE(next.resumed) << "a lost game does not come back";
    EXPECT_EQ(next.step, 4) << "a new game: two rows, then one per turn";
}

} // namespace
