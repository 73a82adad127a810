// AppSettings: typed getters over dotted keys, wrong kinds, rejected documents (malformed,
// too deep, duplicates), the QUILLIX_SETTINGS override, lazy loading, no value in any message,
// and the shipped settings.json.
#include "engine/platform/AppSettings.h"
#include "tests/support/RenderTest.h"
#include "tests/support/TestSupport.h"
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace qx::test {
namespace {

// Exercises the settings singleton by loading JSON from strings, files and the environment
// variable, then checking both what the getters return and what was logged. The tests share one
// process-wide instance and one process-wide variable, so both are reset before and after each
// test. Order matters inside a test: the document is loaded first and a LogCapture is opened
// afterwards, so that its line count covers only the calls under test. The last test loads the
// real resource file and matches its values against small shape predicates.
class AppSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv(AppSettings::kEnvironmentVariable);
        settings()->clear();
    }
    void TearDown() override {
        unsetenv(AppSettings::kEnvironmentVariable);
        settings()->clear();
    }
    static AppSettings* settings() { return AppSettings::getInstance(); }
};

// Values that must never show up in a message.
const char* const kSecret = "s3cr3t-Value";

// Holds one value of each JSON kind, with kSecret spliced in so that a message quoting a value can
// be detected. "big" lies above the 32-bit maximum of 2147483647 on purpose.
const std::string kDocument = std::string(R"({
  "app": {"passPhrase": ")") + kSecret +
                              R"(", "build": 42, "beta": true},
  "ads": {"admob": {"bannerUnitId": "ca-app-pub-1/2", "refresh": 30.5}},
  "big": 5000000000,
  "negative": -7,
  "ratio": 0.25,
  "list": [1, 2, {"inner": "x"}],
  "nothing": null,
  "empty": {}
})";

TEST_F(AppSettingsTest, TypedGettersReadDottedKeys) {
    ASSERT_TRUE(settings()->loadFromString(kDocument, "doc"));
    EXPECT_TRUE(settings()->isLoaded());
    EXPECT_EQ(settings()->getString("app.passPhrase"), kSecret);
    EXPECT_EQ(settings()->getString("ads.admob.bannerUnitId"), "ca-app-pub-1/2");
    EXPECT_EQ(settings()->getInt("app.build"), 42);
    EXPECT_EQ(settings()->getInt("negative"), -7);
    // 5000000000 needs the 64-bit getter; the next test reads the same key with getInt and expects
    // the default.
    EXPECT_EQ(settings()->getInt64("big"), 5000000000LL);
    EXPECT_TRUE(settings()->getBool("app.beta"));
    EXPECT_DOUBLE_EQ(settings()->getDouble("ratio"), 0.25);
    EXPECT_DOUBLE_EQ(settings()->getDouble("ads.admob.refresh"), 30.5);
    EXPECT_DOUBLE_EQ(settings()->getDouble("app.build"), 42.0); // an integer is a number too
    // Missing keys, objects, arrays and nulls give the default, without a message.
    LogCapture log;
    EXPECT_EQ(settings()->getString("app.missing", "dflt"), "dflt");
    EXPECT_EQ(settings()->getString("app", "dflt"), "dflt");
    // Element 2 of the list does hold "inner", but dotted keys step through objects only and a
    // number is not taken as an array index.
    EXPECT_EQ(settings()->getString("list.2.inner", "dflt"), "dflt");
    EXPECT_EQ(settings()->getInt("nothing", 9), 9);
    EXPECT_FALSE(settings()->has("list"));
    EXPECT_FALSE(settings()->has("empty"));
    EXPECT_TRUE(log.lines().empty());
    // Only scalar leaves count: three under "app", two under "ads.admob", then "big", "negative"
    // and "ratio". The list, the null and the empty object add nothing, and neither does "x"
    // inside the list.
    EXPECT_EQ(settings()->size(), 8u);
}

TEST_F(AppSettingsTest, AMemberOfAnotherKindGivesTheDefaultAndNamesOnlyTheKey) {
    ASSERT_TRUE(settings()->loadFromString(kDocument, "doc"));
    struct Case {
        const char* key;
        // Passes a default that differs from what a silent conversion would mostly give: true
        // would become 1, not 3, and 0.25 would become 0. For getBool on 42 both would be true, so
        // there the logged message is what tells them apart.
        std::function<bool()> isDefault;
        const char* message;
    } cases[] = {
        {"app.passPhrase", [] { return settings()->getInt("app.passPhrase", 5) == 5; },
         "'app.passPhrase' is a string, not an integer"},
        {"app.build", [] { return settings()->getString("app.build", "d") == "d"; },
         "'app.build' is an integer, not a string"},
        {"app.beta", [] { return settings()->getInt("app.beta", 3) == 3; }, "'app.beta' is a boolean"},
        {"ratio", [] { return settings()->getInt("ratio", 3) == 3; }, "'ratio' is a number, not an integer"},
        {"app.build", [] { return settings()->getBool("app.build", true); }, "not a boolean"},
        {"app.passPhrase", [] { return settings()->getDouble("app.passPhrase", 1.5) == 1.5; }, "not a number"},
        {"big", [] { return settings()->getInt("big", 4) == 4; }, "'big' is out of the range of int"},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case ties the single expected line to this one getter call.
        LogCapture log;
        EXPECT_TRUE(c.isDefault()) << c.key;
        // Must be an ASSERT: it ends the test before lines()[0] below could index an empty list.
        ASSERT_EQ(log.lines().size(), 1u) << c.key;
        EXPECT_TRUE(log.contains(c.message)) << log.lines()[0];
        EXPECT_FALSE(log.contains(kSecret)) << log.lines()[0];
    }
}

// Builds objects nested to the given depth, counting the innermost one that holds "leaf".
// nested(3) gives {"a":{"a":{"leaf":1}}}: two wrappers and the leaf object.
std::string nested(int depth) {
    std::string s;
    for (int i = 0; i < depth - 1; ++i)
        s += "{\"a\":";
    s += "{\"leaf\":1}";
    for (int i = 0; i < depth - 1; ++i)
        s += "}";
    return s;
}

TEST_F(AppSettingsTest, RejectedDocumentsLeaveOnlyDefaultsAndOneMessage) {
    const std::string secret = kSecret;
    struct Case {
        const char* name;
        // The oversized case puts kMaxFileBytes characters inside the string, so the quotes,
        // braces and member name push the document 9 bytes past the limit.
        std::string json;
        // A substring of the message. It also pins which check wins: 200000 nested arrays at the
        // root report the wrong root kind, while the same arrays below an object report the depth.
        const char* expected;
    } cases[] = {
        {"empty", "", "rejected"},
        {"malformed", "{\"a\": \"" + secret + "\",", "rejected"},
        {"unterminated string", "{\"a\": \"" + secret, "rejected"},
        {"root array", "[1, 2]", "the root is not an object"},
        {"root string", "\"" + secret + "\"", "the root is not an object"},
        {"root number", "12", "the root is not an object"},
        {"too deep", nested(AppSettings::kMaxDepth + 1), "nested deeper than 32 levels"},
        {"very deep", std::string(200000, '[') + std::string(200000, ']'), "the root is not an object"},
        {"very deep object", "{\"a\":" + std::string(200000, '[') + std::string(200000, ']') + "}", "nested deeper"},
        {"duplicate", "{\"a\": 1, \"b\": \"" + secret + "\", \"a\": 2}", "member 'a' appears twice"},
        {"dotted name", "{\"a.b\": \"" + secret + "\"}", "member name 'a.b' is empty or holds a '.'"},
        {"empty name", "{\"x\": {\"\": 1}}", "member name 'x.' is empty"},
        {"trailing", "{\"a\": 1} {\"b\": 2}", "rejected"},
        {"nan", "{\"a\": NaN}", "rejected"},
        {"comment", "{\"a\": 1 /* note */}", "rejected"},
        {"bad utf-8", "{\"a\": \"\xff\xfe\"}", "rejected"},
        {"too large", "{\"a\": \"" + std::string(AppSettings::kMaxFileBytes, 'x') + "\"}", "larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        // Reloaded for each case, so the checks below show that a failed load drops a good
        // document instead of keeping it.
        ASSERT_TRUE(settings()->loadFromString("{\"a\": 5}", "good"));
        LogCapture log;
        EXPECT_FALSE(settings()->loadFromString(c.json, c.name)) << c.name;
        EXPECT_FALSE(settings()->isLoaded()) << c.name;
        EXPECT_EQ(settings()->size(), 0u) << c.name; // nothing of the old or the partial document
        // The good document had 5 here and the duplicate case offers 1 and 2, so -1 shows that
        // none of them survived. The read comes before the line count, which proves it logs
        // nothing more after a failed load.
        EXPECT_EQ(settings()->getInt("a", -1), -1) << c.name;
        ASSERT_EQ(log.lines().size(), 1u) << c.name;
        EXPECT_TRUE(log.contains("[settings]") && log.contains(c.expected)) << c.name << ": " << log.lines()[0];
        EXPECT_FALSE(log.contains(secret)) << c.name << ": " << log.lines()[0];
    }
    // Exactly at the limit is fine.
    EXPECT_TRUE(settings()->loadFromString(nested(AppSettings::kMaxDepth), "deepest"));
    // The deepest accepted document has kMaxDepth objects, so its leaf sits behind kMaxDepth - 1
    // "a." steps: 31 for a limit of 32.
    std::string key;
    for (int i = 1; i < AppSettings::kMaxDepth; ++i)
        key += "a.";
    EXPECT_EQ(settings()->getInt(key + "leaf"), 1);
}

TEST_F(AppSettingsTest, TheEnvironmentVariableNamesAnotherFile) {
    TempDir dir;
    ASSERT_TRUE(writeText(dir.file("other.json"), R"({"server": {"baseUrl": "http://127.0.0.1:8080"}})"));

    // Without it: the resource settings.json.
    ASSERT_TRUE(settings()->load());
    // Kept for the end of the test, where it identifies the resource file again.
    const std::string shipped = settings()->getString("app.packageId");
    EXPECT_FALSE(shipped.empty());
    EXPECT_TRUE(settings()->has("server.baseUrl"));
    EXPECT_EQ(settings()->getString("server.baseUrl", "none"), "") << "the shipped game plays offline";

    setenv(AppSettings::kEnvironmentVariable, dir.file("other.json").c_str(), 1);
    ASSERT_TRUE(settings()->load());
    EXPECT_EQ(settings()->getString("server.baseUrl"), "http://127.0.0.1:8080");
    EXPECT_FALSE(settings()->has("app.passPhrase")); // the other file only, not merged

    // Loaded on first use after clear(), from the variable's file.
    settings()->clear();
    // No load() comes before this read, so the getter itself has to load.
    EXPECT_EQ(settings()->getString("server.baseUrl"), "http://127.0.0.1:8080");

    // A variable naming a missing or bad file: one message and defaults, no silent fallback.
    for (const char* name : {"missing.json", "bad.json"}) {
        // Only bad.json is written, cut off after the colon; missing.json stays absent, so the
        // loop covers an unreadable path and a parse failure.
        if (std::string(name) == "bad.json") {
            ASSERT_TRUE(writeText(dir.file(name), "{\"a\": "));
        }
        setenv(AppSettings::kEnvironmentVariable, dir.file(name).c_str(), 1);
        LogCapture log;
        EXPECT_FALSE(settings()->load()) << name;
        EXPECT_EQ(settings()->getString("server.baseUrl", "none"), "none") << name;
        // Counted after both load() and the getter, so a read following the failure must not
        // report it a second time.
        ASSERT_EQ(log.lines().size(), 1u) << name;
        EXPECT_TRUE(log.contains(name)) << log.lines()[0];
    }

    // An empty variable counts as unset.
    setenv(AppSettings::kEnvironmentVariable, "", 1);
    ASSERT_TRUE(settings()->load());
    // other.json has no such key, so an equal value means the resource was read again.
    EXPECT_EQ(settings()->getString("app.packageId"), shipped);
}

TEST_F(AppSettingsTest, LoadFromFileReadsRelativeToTheCurrentDirectoryAndChecksTheFile) {
    TempDir dir;
    // Named like the resource on purpose: a relative path must not be looked up there.
    ASSERT_TRUE(writeText(dir.file(AppSettings::kResourceName), R"({"a": {"b": true}})"));
    // The current directory belongs to the whole process. It is restored before the result is
    // asserted, because a failing ASSERT would leave the test with later ones still running in the
    // temporary folder.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const bool loaded = settings()->loadFromFile(AppSettings::kResourceName);
    std::filesystem::current_path(previous);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(settings()->getBool("a.b"));
    // The resource does have this key, so its absence shows that the file in the temporary folder
    // was read, not the resource of the same name.
    EXPECT_FALSE(settings()->has("server.baseUrl"));

    LogCapture log;
    EXPECT_FALSE(settings()->loadFromFile(dir.file("none.json")));
    EXPECT_FALSE(settings()->loadFromFile(dir.path())); // a folder is not a file
    // This was true a moment ago; the failed loads have discarded that document.
    EXPECT_FALSE(settings()->getBool("a.b"));
    // One line for each failed load and none for the getter.
    EXPECT_EQ(log.lines().size(), 2u);
}

// Shapes of setting values: a run of characters from a set, fixed texts around them.
bool allOf(const std::string& s, const char* set) {
    // The set is a collection of allowed characters, not a sequence. Empty input is refused
    // explicitly, since find_first_not_of would find no offender in it and let a blank setting
    // pass.
    return !s.empty() && s.find_first_not_of(set) == std::string::npos;
}
constexpr const char* kDigits = "0123456789";
// Lower case only: an upper-case digit such as "A" fails.
constexpr const char* kHex = "0123456789abcdef";
constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
// Searching backwards from position 0 can match at the start only, so the rest of the string is
// not scanned.
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
bool isHttpsBase(const std::string& s) {
    return startsWith(s, "https://") && s.size() > 8 && s.find('/', 8) == std::string::npos;
}
bool isUnitId(const std::string& s) {
    // ca-app-pub-<16 digits>/<10 digits>
    return s.size() == 38 && startsWith(s, "ca-app-pub-") && allOf(s.substr(11, 16), kDigits) && s[27] == '/' &&
           allOf(s.substr(28), kDigits);
}

TEST_F(AppSettingsTest, TheShippedSettingsHaveEveryBuildSettingInItsForm) {
    ASSERT_TRUE(settings()->load());
    struct Case {
        const char* key;
        // Each predicate must cope with an empty string. Those that call back() test the prefix
        // first, and those that index or cut the string test its length first.
        std::function<bool(const std::string&)> ok;
    } cases[] = {
        {"app.passPhrase", [](const std::string& v) { return v.size() == 7 && allOf(v, kLetters); }},
        {"app.packageId",
         [](const std::string& v) {
             // At least one dot is required and capitals are refused: "com.example" passes,
             // "Com.example" and "example" do not.
             return v.find('.') != std::string::npos && allOf(v, "abcdefghijklmnopqrstuvwxyz0123456789_.");
         }},
        {"store.androidAppPageUrl", [](const std::string& v) { return startsWith(v, "https://"); }},
        {"store.androidPackagePageUrl",
         [](const std::string& v) { return startsWith(v, "https://") && v.back() == '='; }},
        {"store.iosAppId", [](const std::string& v) { return allOf(v, kDigits); }},
        {"store.iosAppPageUrl", [](const std::string& v) { return startsWith(v, "https://"); }},
        {"ads.admob.bannerUnitId", isUnitId},
        {"ads.admob.interstitialUnitId", isUnitId},
        {"ads.unityAds.gameId", [](const std::string& v) { return v.size() == 7 && allOf(v, kDigits); }},
        {"ads.chartboost.appId", [](const std::string& v) { return v.size() == 24 && allOf(v, kHex); }},
        {"ads.chartboost.appSignature", [](const std::string& v) { return v.size() == 40 && allOf(v, kHex); }},
        {"ads.tapjoy.sdkKey", [](const std::string& v) { return v.size() == 60; }},
        {"gameService.leaderboards.bestScore", [](const std::string& v) { return v.size() == 18; }},
        {"gameService.leaderboards.bestBalls", [](const std::string& v) { return v.size() == 18; }},
        {"gameService.leaderboards.bestPerfect", [](const std::string& v) { return v.size() == 18; }},
        {"analytics.trackingId",
         [](const std::string& v) {
             // Adds up to 14: "UA-" at 0 to 2, eight digits at 3 to 10, a dash at 11 and two
             // digits at 12 and 13.
             return v.size() == 14 && startsWith(v, "UA-") && allOf(v.substr(3, 8), kDigits) && v[11] == '-' &&
                    allOf(v.substr(12), kDigits);
         }},
        {"analytics.baseUrl", isHttpsBase},
        // Empty: offline, until the common server's https address (path "/api/pelrik") is given.
        {"server.baseUrl",
         [](const std::string& v) {
             const std::string path = "/api/pelrik";
             // The path has 11 characters, so a non-empty value needs more than 19, leaving room
             // for a host between scheme and path. That test also has to precede compare(), where
             // size() - path.size() would wrap around for a shorter string.
             return v.empty() || (startsWith(v, "https://") && v.size() > 8 + path.size() &&
                                  v.compare(v.size() - path.size(), path.size(), path) == 0);
         }},
        {"social.graphApiBaseUrl", isHttpsBase},
    };
    // EXPECT lets the loop go on, so one run lists all the malformed keys; the message names the
    // key and leaves out its value.
    for (const Case& c : cases)
        EXPECT_TRUE(c.ok(settings()->getString(c.key))) << c.key << " is missing or malformed";
    // The three leaderboards are distinct.
    EXPECT_NE(settings()->getString("gameService.leaderboards.bestScore"),
              settings()->getString("gameService.leaderboards.bestBalls"));
    EXPECT_NE(settings()->getString("gameService.leaderboards.bestBalls"),
              settings()->getString("gameService.leaderboards.bestPerfect"));
}

} // namespace
} // namespace qx::test
