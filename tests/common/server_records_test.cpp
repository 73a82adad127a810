// The common server client's readers and records without a server: the answer's sections as
// tables of small documents (hostile ones included), the take-over rules of the user record,
// offers and their id lists, the video-ad order, the clock check and the timed free charges.
#include "_common/AESCipher.h"
#include "_common/CipherKeys.h"
#include "_common/HostBridge.h"
#include "_common/JsonUtil.h"
#include "_common/LocalizeManager.h"
#include "_common/PlatformManager.h"
#include "_common/TimeUtil.h"
#include "_common/_adsManager.h"
#include "_common/appCustomizeInfo.h"
#include "_common/online/_chargeManager.h"
#include "_common/online/_noticeMgr.h"
#include "_common/online/pelrikCommonSvrMgr.h"
#include "engine/platform/AppSettings.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SaveGuard.h"
#include "engine/platform/UserDefaults.h"
#include "tests/support/TestSupport.h"
#include <cmath>
#include <fstream>
#include <set>

namespace {

// Installed apps by package id; everything else of the host is missing.
struct AppsHost : HostBridge {
    // A nullopt answer stands for a method the host does not have, so the code under test runs its
    // missing-host path for anything but isAppInstalled. The package id is read with std::get,
    // which throws if the argument holds another type.
    std::optional<HostValue> call(HostRole, const std::string& method, const std::string&,
                                  const HostArgs& args) override {
        if (method == "isAppInstalled" && args.size() == 1)
            return HostValue(installed.count(std::get<std::string>(args[0])) > 0);
        return std::nullopt;
    }
    // Tests assign this through the fixture's shared pointer after the host has been installed;
    // the next query sees the change.
    std::set<std::string> installed;
};

// The game's records as texts handed over.
struct RecordedCopy : gameInfoRecord {
    // Holds the caller's vector by reference, so the texts outlive the record. The Hooks object
    // that owns the vector must live longer than the records it makes.
    explicit RecordedCopy(std::vector<std::string>& log) : texts(log) {}
    void load() override {}
    bool save() override { return true; }
    // Reports success and keeps the text, so the number of entries is the number of copies handed
    // to the game.
    bool resetData(const std::string& text, bool) override {
        texts.push_back(text);
        return true;
    }
    void clear() override {}
    std::vector<std::string>& texts;
};

// Stands in for the game and counts what the client asks of it. The counters belong to the
// fixture, not to the client, so a test that loops over several cases has to clear them itself.
struct Hooks : appCustomizeInfo {
    // Returns a value the test sets by hand. addChargedItemOnTime raises added but not this one,
    // so the item count stays below its maximum until a test changes it.
    std::uint32_t getChargeItemValue() override { return count; }
    void addChargedItemOnTime() override { ++added; }
    void showChargeRemainSecs(int s) override { shown.push_back(s); }
    void localTimeModified() override { ++clockChanged; }
    // Joins id and amount into one text, as in "com.offered:25", so one comparison checks both and
    // the number of rewards as well.
    void giveAppInstallReward(const _noticeItem& item, std::uint32_t amount) override {
        rewards.push_back(item.appId + ":" + std::to_string(amount));
    }
    std::unique_ptr<gameInfoRecord> makePrivateInfo() override { return std::make_unique<RecordedCopy>(privateCopies); }
    std::uint32_t count = 0;
    int added = 0, clockChanged = 0;
    std::vector<int> shown;
    std::vector<std::string> rewards, privateCopies;
};

// The client, its settings, keys and host are process-wide singletons. The fixture points them at
// a temporary directory and at its own host and hooks, so that neither files nor values leak from
// one test into the next.
class ServerRecords : public qx::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        qx::FileUtils::getInstance()->setWritablePath(tmp.path());
        qx::UserDefaults::getInstance()->resetForTesting();
        // A fatal failure here makes gtest skip the test body, while TearDown still runs and puts
        // the singletons back.
        ASSERT_TRUE(qx::AppSettings::getInstance()->loadFromString(R"({"app":{"passPhrase":"Testkey"}})", "test"));
        CipherKeys::resetForTesting();
        qx::SaveGuard::resetForTesting();
        HostBridge::setCurrent(host);
        // With the network reported as missing, a request ends at once with an error code; the
        // last test relies on this.
        PlatformManager::getInstance()->setNetworkAvailable(false);
        appCustomizeInfo::setCurrent(hooks);
        // Dropped at the end of the set-up, so the first svr() call in a test builds a client that
        // sees the directory, host and hooks chosen above.
        pelrikCommonSvrMgr::destroyForTesting();
    }
    void TearDown() override {
        // The client goes first, while the host and hooks it may still use are in place; they are
        // taken away afterwards.
        pelrikCommonSvrMgr::destroyForTesting();
        appCustomizeInfo::setCurrent(nullptr);
        HostBridge::setCurrent(nullptr);
        PlatformManager::getInstance()->clearNetworkAvailable();
        CipherKeys::resetForTesting();
        qx::UserDefaults::getInstance()->resetForTesting();
        qx::FileUtils::getInstance()->setWritablePath("");
        qx::AppSettings::getInstance()->clear();
        qx::SaveGuard::resetForTesting();
        EngineTest::TearDown();
    }
    // Asks for the instance on each call, because tests destroy it halfway to imitate a restart.
    // References and pointers obtained from an earlier instance must not be used after that.
    static pelrikCommonSvrMgr* svr() { return pelrikCommonSvrMgr::getInstance(); }
    // Uses EXPECT because gtest's ASSERT macros cannot return from a function with a result. The
    // offending text is printed, and the test goes on with whatever the document holds.
    static rapidjson::Document parse(const std::string& text) {
        rapidjson::Document doc;
        EXPECT_TRUE(parseJsonSafely(text, doc)) << text;
        return doc;
    }

    qx::test::TempDir tmp;
    std::shared_ptr<AppsHost> host = std::make_shared<AppsHost>();
    std::shared_ptr<Hooks> hooks = std::make_shared<Hooks>();
};

// Two kinds of default meet here. Without the "aif" section the record keeps its starting values,
// offers on; with the section present, offers are on only for "u_rw":"Y", so an empty section or a
// lower-case "y" switches them off. A number may come as text, and "90 seconds" gives 90. A value
// out of range, such as 100001 for "adc", leaves the default 5.
TEST_F(ServerRecords, ApplicationSettingsAreReadWithDefaultsAndRangeChecks) {
    struct Case {
        const char* dt;
        bool ok;
        const char* cver;
        std::uint32_t perCharge, pacing;
        const char* order;
        bool offers;
    };
    const Case cases[] = {
        {R"({"aif":{"cver":"1.2.0","c_s":60,"adc":7,"ado":"213","u_rw":"Y"}})", true, "1.2.0", 60, 7, "213", true},
        {R"({"aif":{}})", true, "", 0, 5, "1234", false},
        {R"({})", false, "", 0, 5, "1234", true}, // no section: the record is untouched
        {R"({"aif":[]})", false, "", 0, 5, "1234", true},
        {R"({"aif":{"c_s":"90 seconds","adc":"12"}})", true, "", 90, 12, "1234", false},
        // Hostile: huge, negative, wrong kinds, a version too long, an order that is no digits.
        {R"({"aif":{"c_s":99999999999999999999,"adc":-3,"cver":["1"],"ado":"1;2","u_rw":"y"}})", true, "", 0, 5, "1234",
         false},
        {R"({"aif":{"c_s":1e300,"adc":{"a":1},"cver":"0123456789012345678901234567890123"}})", true, "", 0, 5, "1234",
         false},
        {R"({"aif":{"c_s":4294967295,"adc":100001}})", true, "", 0, 5, "1234", false},
    };
    for (const Case& c : cases) {
        // A fresh client for each row. The second row leaves offers off and the third expects them
        // on, which holds only if nothing is carried over.
        pelrikCommonSvrMgr::destroyForTesting();
        qx::test::LogCapture log;
        const rapidjson::Document doc = parse(c.dt);
        // Starts at 0 and has to stay there on success; a missing or wrongly typed section sets
        // kBadResponse. A bad single value is no error, as the rows with ok true show.
        ServerErrorCode code = 0;
        EXPECT_EQ(svr()->parse_appInfoData(doc, code), c.ok) << c.dt;
        EXPECT_EQ(code, c.ok ? 0 : ServerError::kBadResponse) << c.dt;
        const _appInfoData& a = svr()->getAppInfo();
        EXPECT_EQ(a.currentVersion, c.cver) << c.dt;
        EXPECT_EQ(std::uint32_t(a.secondsPerCharge), c.perCharge) << c.dt;
        EXPECT_EQ(std::uint32_t(a.adPacingCount), c.pacing) << c.dt;
        EXPECT_EQ(a.videoAdOrder, c.order) << c.dt;
        EXPECT_EQ(bool(a.offersEnabled), c.offers) << c.dt;
    }
}

// The time may be a number or a text of digits. The value 18446744073709551615 is the largest
// 64-bit unsigned number: it fits an integer but is no plausible time, so being parseable is not
// enough. A boolean must not pass as 1.
TEST_F(ServerRecords, ServerTimeMustBeAPlausibleNonZeroTime) {
    const std::pair<const char*, bool> cases[] = {
        {R"({"gmt":1700000000})", true},
        {R"({"gmt":"1700000000"})", true},
        {R"({})", false},
        {R"({"gmt":0})", false},
        {R"({"gmt":-5})", false},
        {R"({"gmt":1e20})", false},
        {R"({"gmt":18446744073709551615})", false},
        {R"({"gmt":true})", false},
    };
    for (const auto& [dt, ok] : cases) {
        ServerErrorCode code = 0;
        qx::test::LogCapture log;
        EXPECT_EQ(svr()->parseGmt(parse(dt), code), ok) << dt;
        EXPECT_EQ(code, ok ? 0 : ServerError::kBadResponse) << dt;
    }
    // The loop looked at the verdicts alone; this last parse checks what is stored.
    ServerErrorCode code = 0;
    ASSERT_TRUE(svr()->parseGmt(parse(R"({"gmt":1700000000})"), code));
    EXPECT_EQ(svr()->getAppInfo().serverTime, 1700000000u);
    // The local clock is noted together with the server's time, since runInit later compares the
    // two. Five seconds leave room for a slow machine.
    EXPECT_NEAR(double(svr()->getAppInfo().localSyncTime), __getLocalGmtTime(), 5);
}

// Compares the stored save time and player with the incoming "sgt" and "utid". For the same player
// 200 beats 100 but not 300; for another player 200 is taken even against 300. Without "sgt" even
// another player's copy is refused. One bad value refuses the whole copy, so that the record is
// not left half old and half new.
TEST_F(ServerRecords, TheServersCopyIsTakenOverOnlyWhenNewerOrAnotherPlayersAndWhole) {
    struct Case {
        double storedSave;
        std::uint64_t storedId;
        const char* uif;
        bool takenOver;
        std::uint64_t id, score;
    };
    const Case cases[] = {
        {0, 0, R"({"utid":7,"sgt":100,"scr":50,"nick":"ann","private":"P"})", true, 7, 50},
        {100, 7, R"({"utid":7,"sgt":200,"scr":60,"private":"P"})", true, 7, 60},
        {300, 7, R"({"utid":7,"sgt":200,"scr":60,"private":"P"})", false, 7, 1},
        {300, 7, R"({"utid":8,"sgt":200,"scr":60,"private":"P"})", true, 8, 60},
        {300, 7, R"({"utid":8,"scr":60,"private":"P"})", false, 7, 1}, // without "sgt"
        {0, 0, R"({"utid":7,"sgt":100,"scr":18446744073709551615,"private":"P"})", true, 7, UINT64_MAX},
        // Hostile copies are not taken over at all.
        {0, 0, R"({"utid":-7,"sgt":100,"scr":5,"private":"P"})", false, 0, 1},
        {0, 0, R"({"utid":7,"sgt":-1,"scr":5,"private":"P"})", false, 0, 1},
        {0, 0, R"({"utid":7,"sgt":1e300,"scr":5,"private":"P"})", false, 0, 1},
        {0, 0, R"({"utid":7,"sgt":100,"scr":5,"private":{"D":{}}})", false, 0, 1},
        {0, 0,
         R"({"utid":7,"sgt":100,"scr":5,"nick":"01234567890123456789012345678901234567890123456789012345678901234"})",
         false, 0, 1},
    };
    for (const Case& c : cases) {
        pelrikCommonSvrMgr::destroyForTesting();
        // The hooks outlive the client, so without this a copy from an earlier row would be
        // counted again.
        hooks->privateCopies.clear();
        _userInfoData& u = svr()->getUserInfo();
        u.saveTime = c.storedSave;
        u.userId = c.storedId;
        // A marker: none of the copies carries a score of 1, so finding 1 afterwards means that
        // the record was not touched.
        u.score = 1;
        qx::test::LogCapture log;
        ServerErrorCode code = 0;
        // True for refused copies too: keeping the stored record is a normal outcome, not a bad
        // response.
        EXPECT_TRUE(svr()->parseUserInfo(parse(std::string(R"({"uif":)") + c.uif + "}"), code)) << c.uif;
        EXPECT_EQ(hooks->privateCopies.size(), c.takenOver ? 1u : 0u) << c.uif;
        EXPECT_EQ(std::uint64_t(u.userId), c.id) << c.uif;
        EXPECT_EQ(std::uint64_t(u.score), c.score) << c.uif;
        if (c.takenOver) {
            EXPECT_EQ(hooks->privateCopies[0], "P");
        }
    }
    // No section, or not an object: 5000.
    for (const char* dt : {R"({})", R"({"uif":"x"})"}) {
        ServerErrorCode code = 0;
        // Unlike a bad value inside the section, a section that cannot be read at all fails the
        // parse.
        EXPECT_FALSE(svr()->parseUserInfo(parse(dt), code)) << dt;
        EXPECT_EQ(code, ServerError::kBadResponse);
    }
}

// These rows carry neither "utid" nor "sgt", so both values are taken independently of the
// take-over rules. They are also judged one by one: in the last row the id arrives as text and
// still counts. 4294967296 is one more than 32 bits can hold and must not wrap to 0.
TEST_F(ServerRecords, CountryCodeAndNoticeIdAreTakenWhenValid) {
    const std::tuple<const char*, const char*, std::uint32_t> cases[] = {
        {R"({"cc":"KR","mnid":4})", "KR", 4},
        {R"({"cc":"","mnid":2})", "JP", 3}, // empty cc keeps; a lower id keeps
        {R"({"cc":"U&S=1","mnid":4294967296})", "JP", 3},
        {R"({"cc":"DE","mnid":"9"})", "DE", 9},
    };
    for (const auto& [uif, cc, nid] : cases) {
        _userInfoData& u = svr()->getUserInfo();
        // The client is shared by the rows, so the starting values are set again; otherwise "KR"
        // and 4 from the first row would show up in the second.
        u.countryCode = "JP";
        u.maxNoticeId = 3;
        qx::test::LogCapture log;
        ServerErrorCode code = 0;
        EXPECT_TRUE(svr()->parseUserInfo(parse(std::string(R"({"uif":)") + uif + "}"), code)) << uif;
        EXPECT_EQ(u.countryCode, cc) << uif;
        EXPECT_EQ(std::uint32_t(u.maxNoticeId), nid) << uif;
    }
}

TEST_F(ServerRecords, OffersAreAcceptedOnlyForThisPlatformsUninstalledSafeApps) {
    host->installed = {"com.installed"};
    _noticeMgr* notices = _noticeMgr::getInstance();
    notices->waitingList = "com.installed|com.waiting";
    notices->rewardedList = "com.done";
    const std::string dt = R"({"ntc":[
        {"nid":3,"msg":"m","url":"http://127.0.0.1/a.png","aids":"Icom.ios|Acom.first","rprc":10,"sday":3},
        {"nid":4,"url":"http://127.0.0.1/b.png","aids":"Acom.installed"},
        {"nid":5,"url":"http://127.0.0.1/c.png","aids":"Acom.done"},
        {"nid":6,"url":"http://127.0.0.1/d.png","aids":"Icom.only.ios"},
        {"nid":7,"url":"file:///etc/passwd","aids":"Acom.file"},
        {"nid":8,"url":"http://127.0.0.1/e.png","aids":"A../../config"},
        {"nid":9,"url":"http://127.0.0.1/f.png","aids":"Acom.long","sday":99999999999},
        {"nid":10,"url":"http://127.0.0.1/g.png","aids":"Acom.price","rprc":-1},
        "not an object", [[[[]]]],
        {"nid":11,"url":"http://127.0.0.1/a.png","aids":"Acom.same.image"}
    ]})";
    qx::test::LogCapture log;
    ServerErrorCode code = 0;
    // Entries that are refused do not fail the list; the parse succeeds with the one that remains.
    ASSERT_TRUE(svr()->parseNoticeList(parse(dt), code));
    ASSERT_EQ(notices->items().size(), 1u);
    EXPECT_EQ(notices->items()[0].appId, "com.first");
    EXPECT_EQ(notices->items()[0].reward.amount, 10u);
    // Reading the list also tidies the ids: com.installed was waiting and is found on the device,
    // so it moves to the rewarded list, while com.waiting is not installed and stays.
    EXPECT_EQ(notices->waitingList, "com.waiting");
    EXPECT_EQ(notices->rewardedList, "com.done|com.installed");
    // The highest id of the list counts, even though the offer that carried it was refused.
    EXPECT_EQ(std::uint32_t(svr()->getUserInfo().maxNoticeId), 11u) << "offers are enabled by default";
    // Saved, and read back as it was.
    _noticeMgr::destroyForTesting();
    // The pointer in notices belonged to the destroyed manager. The new one has no source but the
    // saved file, so this shows that parsing the list also saved it.
    ASSERT_EQ(_noticeMgr::getInstance()->items().size(), 1u);
    EXPECT_EQ(_noticeMgr::getInstance()->rewardedList, "com.done|com.installed");

    EXPECT_FALSE(svr()->parseNoticeList(parse(R"({"ntc":{}})"), code));
    EXPECT_EQ(code, ServerError::kBadResponse);
}

// Follows a player who installs the offered app while the game is closed: the offer is saved as
// waiting, the host reports the app afterwards, and a new manager finds both.
TEST_F(ServerRecords, AWaitingOfferFoundInstalledIsRewardedOnceAndNeverOfferedAgain) {
    _noticeMgr* notices = _noticeMgr::getInstance();
    _noticeItem item(NOTICE_APP_INSTALL, "m", {1, 25}, std::uint64_t(__getLocalGmtTime()), 3);
    item.appId = "com.offered";
    item.imageUrl = "http://127.0.0.1/o.png";
    ASSERT_TRUE(notices->addItem(item));
    notices->waitingList = "com.offered";
    ASSERT_TRUE(notices->save());
    // Set after the save, so that the stored state still describes an app that is not installed.
    host->installed = {"com.offered"};
    _noticeMgr::destroyForTesting();
    notices = _noticeMgr::getInstance();
    step(2);
    // Comparing the whole vector also proves that the reward came once, although the engine was
    // stepped further than a single unit.
    EXPECT_EQ(hooks->rewards, std::vector<std::string>{"com.offered:25"});
    EXPECT_TRUE(notices->items().empty());
    EXPECT_EQ(notices->waitingList, "");
    // The id moves from the waiting to the rewarded list, which is what keeps an app from being
    // offered again.
    EXPECT_EQ(notices->rewardedList, "com.offered");
    EXPECT_FALSE(std::ifstream(_noticeMgr::getFilePath()).good()) << "no items: the file goes";
}

// Ids are matched as whole entries between the bars: removing "a" from "ab|a" leaves "ab", and "a"
// is not found in "ab|c". Adding an id twice keeps one entry.
TEST_F(ServerRecords, IdListsAndTheNoticeOrder) {
    const std::tuple<const char*, const char*, const char*> removals[] = {
        {"a|b|c", "b", "a|c"}, {"a", "a", ""}, {"ab|a", "a", "ab"}, {"", "a", ""}};
    for (const auto& [list, id, want] : removals) {
        // A copy, because the list functions change their argument in place.
        std::string l = list;
        _noticeMgr::removeAppIDs(l, id);
        EXPECT_EQ(l, want) << list << " - " << id;
    }
    std::string l;
    _noticeMgr::addAppIDs(l, "a");
    _noticeMgr::addAppIDs(l, "b");
    _noticeMgr::addAppIDs(l, "a");
    EXPECT_EQ(l, "a|b");
    EXPECT_FALSE(_noticeMgr::hasAppIDs("ab|c", "a"));

    svr()->getAppInfo().noticeOrder = 1;
    _noticeMgr* notices = _noticeMgr::getInstance();
    for (const char* id : {"com.a", "com.b", "com.c"}) {
        // A start time of 0 marks an item that has not been shown yet.
        _noticeItem item(NOTICE_APP_INSTALL, "m", {}, 0, 3);
        item.appId = id;
        // Each item gets an image address of its own, since offers that repeat an image are
        // refused.
        item.imageUrl = std::string("http://127.0.0.1/") + id;
        ASSERT_TRUE(notices->addItem(item));
    }
    // With noticeOrder 1 the item added last comes first. Asking for it also starts it: the start
    // time was 0, and isStarted holds afterwards for this item but not for the one at index 0.
    const _noticeItem* first = notices->getFirstItem();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->appId, "com.c");
    EXPECT_TRUE(first->isStarted());
    EXPECT_FALSE(notices->items()[0].isStarted());
}

// The digits 1, 2 and 3 stand for the entries 4, 3 and 0 of the result, in the order written:
// "213" gives 3, 4, 0. A 4 adds nothing, and "99", without a usable digit, falls back to the order
// of "1234".
TEST_F(ServerRecords, VideoAdOrderAndClockCheckApplyAtRunInit) {
    const std::pair<const char*, std::array<int, 3>> orders[] = {
        {"1234", {4, 3, 0}}, {"213", {3, 4, 0}}, {"321", {0, 3, 4}}, {"99", {4, 3, 0}}, {"", {4, 3, 0}}};
    for (const auto& [ado, want] : orders) {
        svr()->getAppInfo().videoAdOrder = ado;
        // Changing the text alone has no effect on the ads manager; runInit is what hands the
        // order over.
        svr()->runInit(false);
        EXPECT_EQ(_adsManager::getInstance()->getVideoAdsPriority(), want) << ado;
    }
    // The limit of one hour is inclusive and works in both directions: 3599 seconds pass, while
    // 3600 ahead or behind report a changed clock.
    const std::pair<double, int> clocks[] = {{3599, 0}, {3600, 1}, {-3600, 1}};
    for (const auto& [difference, changed] : clocks) {
        hooks->clockChanged = 0;
        _appInfoData& a = svr()->getAppInfo();
        a.clockCheckEnabled = true;
        a.serverTime = 1700000000;
        // Both times are set directly, so the real clock plays no part in the result.
        a.localSyncTime = 1700000000 + difference;
        svr()->runInit(false);
        EXPECT_EQ(hooks->clockChanged, changed) << difference;
    }
}

// With 60 seconds per item and a start 90 seconds ago, one interval is complete: one item is
// added, and 30 seconds of the next interval are left to show.
TEST_F(ServerRecords, TimedChargesCatchUpAndShowTheRemainingSeconds) {
    _appInfoData& a = svr()->getAppInfo();
    a.secondsPerCharge = 60;
    a.maxChargedItems = 5;
    hooks->count = 3;
    _chargeManager& charge = svr()->getChargeManager();
    ASSERT_TRUE(charge.startAndStopTimer());
    const double start = __getLocalGmtTime() - 90;
    // Set after the timer was started, so that the step works from the test's value.
    svr()->getUserInfo().chargeStartTime = start;
    step(1);
    EXPECT_EQ(hooks->added, 1);
    // The start moves on by whole intervals, not to the present moment; otherwise the 30 seconds
    // already waited would be lost.
    EXPECT_NEAR(double(svr()->getUserInfo().chargeStartTime), start + 60, 1e-6);
    ASSERT_FALSE(hooks->shown.empty());
    EXPECT_EQ(hooks->shown.back(), 30);

    // A start years back with a count that never rises: at most the maximum arrives at once.
    hooks->added = 0;
    // 3.0e7 seconds are 500000 intervals of 60. The catch-up has to stop at the maximum of 5 even
    // though the count stays at 3.
    svr()->getUserInfo().chargeStartTime = __getLocalGmtTime() - 3.0e7;
    step(1);
    EXPECT_LE(hooks->added, 5);
    // The start must also have caught up to within one interval, with a second to spare for the
    // run; if it lagged behind, later steps would hand out more items.
    EXPECT_GT(double(svr()->getUserInfo().chargeStartTime), __getLocalGmtTime() - 61);
    // At the maximum nothing is left to charge, so the timer stops by itself at the next step.
    hooks->count = 5;
    step(1);
    EXPECT_FALSE(charge.isRunning());
}

TEST_F(ServerRecords, RecordsSurviveARestartAndDamagedFilesAreKept) {
    _appInfoData& a = svr()->getAppInfo();
    a.currentVersion = "2.0.1";
    a.adPacingMinutes = 9;
    a.clockCheckEnabled = true;
    ASSERT_TRUE(a.save());
    _userInfoData& u = svr()->getUserInfo();
    // True reports a new best score; the lower 9 is refused and leaves 10 to be saved.
    EXPECT_TRUE(u.updateScore(10));
    EXPECT_FALSE(u.updateScore(9));
    u.userId = 42;
    u.save();
    // The restart: from here on a and u refer to a client that is gone, so the records are fetched
    // again.
    pelrikCommonSvrMgr::destroyForTesting();
    EXPECT_EQ(svr()->getAppInfo().currentVersion, "2.0.1");
    EXPECT_EQ(std::uint32_t(svr()->getAppInfo().adPacingMinutes), 9u);
    EXPECT_TRUE(bool(svr()->getAppInfo().clockCheckEnabled));
    EXPECT_EQ(std::uint64_t(svr()->getUserInfo().score), 10u);
    EXPECT_EQ(std::uint64_t(svr()->getUserInfo().userId), 42u);

    // A file edited to hold hostile values keeps the fields it could not take.
    const std::string path = _appInfoData::getFilePath();
    // Encrypted the way the record expects, so the file opens and its values are what gets tested.
    // The temporary stream closes at the end of the statement, which puts the text on disk before
    // the next client reads it.
    std::ofstream(path, std::ios::trunc) << AESEncryptWithDevice(
                                                R"({"D":{"cver":"3.0","c_s":-1,"add":1e9,"u_rw":0,"info":"a\u0001b"}})")
                                         << "\n";
    {
        // Opened before the client is built, because the complaints are logged while loading.
        qx::test::LogCapture log;
        pelrikCommonSvrMgr::destroyForTesting();
        EXPECT_EQ(svr()->getAppInfo().currentVersion, "3.0");
        EXPECT_EQ(std::uint32_t(svr()->getAppInfo().secondsPerCharge), 0u);
        EXPECT_FALSE(bool(svr()->getAppInfo().offersEnabled));
        EXPECT_EQ(svr()->getAppInfo().info, "");
        // One line for each refused value: "c_s", "add" and "info". The 0 for "u_rw" is valid and
        // switches the offers off.
        EXPECT_EQ(log.lines().size(), 3u);
    }
    // Not decrypting: the game's defaults, saving stops, the file stays.
    std::ofstream(path, std::ios::trunc) << "00ff\n";
    qx::test::LogCapture log;
    pelrikCommonSvrMgr::destroyForTesting();
    // Called just to make the client load the damaged file, which is what turns saving off.
    svr();
    EXPECT_FALSE(qx::SaveGuard::isSavingAllowed());
    // Must write nothing: overwriting the file with defaults would destroy data that might still
    // be recovered.
    svr()->getAppInfo().save();
    std::ifstream in(path);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "00ff");
}

TEST_F(ServerRecords, RequestBodiesAndAlerts) {
    EXPECT_EQ(pelrikCommonSvrMgr::makeParamsData({}), "");
    // The values are joined as they are, so the space in "x y" stays; no encoding takes place
    // here.
    EXPECT_EQ(pelrikCommonSvrMgr::makeParamsData({{"A", "1"}, {"B", "x y"}}), "A=1&B=x y");
    // The part begins with its own line break and boundary, and the closing "--bb--" is not in the
    // result.
    EXPECT_EQ(pelrikCommonSvrMgr::makeParamsDataWithBoundary({{"A", "1"}}, "bb"),
              "\r\n--bb\r\nContent-Disposition: form-data; name=\"A\"\r\n\r\n1");
    LocalizeManager* texts = LocalizeManager::getInstance();
    EXPECT_EQ(pelrikCommonSvrMgr::getAlertMsg(-200), texts->getString("alert_msg_nick_other_used"));
    EXPECT_EQ(pelrikCommonSvrMgr::getAlertMsg(10000), texts->getString("alert_msg_needs_network"));

    // Without network nothing is sent and the caller hears 10000 at once.
    long code = 0;
    svr()->sendAPI(false, "http://127.0.0.1:9/api/pelrik/run/", {}, nullptr, [&code](long c) { code = c; });
    EXPECT_EQ(code, 10000);
    std::vector<std::pair<bool, ServerErrorCode>> results;
    svr()->sendRunInfo([&results](bool ok, ServerErrorCode c) { results.emplace_back(ok, c); });
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0], std::make_pair(false, ServerError::kNoNetwork));

    // An alert first, then the result.
    std::vector<std::string> alerts;
    // Calling next() plays the part of the player closing the alert.
    PlatformManager::getInstance()->setAlertHandler([&alerts](const std::string& m, PlatformManager::Callback next) {
        alerts.push_back(m);
        next();
    });
    results.clear();
    svr()->sendCallback([&results](bool ok, ServerErrorCode c) { results.emplace_back(ok, c); }, false, -200, true);
    // The handler refers to the local vector, so it is removed before that goes out of scope.
    PlatformManager::getInstance()->setAlertHandler(nullptr);
    EXPECT_EQ(alerts, std::vector<std::string>{texts->getString("alert_msg_nick_other_used")});
    EXPECT_EQ(results, (std::vector<std::pair<bool, ServerErrorCode>>{{false, -200}}));
}

} // namespace
