// The common server client against a real quillix-server on a free port: the run report
// arrives, its answer is stored and survives restarts of the game and of the server; error
// answers, a stalled and a refused connection give their codes and alerts; and start-up never
// waits for the server.
#include "_common/LocalizeManager.h"
#include "_common/PlatformManager.h"
#include "_common/_adsManager.h"
#include "_common/online/_noticeMgr.h"
#include "_common/online/pelrikCommonSvrMgr.h"
#include "engine/platform/HttpClient.h"
#include "game/flow/AppDelegate.h"
#include "tests/game/flow/GameFlowFixture.h"
#include "tests/support/TlsIdentity.h"
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves this declaration to the program; it hands the child this process's environment.
extern char** environ;

namespace {

// One quillix-server process, stopped with the object.
class ServerProcess {
public:
    // Starts the server and waits for its first line of output. Port 0 lets the system choose a
    // free port, so the address has to be read from that line. On failure url stays empty.
    ServerProcess(const std::string& db, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {QUILLIX_SERVER_EXE, "--port", "0", "--db", db};
        args.insert(args.end(), extra.begin(), extra.end());
        // These pointers lead into the strings of args, so args must not change after this loop;
        // posix_spawn needs the null at the end.
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // posix_spawn returns an error number and may leave the pid unset on failure, so it is put
        // back to -1.
        if (posix_spawn(&_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // The first line names the base URL.
        std::string line;
        // The parent has closed its writing end, so a server that dies early gives end of file and
        // ends the loop at once; a silent one ends it after 10 s without output.
        pollfd p{out[0], POLLIN, 0};
        while (_pid > 0 && line.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0) {
            char buf[256];
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            line.append(buf, std::size_t(n));
        }
        ::close(out[0]);
        const std::size_t at = line.find("http");
        if (at != std::string::npos) url = line.substr(at, line.find('\n') - at);
    }
    ~ServerProcess() { stop(); }
    void stop() {
        // Makes a second call do nothing, as when the destructor follows stop(), and keeps kill
        // from getting 0 or -1, which would signal many processes. waitpid then holds until the
        // server has ended and let go of its port and database.
        if (_pid <= 0) return;
        ::kill(_pid, SIGTERM);
        ::waitpid(_pid, nullptr, 0);
        _pid = -1;
    }
    std::string url; // the base URL, empty when it did not start

private:
    pid_t _pid = -1;
};

// Reads the database beside the running server, read-only so that a missing file is not created. A
// failed open, bad SQL or an empty result gives -1, which no test expects as a count.
std::int64_t queryInt(const std::string& db, const char* sql) {
    sqlite3* handle = nullptr;
    std::int64_t value = -1;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(handle, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            value = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(handle);
    return value;
}

class OnlineServer : public GameFlowTest {
protected:
    void SetUp() override {
        GameFlowTest::SetUp();
        db = dataDir.file("server.db");
    }
    // Puts the shared singletons back for the next test. The alert handler must go because it can
    // hold a reference to a test's local list, which no longer exists here.
    void TearDown() override {
        pelrikCommonSvrMgr::setBaseUrl("");
        qx::HttpClient::getInstance()->setTimeoutForTotal(30);
        qx::HttpClient::getInstance()->shutdown();
        PlatformManager::getInstance()->setAlertHandler(nullptr);
        GameFlowTest::TearDown();
    }
    // Frames (with real time passing) until done() or 15 s.
    bool pumpUntil(const std::function<bool()>& done) {
        // done() is asked before the clock, so an answer that comes in the last frame still
        // counts. The short sleep gives the server and the connection real time to work.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
    static pelrikCommonSvrMgr* svr() { return pelrikCommonSvrMgr::getInstance(); }
    // The temporary stream closes at the end of its statement, so the file is complete before a
    // server reads it. The values return in the first test, such as adc 7 as adPacingCount and nid
    // 5 as maxNoticeId.
    std::string writeSeed() {
        const std::string path = dataDir.file("seed.json");
        std::ofstream(path) << R"({"aif":{"cver":"1.2.0","mver":"0.9.0","adc":"7","add":"3","ascc":"2","ado":"213"},
            "offers":[{"nid":5,"msg":"Try it","url":"http://127.0.0.1/o.png","aids":"Icom.example.ios|Acom.example.other",
                       "rtyp":1,"rprc":10,"sday":3}]})";
        return path;
    }
    std::string db;
};

TEST_F(OnlineServer, TheRunReportArrivesAndItsAnswerIsStoredAndSurvivesRestarts) {
    std::uint64_t userId = 0;
    {
        ServerProcess server(db, {"--seed", writeSeed()});
        ASSERT_FALSE(server.url.empty());
        pelrikCommonSvrMgr::setBaseUrl(server.url);
        std::vector<std::pair<bool, ServerErrorCode>> answers;
        svr()->sendRunInfo([&answers](bool ok, ServerErrorCode code) { answers.emplace_back(ok, code); });
        ASSERT_EQ(answers.size(), 1u) << "start-up hears back before anything is sent";
        // false with kSuccess means not synced but no error: the caller may go on while the report
        // is still on its way.
        EXPECT_EQ(answers[0], std::make_pair(false, ServerError::kSuccess));
        ASSERT_TRUE(pumpUntil([] { return svr()->isSyncedThisRun(); })) << "code " << svr()->getLastRunError();
        EXPECT_EQ(queryInt(db, "SELECT runs FROM installations"), 1);
        userId = svr()->getUserInfo().userId;
        EXPECT_EQ(std::int64_t(userId), queryInt(db, "SELECT user_id FROM installations"));
        EXPECT_EQ(_adsManager::getInstance()->getVideoAdsPriority(), (std::array<int, 3>{3, 4, 0}));
    }
    // The game starts again, offline: everything is read back from its files and settings.
    PlatformManager::getInstance()->setNetworkAvailable(false);
    // Destroying the client makes the next svr() build a new one, as a restart would. The network
    // is switched off first, so what it holds can only come from the saved data.
    pelrikCommonSvrMgr::destroyForTesting();
    const _appInfoData& a = svr()->getAppInfo();
    EXPECT_FALSE(svr()->isSyncedThisRun());
    EXPECT_TRUE(bool(svr()->getUserInfo().syncedOnce));
    EXPECT_EQ(a.currentVersion, "1.2.0");
    EXPECT_EQ(a.minimumVersion, "0.9.0");
    EXPECT_EQ(std::uint32_t(a.adPacingCount), 7u);
    EXPECT_EQ(std::uint32_t(a.adPacingMinutes), 3u);
    EXPECT_EQ(std::uint32_t(a.adPacingStartCount), 2u);
    EXPECT_GT(a.serverTime, 0u);
    EXPECT_EQ(std::uint64_t(svr()->getUserInfo().userId), userId);
    EXPECT_EQ(std::uint32_t(svr()->getUserInfo().maxNoticeId), 5u);
    ASSERT_EQ(_noticeMgr::getInstance()->items().size(), 1u);
    EXPECT_EQ(_noticeMgr::getInstance()->items()[0].appId, "com.example.other");

    // And the server starts again on its database: the same player, a second run.
    PlatformManager::getInstance()->setNetworkAvailable(true);
    // Started without the seed, so the player and the run count must come from the database.
    ServerProcess server(db);
    ASSERT_FALSE(server.url.empty());
    pelrikCommonSvrMgr::setBaseUrl(server.url);
    svr()->sendRunInfo(nullptr);
    ASSERT_TRUE(pumpUntil([] { return svr()->isSyncedThisRun(); }));
    EXPECT_EQ(std::uint64_t(svr()->getUserInfo().userId), userId);
    EXPECT_EQ(queryInt(db, "SELECT runs FROM installations"), 2);
    EXPECT_EQ(_noticeMgr::getInstance()->items().size(), 1u) << "the offer already held is not added twice";
}

TEST_F(OnlineServer, ErrorAnswersAndDeadConnectionsGiveTheirCodeAndAlertWithoutBlocking) {
    // Lets the stalled case fail well inside the 15 s of pumpUntil; the 30 s that TearDown puts
    // back would outlast it.
    qx::HttpClient::getInstance()->setTimeoutForTotal(2);
    std::vector<std::string> alerts;
    // Each run report installs the game's own alert handler (the hooks' init): capture again.
    const auto captureAlerts = [&alerts] {
        // next() is called at once, as if the player had closed the alert, so the result can be
        // checked straight after sendCallback.
        PlatformManager::getInstance()->setAlertHandler(
            [&alerts](const std::string& m, PlatformManager::Callback next) {
                alerts.push_back(m);
                next();
            });
    };
    struct Case {
        const char* fault; // "" for a refused connection
        long code;
    };
    // The server's own number passes through, as -200 does; an error without one gives 9001, an
    // empty answer 6000, bad JSON 5000, and a connection that brings no answer -1.
    for (const Case c : {Case{"err=-200", -200}, Case{"err", 9001}, Case{"empty", 6000}, Case{"badjson", 5000},
                         Case{"stall", -1}, Case{"", -1}}) {
        SCOPED_TRACE(c.fault);
        // A new client for each case, so that an error remembered from the one before cannot end
        // the wait further down: the last two cases both expect -1.
        pelrikCommonSvrMgr::destroyForTesting();
        std::unique_ptr<ServerProcess> server;
        std::string url;
        if (*c.fault) {
            server = std::make_unique<ServerProcess>(db, std::vector<std::string>{"--fault", c.fault});
            url = server->url;
        } else {
            ServerProcess gone(db); // its port, with nothing listening any more
            url = gone.url;
        }
        ASSERT_FALSE(url.empty());
        pelrikCommonSvrMgr::setBaseUrl(url);

        long code = 0;
        bool failed = false;
        svr()->sendAPI(false, url + "/run/", {{"AN", "Quillix"}}, nullptr, [&](long got) {
            code = got;
            failed = true;
        });
        ASSERT_TRUE(pumpUntil([&failed] { return failed; }));
        EXPECT_EQ(code, c.code);
        alerts.clear();
        captureAlerts();
        std::vector<ServerErrorCode> results;
        svr()->sendCallback([&results](bool, ServerErrorCode got) { results.push_back(got); }, false,
                            ServerErrorCode(code), true);
        EXPECT_EQ(alerts, std::vector<std::string>{pelrikCommonSvrMgr::getAlertMsg(ServerErrorCode(code))});
        EXPECT_EQ(results, std::vector<ServerErrorCode>{ServerErrorCode(code)});
        if (c.code == -200) {
            EXPECT_EQ(alerts[0], LocalizeManager::getInstance()->getString("alert_msg_nick_other_used"));
        }

        // The run report: start-up goes on at once; the failure is only remembered.
        int heard = 0;
        svr()->sendRunInfo([&heard](bool, ServerErrorCode) { ++heard; });
        EXPECT_EQ(heard, 1);
        ASSERT_TRUE(pumpUntil([&] { return svr()->getLastRunError() == ServerErrorCode(c.code); }));
        EXPECT_FALSE(svr()->isSyncedThisRun());
    }
}

TEST_F(OnlineServer, StartUpReachesTheMainSceneInTheSameFramesWhateverTheServerDoes) {
    ServerProcess up(db);
    ServerProcess stalled(dataDir.file("stalled.db"), {"--fault", "stall"});
    std::string refused;
    {
        ServerProcess gone(dataDir.file("gone.db"));
        refused = gone.url;
    }
    ASSERT_FALSE(up.url.empty());
    ASSERT_FALSE(stalled.url.empty());
    const std::pair<const char*, std::string> modes[] = {
        {"offline", ""}, {"up", up.url}, {"refused", refused}, {"stalled", stalled.url}};
    std::vector<int> frames;
    for (const auto& [name, url] : modes) {
        // Each mode starts from a fresh fixture. The calls stay paired, because the framework's
        // own SetUp and TearDown enclose these. The base URL is set afterwards because TearDown
        // clears it.
        TearDown();
        SetUp();
        pelrikCommonSvrMgr::setBaseUrl(url);
        AppDelegate app;
        ASSERT_TRUE(app.applicationDidFinishLaunching());
        qx::Engine* engine = qx::Engine::getInstance();
        int n = 0;
        // 600 frames of 1/60 s are 10 s of game time; n reaches 600 when the main scene did not
        // come in time.
        while (n < 600 && !(engine->getRunningScene() && engine->getRunningScene()->getChildByName("mainScene"))) {
            step(1, 1.f / 60.f);
            ++n;
            // Real time passes too, so that an answer can arrive during start-up.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::printf("start-up with the server %s: main scene after %d frames\n", name, n);
        RecordProperty(std::string("frames_") + name, n);
        frames.push_back(n);
    }
    // The first mode is offline, so a higher count elsewhere would mean waiting for the server. If
    // no mode got there, all would be 600 and equal, so the limit is checked too.
    for (int n : frames)
        EXPECT_EQ(n, frames[0]);
    EXPECT_LT(frames[0], 600);
}

TEST_F(OnlineServer, OverHttpsTheServersCertificateIsChecked) {
    // A self-signed certificate is its own authority, so giving the same file as the CA bundle
    // later is enough to make it trusted.
    const qx::test::TlsIdentity identity = qx::test::TlsIdentity::createSelfSigned();
    ASSERT_FALSE(identity.certificatePem.empty());
    const std::string cert = dataDir.file("cert.pem"), key = dataDir.file("key.pem");
    std::ofstream(cert) << identity.certificatePem;
    std::ofstream(key) << identity.privateKeyPem;
    ServerProcess server(db, {"--cert", cert, "--key", key});
    ASSERT_EQ(server.url.rfind("https://", 0), 0u) << server.url;
    pelrikCommonSvrMgr::setBaseUrl(server.url);
    // An authority the client does not trust: refused, and the report is never taken.
    svr()->sendRunInfo(nullptr);
    ASSERT_TRUE(pumpUntil([] { return svr()->getLastRunError() == -1; }));
    EXPECT_FALSE(svr()->isSyncedThisRun());
    // 0 shows that the table could be read and is empty; queryInt would give -1 if it could not.
    EXPECT_EQ(queryInt(db, "SELECT COUNT(*) FROM installations"), 0);
    // Trusted: the same server is used.
    qx::HttpClient::getInstance()->setCaBundlePath(cert);
    svr()->sendRunInfo(nullptr);
    // Kept in a variable so that the bundle path is put back before the result is judged; TearDown
    // does not reset it.
    const bool synced = pumpUntil([] { return svr()->isSyncedThisRun(); });
    qx::HttpClient::getInstance()->setCaBundlePath("");
    EXPECT_TRUE(synced);
    EXPECT_EQ(queryInt(db, "SELECT runs FROM installations"), 1);
}

TEST_F(OnlineServer, TheDesktopProgramReportsItsRunToTheServerItIsGiven) {
    ServerProcess server(db);
    ASSERT_FALSE(server.url.empty());
    // timeout ends a hanging run after 60 s, by force 5 s later, and its exit code is then not 0.
    // 400 frames of 0.016667 s are about 6.7 s of game time.
    const std::string cmd = std::string("timeout -k 5 60 ") + QUILLIX_EXE + " --headless --no-render --frames 400" +
                            " --fixed-dt 0.016667 --data-dir " + dataDir.file("game") + " --server " + server.url +
                            " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(queryInt(db, "SELECT runs FROM installations"), 1);
    const std::string bad = std::string(QUILLIX_EXE) + " --server file:///etc/passwd >/dev/null 2>&1";
    // system returns a wait status, so the exit code is read only after WIFEXITED confirms a
    // normal end. A file: address has to be refused with code 2.
    const int status = std::system(bad.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
}

} // namespace
