// The quillix program started on a data folder one of whose stored files is damaged: the
// settings database, its journal and index, privateinfo.dat, the game in progress, a save
// point, and the build settings (settings.json, named by QUILLIX_SETTINGS). Each is made unreadable, a
// folder, a FIFO, a symbolic link, empty, garbage or huge. The program must play on without
// blocking, name the file, save and delete nothing, and end with status 3; once the file is
// mended, the next start finds the best score, the jewels and the game in progress as they
// were. A few kinds of damage are harmless by design (SQLite rebuilds its index, an empty
// journal is a normal state, resources may be links): those runs save as usual.
//
// "Unreadable" is chmod 000. Root reads such a file anyway, so as root every program run
// drops CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH from its bounding set first; where that is
// not allowed those rows are skipped with a message.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kDamagedTurns = 3;
constexpr double kRunLimitSeconds = 120;
constexpr std::uintmax_t kHugeBytes = 300u << 20;

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

struct Summary {
    bool present = false, resumed = false;
    long long turns = -1, step = -1, score = -1, best = -1, balls = -1, jewels = -1;
};

Summary parseSummary(const std::string& out) {
    Summary s;
    const std::size_t start = out.find("{\"turns\":");
    if (start == std::string::npos) return s;
    const std::string line = out.substr(start, out.find('\n', start) - start);
    auto number = [&line](const char* key) -> long long {
        const std::string tag = std::string("\"") + key + "\":";
        const std::size_t at = line.find(tag);
        if (at == std::string::npos) return -1;
        return std::atoll(line.c_str() + at + tag.size());
    };
    s.present = true;
    s.resumed = line.find("\"resumed\":true") != std::string::npos;
    s.turns = number("turns");
    s.step = number("step");
    s.score = number("score");
    s.best = number("best");
    s.balls = number("balls");
    s.jewels = number("jewels");
    return s;
}

struct ProgramRun {
    int status = -1; // exit status; -1 killed after kRunLimitSeconds (it blocked)
    std::string out, err;
    Summary summary;
};

bool g_dropCapabilities = false;

// Runs quillix to its end (or kills it after the limit). Safe to call from several threads:
// everything the child needs is prepared before fork.
ProgramRun runProgram(const fs::path& dataDir, const std::string& turns, unsigned seed, const fs::path& logs,
                      const std::string& settingsFile) {
    const std::vector<std::string> args = {
        QUILLIX_EXE,  "--headless", "--no-render", "--autoplay",         "--turns",    turns,
        "--fixed-dt", "0.016667",   "--seed",      std::to_string(seed), "--data-dir", dataDir.string()};
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "QUILLIX_SETTINGS=", 17) != 0) env.emplace_back(*e);
    if (!settingsFile.empty()) env.push_back("QUILLIX_SETTINGS=" + settingsFile);
    env.emplace_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string outPath = (logs / "stdout.txt").string(), errPath = (logs / "stderr.txt").string();

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(125);
        if (g_dropCapabilities && (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
                                   ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))
            ::_exit(126);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ProgramRun r;
    if (pid < 0) return r;
    const auto start = std::chrono::steady_clock::now();
    int raw = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &raw, WNOHANG);
        if (done == pid) break;
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > kRunLimitSeconds) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &raw, 0);
            raw = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.status = raw != -1 && WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readAll(outPath);
    r.err = readAll(errPath);
    r.summary = parseSummary(r.out);
    return r;
}

// As root, chmod 000 stops nothing: the runs then go without the two capabilities that
// override file permissions. True when a file made unreadable so cannot be read.
bool unreadableFilesCanBeMade(const fs::path& scratch) {
    const fs::path probe = scratch / "unreadable-probe";
    writeAll(probe, "x");
    ::chmod(probe.c_str(), 0);
    if (::geteuid() != 0) {
        const int fd = ::open(probe.c_str(), O_RDONLY);
        if (fd >= 0) ::close(fd);
        return fd < 0;
    }
    constexpr int kCannotDrop = 100, kCannotStart = 101;
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
            ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0)
            ::_exit(kCannotDrop);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 2);
        // The bounding set only limits what execve grants: a program started now lacks them.
        const char* const argv[] = {"/bin/sh", "-c", "exec 3<\"$0\"", probe.c_str(), nullptr};
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(kCannotStart);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const bool denied = code > 0 && code != kCannotDrop && code != kCannotStart;
    g_dropCapabilities = denied;
    return denied;
}

// --- the damage ---------------------------------------------------------------------------

enum class Damage { Unreadable, Folder, Fifo, Link, Empty, Garbage, Huge };
const char* damageName(Damage d) {
    switch (d) {
    case Damage::Unreadable:
        return "unreadable";
    case Damage::Folder:
        return "a folder";
    case Damage::Fifo:
        return "a FIFO";
    case Damage::Link:
        return "a symbolic link";
    case Damage::Empty:
        return "empty";
    case Damage::Garbage:
        return "garbage";
    case Damage::Huge:
        return "huge";
    }
    return "?";
}

enum class Stored { Database, Journal, Index, PrivateInfo, GameInProgress, SavePoint, BuildSettings };
const char* storedName(Stored f) {
    switch (f) {
    case Stored::Database:
        return "UserDefault.sqlite";
    case Stored::Journal:
        return "UserDefault.sqlite-wal";
    case Stored::Index:
        return "UserDefault.sqlite-shm";
    case Stored::PrivateInfo:
        return "privateinfo.dat";
    case Stored::GameInProgress:
        return "the game in progress";
    case Stored::SavePoint:
        return "a save point";
    case Stored::BuildSettings:
        return "settings.json";
    }
    return "?";
}

// The damage a start must survive without saving, unless listed here with the reason it is
// harmless (such runs save as usual).
std::optional<const char*> harmless(Stored f, Damage d) {
    if (f == Stored::Index && (d == Damage::Empty || d == Damage::Garbage || d == Damage::Huge))
        return "SQLite rebuilds its index from the journal at the first open";
    if (f == Stored::Journal && d == Damage::Empty) return "an empty journal is one of SQLite's normal states";
    if (f == Stored::BuildSettings && d == Damage::Link)
        return "resources may be links; the content is read through it";
    return std::nullopt;
}

void damage(const fs::path& file, Damage d, const fs::path& elsewhere) {
    const std::string original = readAll(file);
    switch (d) {
    case Damage::Unreadable:
        ::chmod(file.c_str(), 0);
        break;
    case Damage::Folder:
        fs::remove(file);
        fs::create_directory(file);
        writeAll(file / "inside", "something");
        break;
    case Damage::Fifo:
        fs::remove(file);
        ::mkfifo(file.c_str(), 0644);
        break;
    case Damage::Link:
        // To a good copy: a reader would manage, a writer would replace the link.
        fs::create_directories(elsewhere.parent_path());
        writeAll(elsewhere, original);
        fs::remove(file);
        fs::create_symlink(elsewhere, file);
        break;
    case Damage::Empty:
        writeAll(file, "");
        break;
    case Damage::Garbage: {
        std::string bytes(std::max<std::size_t>(original.size(), 4096), '\0');
        std::uint32_t x = 2463534242u;
        for (char& c : bytes) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = char(x);
        }
        writeAll(file, bytes);
        break;
    }
    case Damage::Huge:
        fs::resize_file(file, kHugeBytes);
        break; // sparse: costs no disk
    }
}

void repair(const fs::path& file, const std::string& original) {
    ::chmod(file.c_str(), 0644);
    fs::remove_all(file);
    writeAll(file, original);
}

// --- what the data folder holds -----------------------------------------------------------

struct Entry {
    fs::file_type type = fs::file_type::none;
    std::string content; // regular files; a link's target
    std::uintmax_t size = 0;
};
using Snapshot = std::map<std::string, Entry>;

Snapshot snapshot(const fs::path& root) {
    Snapshot s;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end; !ec && it != end;
         it.increment(ec)) {
        Entry e;
        e.type = it->symlink_status(ec).type();
        if (e.type == fs::file_type::regular) {
            e.size = fs::file_size(it->path(), ec);
            // Huge files are compared by size; reading 300 MB would cost more than the run.
            if (e.size <= (16u << 20) && (it->status(ec).permissions() & fs::perms::owner_read) != fs::perms::none)
                e.content = readAll(it->path());
        } else if (e.type == fs::file_type::symlink) {
            e.content = fs::read_symlink(it->path(), ec).string();
        }
        if (e.type == fs::file_type::directory &&
            (it->status(ec).permissions() & fs::perms::owner_exec) == fs::perms::none)
            it.disable_recursion_pending();
        s[fs::relative(it->path(), root).string()] = e;
    }
    return s;
}

// What changed in the folder, in words; the index is SQLite's to rebuild, and a lock file (one
// instance per folder) may come and go.
std::vector<std::string> changes(const Snapshot& before, const Snapshot& after) {
    std::vector<std::string> out;
    auto ignored = [](const std::string& name) {
        return name.ends_with("-shm") || fs::path(name).filename().string().find("lock") != std::string::npos;
    };
    for (const auto& [name, e] : before) {
        auto it = after.find(name);
        if (it == after.end()) {
            out.push_back("removed " + name);
        } else if (it->second.type != e.type) {
            out.push_back("replaced " + name);
        } else if (!ignored(name) && (it->second.content != e.content || it->second.size != e.size)) {
            out.push_back("changed " + name);
        }
    }
    for (const auto& [name, e] : after)
        if (!before.count(name) && !ignored(name)) out.push_back("added " + name);
    return out;
}

int linesNaming(const std::string& err, const std::string& quotedPath) {
    int n = 0;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("[") && line.find(quotedPath) != std::string::npos) ++n;
    return n;
}

// --- the test ------------------------------------------------------------------------------

struct Case {
    Stored file = Stored::Database;
    Damage damage = Damage::Empty;
    fs::path dir;
    // Results, filled by a worker thread and checked on the main thread.
    bool skipped = false;
    bool found = false; // the file was there to damage
    std::string damagedPath;
    Snapshot before, after;
    std::string linkTargetBefore, linkTargetAfter;
    ProgramRun damaged, repaired;
};

class DataDamage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        root = fs::path(::testing::TempDir()) / ("desktop_data_damage_test_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "golden");
        unreadable = unreadableFilesCanBeMade(root);
        settingsOriginal = readAll(fs::path(QUILLIX_TEST_RESOURCES) / "settings.json");
        // Best score, jewels and a game in progress; then the state a continued game starts
        // with (a continued game writes itself to a fresh file, so this is the folder's
        // settled form). The seed is one whose five turns hit a diamond.
        const ProgramRun played = runProgram(root / "golden" / "data", "5", 5, root / "golden", "");
        goldenPlayed = played.summary;
        const ProgramRun settled = runProgram(root / "golden" / "data", "0", 8, root / "golden", "");
        golden = settled.summary;
        goldenErr = played.err + settled.err;
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
            ::chmod(it->path().c_str(), 0755);
        fs::remove_all(root, ec);
    }

    static inline fs::path root;
    static inline bool unreadable = false;
    static inline std::string settingsOriginal, goldenErr;
    static inline Summary goldenPlayed, golden;
};

void runCase(Case& c, const fs::path& golden, const std::string& settingsOriginal) {
    const fs::path data = c.dir / "data";
    fs::copy(golden, data, fs::copy_options::recursive);
    const fs::path settings = c.dir / "settings.json";
    writeAll(settings, settingsOriginal);
    fs::path file;
    switch (c.file) {
    case Stored::Database:
        file = data / "UserDefault.sqlite";
        break;
    case Stored::Journal:
        file = data / "UserDefault.sqlite-wal";
        break;
    case Stored::Index:
        file = data / "UserDefault.sqlite-shm";
        break;
    case Stored::PrivateInfo:
        file = data / "document" / "config" / "privateinfo.dat";
        break;
    case Stored::BuildSettings:
        file = settings;
        break;
    case Stored::GameInProgress:
    case Stored::SavePoint:
        // The game files the settings name: one in progress, and save points ("p_").
        for (const auto& e : fs::directory_iterator(data / "document"))
            if (e.is_regular_file() && e.path().extension() == ".dat" &&
                e.path().filename().string().starts_with("p_") == (c.file == Stored::SavePoint))
                file = e.path();
        break;
    }
    c.damagedPath = file.string();
    if (file.empty() || !fs::exists(file)) return;
    c.found = true;
    const std::string original = readAll(file);
    const fs::path elsewhere = c.dir / "elsewhere" / file.filename();
    damage(file, c.damage, elsewhere);
    c.before = snapshot(data);
    c.linkTargetBefore = readAll(elsewhere);
    c.damaged = runProgram(data, std::to_string(kDamagedTurns), 11, c.dir, settings.string());
    c.after = snapshot(data);
    c.linkTargetAfter = readAll(elsewhere);
    repair(file, original);
    c.repaired = runProgram(data, "0", 12, c.dir, settings.string());
}

TEST_F(DataDamage, NoStartThatCannotReadAFileOverwritesOrDeletesAnything) {
    ASSERT_TRUE(goldenPlayed.present && golden.present) << goldenErr;
    ASSERT_GT(golden.best, 0) << "the set-up play makes a best score";
    ASSERT_GT(golden.jewels, 0) << "the set-up play collects jewels";
    ASSERT_TRUE(golden.resumed) << "the set-up play leaves a game in progress";

    std::vector<Case> cases;
    for (Stored f : {Stored::Database, Stored::Journal, Stored::Index, Stored::PrivateInfo, Stored::GameInProgress,
                     Stored::SavePoint, Stored::BuildSettings})
        for (Damage d : {Damage::Unreadable, Damage::Folder, Damage::Fifo, Damage::Link, Damage::Empty, Damage::Garbage,
                         Damage::Huge}) {
            Case c;
            c.file = f;
            c.damage = d;
            c.dir = root / ("case" + std::to_string(cases.size()));
            c.skipped = d == Damage::Unreadable && !unreadable;
            fs::create_directories(c.dir);
            cases.push_back(std::move(c));
        }

    // The cases are independent folders: run them side by side.
    std::atomic<std::size_t> next{0};
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 2u, 6u);
    std::vector<std::thread> pool;
    for (unsigned w = 0; w < workers; ++w)
        pool.emplace_back([&] {
            for (std::size_t i; (i = next++) < cases.size();)
                if (!cases[i].skipped) runCase(cases[i], root / "golden" / "data", settingsOriginal);
        });
    for (std::thread& t : pool)
        t.join();

    for (const Case& c : cases) {
        const std::string row = std::string(storedName(c.file)) + ", " + damageName(c.damage);
        SCOPED_TRACE(row);
        if (c.skipped) {
            std::cout << "[ SKIPPED  ] " << row
                      << ": this user reads files whatever their mode, and the capabilities that allow it cannot be "
                         "dropped here\n";
            continue;
        }
        ASSERT_TRUE(c.found) << "the folder holds " << storedName(c.file);
        const ProgramRun& d = c.damaged;
        ASSERT_NE(d.status, -1) << "the damaged start blocked";
        EXPECT_TRUE(d.summary.present && d.summary.turns == kDamagedTurns) << "it plays on\n" << d.out << d.err;
        const std::string quoted = "'" + c.damagedPath + "'";
        if (const auto why = harmless(c.file, c.damage)) {
            SCOPED_TRACE(*why);
            EXPECT_EQ(d.status, 0) << d.err;
            EXPECT_EQ(linesNaming(d.err, quoted), 0) << d.err;
            EXPECT_TRUE(d.summary.resumed) << "the game in progress went on";
            // It saved as usual: the next start continues where it ended.
            EXPECT_EQ(c.repaired.status, 0) << c.repaired.err;
            EXPECT_TRUE(c.repaired.summary.resumed);
            EXPECT_EQ(c.repaired.summary.step, d.summary.step);
            EXPECT_EQ(c.repaired.summary.best, d.summary.best);
            EXPECT_EQ(c.repaired.summary.jewels, d.summary.jewels);
        } else {
            EXPECT_EQ(d.status, 3) << "the run says it saved nothing\n" << d.err;
            const int named = linesNaming(d.err, quoted);
            EXPECT_GE(named, 1) << "a message names " << c.damagedPath << "\n" << d.err;
            EXPECT_LE(named, 2) << "and says it once\n" << d.err;
            EXPECT_NE(d.err.find("quillix: not everything this run played was saved"), std::string::npos) << d.err;
            const std::vector<std::string> changed = changes(c.before, c.after);
            EXPECT_TRUE(changed.empty()) << ::testing::PrintToString(changed);
            // After the repair: everything of value is where it was.
            const Summary& r = c.repaired.summary;
            EXPECT_EQ(c.repaired.status, 0) << c.repaired.err;
            EXPECT_TRUE(r.resumed) << "the game in progress is still there\n" << c.repaired.err;
            EXPECT_EQ(r.best, golden.best);
            EXPECT_EQ(r.jewels, golden.jewels);
            EXPECT_EQ(r.step, golden.step);
            EXPECT_EQ(r.score, golden.score);
            EXPECT_EQ(r.balls, golden.balls);
        }
        EXPECT_EQ(c.linkTargetAfter, c.linkTargetBefore) << "nothing is written through a link";
    }
}

} // namespace
