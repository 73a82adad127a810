// GameManager's small services: language resolution and selection, the number palette and
// colour blends, the font factor, the analytics event, the game-service sign-in rule.
#include "_common/JsonUtil.h"
#include "_common/LocalizeManager.h"
#include "_common/appCustomizeInfo.h"
#include "_common/online/pelrikCommonSvrMgr.h"
#include "tests/common/RecordingHostBridge.h"
#include "tests/game/flow/GameFlowFixture.h"
#include <climits>
#include <cmath>

namespace {

class Services : public GameFlowTest {
protected:
    // Sets what the recording host answers when the game asks for the device language; the code is
    // passed on as it is, so tests can give odd case or unknown codes.
    void deviceLanguage(const std::string& code) { host->answers["getDeviceLanguageCode"] = code; }
    ScopedRecordingHost host;
};

// A fresh GameManager with code selected.
void select(const std::string& code) {
    // Selecting the code already held counts as no change, and the table below has several "auto"
    // rows in a row, so each selection starts from a reset manager.
    GameManager::getInstance()->resetForTesting();
    GameManager::getInstance()->selectUserLanguage(code);
}

// A supported code chosen by the player wins over the device. "auto" and unknown codes fall back
// to the device's code, and that falls back to "en". The device code is matched whole and without
// regard to case: "DE" gives "de", but "zh-CN" does not match "zh" and ends at "en". A device that
// reports "AUTO" also ends at "en", although "auto" is an entry of the language table.
TEST_F(Services, LanguageResolution) {
    struct Case {
        const char* selected;
        const char* device; // nullptr: the host has no answer
        const char* resolved;
    } const cases[] = {
        {"auto", "de", "de"},     {"auto", "DE", "de"},   {"auto", "Ja", "ja"},    {"auto", "xx", "en"},
        {"auto", "zh-CN", "en"},  {"auto", "AUTO", "en"}, {"auto", nullptr, "en"}, {"auto", "", "en"},
        {"ja", "de", "ja"},       {"zh", "ko", "zh"},     {"en", "fr", "en"},      {"klingon", "fr", "fr"},
        {"klingon", "tlh", "en"},
    };
    for (const Case& c : cases) {
        // Erasing the answer is a different case from the row with an empty code: there the host
        // does answer, but with nothing usable.
        if (c.device)
            deviceLanguage(c.device);
        else
            host->answers.erase("getDeviceLanguageCode");
        select(c.selected);
        EXPECT_EQ(gm()->getCurLanguageStr(), c.resolved) << c.selected << " on " << (c.device ? c.device : "(none)");
        EXPECT_EQ(gm()->getResolvedLanguage(), c.resolved);
    }
}

// The player's choice and the code it resolves to are tracked apart. On a Korean device "auto"
// loads the Korean texts (count 1), "ko" changes the choice but not the texts (still 1), and "fr"
// changes both (2).
TEST_F(Services, SelectingALanguageSwitchesTheTextsOnlyWhenTheResolvedCodeChanges) {
    deviceLanguage("ko");
    EXPECT_EQ(gm()->getResolvedLanguage(), "en") << "before any selection";
    EXPECT_TRUE(gm()->selectUserLanguage("auto"));
    EXPECT_EQ(gm()->getSelectedLanguage(), "auto");
    EXPECT_EQ(GameManager::getTextLanguage(), "ko");
    EXPECT_EQ(GameManager::getTextLanguageSwitchCount(), 1);
    EXPECT_EQ(LocalizeManager::getInstance()->getLanguageType(), PelrikLanguageType::Korean);

    EXPECT_FALSE(gm()->selectUserLanguage("auto")) << "already selected";
    EXPECT_TRUE(gm()->selectUserLanguage("ko")) << "another choice that resolves alike";
    EXPECT_EQ(GameManager::getTextLanguageSwitchCount(), 1) << "same texts: no reload";
    EXPECT_TRUE(gm()->selectUserLanguage("fr"));
    EXPECT_EQ(GameManager::getTextLanguage(), "fr");
    EXPECT_EQ(GameManager::getTextLanguageSwitchCount(), 2);
    EXPECT_EQ(LocalizeManager::getInstance()->getLanguageType(), PelrikLanguageType::French);
    EXPECT_EQ(gm()->getSelectedLanguage(), "fr");
}

TEST_F(Services, TheStartUpHookAppliesTheLoadedLanguage) {
    deviceLanguage("it");
    rapidjson::Document doc;
    ASSERT_TRUE(parseJsonSafely(R"({"lang":"auto"})", doc));
    gm()->resetLoadedJsonData(&doc);
    EXPECT_EQ(gm()->getSelectedLanguage(), "") << "loading alone applies nothing";
    // Loading only stores the settings; the ready hook is the step that turns the stored "auto"
    // into a selection and resolves it against the device.
    appHooks().ready();
    EXPECT_EQ(gm()->getSelectedLanguage(), "auto");
    EXPECT_EQ(gm()->getResolvedLanguage(), "it");
}

TEST_F(Services, LanguageTableInPopupOrder) {
    const char* codes[] = {"auto", "en", "ja", "ko", "es", "pt", "ru", "de", "fr", "it", "zh"};
    const char* names[] = {"Auto",    "English", "日本語",   "한국어",   "Español", "Português",
                           "русский", "Deutsch", "Français", "italiano", "中国"};
    // An assertion and not an expectation, because the loop below indexes both arrays up to this
    // count and would run past their 11 entries if it grew.
    ASSERT_EQ(GameManager::kLanguageCount, 11);
    for (int i = 0; i < GameManager::kLanguageCount; ++i) {
        EXPECT_STREQ(GameManager::getLanguage(i).code, codes[i]);
        EXPECT_STREQ(GameManager::getLanguage(i).name, names[i]);
    }
}

// Japanese text is drawn with the factor 0.878 and the other languages tried here with 0.99, so
// size 40 becomes 35.12 or 39.6. The resolved code decides, not the player's choice, and before
// any selection that is "en".
TEST_F(Services, FontSizeFollowsTheResolvedLanguage) {
    EXPECT_FLOAT_EQ(gm()->getFontSize(40), 40 * 0.99f);
    gm()->selectUserLanguage("ja");
    EXPECT_FLOAT_EQ(gm()->getFontSize(40), 40 * 0.878f);
    deviceLanguage("JA");
    gm()->selectUserLanguage("auto");
    EXPECT_FLOAT_EQ(gm()->getFontSize(40), 40 * 0.878f) << "auto on a Japanese device";
    gm()->selectUserLanguage("ko");
    EXPECT_FLOAT_EQ(gm()->getFontSize(40), 40 * 0.99f);
}

TEST_F(Services, NumberPaletteRunsOnceRoundTheWheel) {
    const qx::Color3B table[30] = {{0, 224, 255}, {0, 255, 255}, {0, 255, 224}, {0, 255, 192}, {0, 255, 128},
                                   {0, 255, 0},   {128, 255, 0}, {192, 255, 0}, {224, 255, 0}, {255, 255, 0},
                                   {255, 224, 0}, {255, 192, 0}, {255, 160, 0}, {255, 128, 0}, {255, 64, 0},
                                   {255, 0, 0},   {255, 0, 64},  {255, 0, 128}, {255, 0, 192}, {255, 0, 255},
                                   {224, 0, 255}, {192, 0, 255}, {160, 0, 255}, {128, 0, 255}, {96, 0, 255},
                                   {64, 0, 255},  {0, 0, 255},   {0, 64, 255},  {0, 128, 255}, {0, 192, 255}};
    // Three rounds on each side of zero. In C++ the remainder keeps the sign of n, so 30 is added
    // and the remainder taken again: -1 gives -1, then 29, the last entry.
    for (int n = -90; n < 90; ++n) {
        const qx::Color3B expected = table[((n % 30) + 30) % 30];
        EXPECT_EQ(GameManager::getNumberColor(n), expected) << n;
    }
    EXPECT_EQ(GameManager::getNumberColor(0), qx::Color3B(0, 224, 255));
    EXPECT_EQ(GameManager::getNumberColor(30), qx::Color3B(0, 224, 255));
    EXPECT_EQ(GameManager::getNumberColor(-1), qx::Color3B(0, 192, 255));
    // The ends of the int range: 2147483647 leaves remainder 7, and -2147483648 leaves -8, which
    // wraps to 22. The lower end matters because its absolute value does not fit in an int.
    EXPECT_EQ(GameManager::getNumberColor(INT_MAX), table[7]);
    EXPECT_EQ(GameManager::getNumberColor(INT_MIN), table[22]);
}

// Each blend works channel by channel, clamps to 0..255 and drops the fraction. At rate 0.5 the
// green value 100 becomes 255 - 155 * 0.5 = 177.5, so 177. At rate 2 it would be 255 - 310 = -55,
// which must stay at 0 and not wrap round. NaN has to be caught before the conversion, as casting
// it to an integer is undefined.
TEST_F(Services, ColourBlends) {
    const qx::Color3B c(0, 100, 255);
    struct Case {
        qx::Color3B (*blend)(const qx::Color3B&, float);
        float rate;
        qx::Color3B expected;
        const char* what;
    } const cases[] = {
        {GameManager::getColorWithRate, 1.f, c, "rate 1 keeps"},
        {GameManager::getColorWithRate, 0.f, qx::Color3B::white(), "rate 0 whitens"},
        {GameManager::getColorWithRate, 0.5f, {127, 177, 255}, "255-(255-c)r, truncated"},
        {GameManager::getColorWithRate, 2.f, {0, 0, 255}, "below 0 stays 0"},
        {GameManager::colorForceWhite, 0.f, c, "rate 0 keeps"},
        {GameManager::colorForceWhite, 1.f, qx::Color3B::white(), "rate 1 whitens"},
        {GameManager::colorForceWhite, 0.5f, {127, 177, 255}, "c+(255-c)r, truncated"},
        {GameManager::colorForceWhite, 3.f, qx::Color3B::white(), "above 255 stays 255"},
        {GameManager::colorForceBlack, 0.f, qx::Color3B::black(), "rate 0 blackens"},
        {GameManager::colorForceBlack, 1.f, c, "rate 1 keeps"},
        {GameManager::colorForceBlack, 0.5f, {0, 50, 127}, "cr, truncated"},
        {GameManager::colorForceBlack, std::nanf(""), qx::Color3B::black(), "NaN reads as 0"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(k.blend(c, k.rate), k.expected) << k.what;
}

// Pairs of counts at both edges of each bucket, which is named by its lowest count: 19 still gives
// 10, and 20 gives 20. From 100000 upwards the bucket is 99999, which keeps the number at five
// digits, and the largest 64-bit count must land there as well.
TEST_F(Services, AnalyticsBuckets) {
    const std::pair<std::uint64_t, int> cases[] = {
        {0, 0},       {4, 4},       {5, 5},         {9, 5},         {10, 10},        {19, 10},
        {20, 20},     {29, 20},     {30, 30},       {39, 30},       {40, 40},        {49, 40},
        {50, 50},     {99, 50},     {100, 100},     {499, 100},     {500, 500},      {999, 500},
        {1000, 1000}, {9999, 1000}, {10000, 10000}, {99999, 10000}, {100000, 99999}, {UINT64_MAX, 99999}};
    for (const auto& [n, bucket] : cases)
        EXPECT_EQ(GameManager::getAnalyticsBucket(n), bucket) << n;
}

TEST_F(Services, AnalyticsEventIsSentOnChangeOrAfter180Seconds) {
    double now = 1000;
    // The clock reads the local variable by reference, so changing now moves the time without
    // waiting. The count 7 falls into bucket 5, which the event name pads to 00005.
    gm()->setAnalyticsClockForTesting([&now] { return now; });
    gm()->setRewardViewCnt(7);
    gm()->sendAnalytics();
    EXPECT_EQ(gm()->getAnalyticsHits(), (std::vector<std::string>{"QLX:ADS_SHOW_00005"}));
    now += 179.9;
    gm()->sendAnalytics();
    gm()->saveAllData();
    EXPECT_EQ(gm()->getAnalyticsHits().size(), 1u) << "same bucket within 180 s";
    // Exactly 180 seconds after the first event at 1000, so the limit itself counts as elapsed.
    // The value is assigned, since adding 0.1 to 1179.9 could miss it by a rounding error.
    now = 1180;
    gm()->saveAllData();
    EXPECT_EQ(gm()->getAnalyticsHits().size(), 2u) << "180 s later it goes again";
    // One second after the last event, so only the move from bucket 5 to bucket 10 can cause this
    // one.
    now += 1;
    gm()->setRewardViewCnt(10);
    gm()->sendAnalytics();
    EXPECT_EQ(gm()->getAnalyticsHits().back(), "QLX:ADS_SHOW_00010") << "a new bucket goes at once";
    gm()->setRewardViewCnt(123456);
    gm()->sendAnalytics();
    EXPECT_EQ(gm()->getAnalyticsHits().back(), "QLX:ADS_SHOW_99999");
}

TEST_F(Services, GameServiceSignsInOnlyWhenAskedOrConnectedBefore) {
    int calls = 0;
    // Starts as true so that the false expected below proves that the callback really reported a
    // failure.
    bool result = true;
    auto done = [&](bool ok) {
        ++calls;
        result = ok;
    };
    gm()->connectGameCenter(false, done);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result);
    EXPECT_EQ(gm()->getGameCenterSignInAttempts(), 0) << "never on its own before the player asked";

    gm()->connectGameCenter(true, done);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(result) << "no game service: the sign-in fails";
    EXPECT_EQ(gm()->getGameCenterSignInAttempts(), 1);
    EXPECT_FALSE(gm()->isConGameCenter()) << "only a successful sign-in sets the flag";

    // Sets by hand what a successful sign-in would have left, because no sign-in can succeed here;
    // with the flag set, the unasked call does try.
    gm()->setConGameCenter(true);
    gm()->connectGameCenter(false, done);
    EXPECT_EQ(gm()->getGameCenterSignInAttempts(), 2) << "silent sign-in after an earlier connection";
    EXPECT_EQ(calls, 3);
    gm()->connectGameCenter(false, nullptr); // no completion is fine
}

TEST_F(Services, RewardAmountIsAtLeastFive) {
    EXPECT_EQ(gm()->getRewardAdsCnt(), 5);
    // The application record's "aort" when it is 5 or more.
    const struct {
        std::int32_t aort;
        std::int64_t amount;
    } cases[] = {{0, 5}, {4, 5}, {-3, 5}, {5, 5}, {12, 12}};
    // A reference into the shared record that the GameManager reads, so each assignment to the
    // field takes effect on the next call. Values below 5, negative ones included, are raised to
    // 5, and 12 passes unchanged.
    _appInfoData& record = pelrikCommonSvrMgr::getInstance()->getAppInfo();
    for (const auto& c : cases) {
        record.noticeOrder = c.aort;
        EXPECT_EQ(gm()->getRewardAdsCnt(), c.amount) << c.aort;
    }
    record.noticeOrder = 0;
}

} // namespace
