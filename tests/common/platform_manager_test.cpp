#include "_common/CipherKeys.h"
#include "_common/HostBridge.h"
#include "_common/LocalizeManager.h"
#include "_common/PathManager.h"
#include "_common/PlatformManager.h"
#include "engine/core/Engine.h"
#include "engine/core/View.h"
#include "engine/platform/AppSettings.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefaults.h"
#include "engine/scene/Sprite.h"
#include "tests/common/RecordingHostBridge.h"
#include "tests/support/TestSupport.h"
#include <fstream>
#include <optional>
#include <sstream>

namespace {

// Java method descriptors in JNI form, with the arguments in parentheses and the return type after
// them: this one takes nothing and returns a String. They must match exactly, as the signature is
// part of each recorded call.
constexpr const char* kStr = "()Ljava/lang/String;";
// An int, two Strings and two ints, returning nothing.
constexpr const char* kNote = "(ILjava/lang/String;Ljava/lang/String;II)V";
constexpr const char* kFour = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

// The expected store addresses and the invite body further down repeat these values, so a change
// here has to be made there too.
const char* kSettings = R"({
  "app": {"packageId": "com.example.quillix", "passPhrase": "Testkey"},
  "store": {
    "androidAppPageUrl": "https://play.example/details?id=com.example.quillix",
    "androidPackagePageUrl": "https://play.example/details?id=",
    "iosAppPageUrl": "https://apps.example/app/id1"
  }
})";

// Builds the expected record of a call to the platform helper; args stays empty for methods
// without parameters.
RecordedHostCall P(const char* method, const char* signature, HostArgs args = {}) {
    return {HostRole::PlatformHelper, method, signature, std::move(args)};
}

// The show overloads turn each result into text so that operations of different types fit one
// table. Pass a std::string and not a bare literal, since a char pointer converts to bool before
// it converts to std::string.
std::string show(bool b) { return b ? "true" : "false"; }
// Stream output drops trailing zeros, so 0 shows as "0" and 9.5 as "9.5".
std::string show(float f) {
    std::ostringstream out;
    out << f;
    return out.str();
}
// The added quotes make an empty answer visible as two quote characters, distinct from the empty
// text that operations without a result give.
std::string show(const std::string& s) { return "\"" + s + "\""; }

class PlatformTest : public qx::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        qx::FileUtils::getInstance()->setWritablePath(dir.path());
        // Loaded after the engine and the writable path are ready; without these settings the
        // store and invite tests have no addresses to build from.
        ASSERT_TRUE(qx::AppSettings::getInstance()->loadFromString(kSettings, "test settings"));
        paths->resetForTesting();
        pm->resetForTesting();
    }
    // Undoes SetUp in the reverse order, so the manager is reset while the paths, the settings and
    // the engine it works with are still there.
    void TearDown() override {
        pm->resetForTesting();
        paths->resetForTesting();
        qx::AppSettings::getInstance()->clear();
        qx::FileUtils::getInstance()->setWritablePath("");
        EngineTest::TearDown();
    }
    PlatformManager* pm = PlatformManager::getInstance();
    PathManager* paths = PathManager::getInstance();
    qx::test::TempDir dir;
    // As a member it exists before SetUp and until after TearDown, so the recording host is also
    // in place while the manager is being reset. A method without an entry in its answers counts
    // as not found.
    ScopedRecordingHost host;
};

// Every host-backed operation: what goes out (role, method, signature, arguments) and what the
// operation gives when the host has none of the methods.
TEST_F(PlatformTest, EachOperationCallsItsHostMethodAndFallsBackWhenNotFound) {
    // The run function performs the operation and returns its result as text. The calls must match
    // completely, in order and with their arguments.
    struct Case {
        const char* operation;
        std::function<std::string()> run;
        std::vector<RecordedHostCall> calls;
        std::string fallback;
    };
    // Captured by reference, so a row can report whether its completion callback had run by the
    // time the operation returned.
    bool doneCalled = false;
    auto done = [&] { doneCalled = true; };
    // Made with the same function the operation uses, so the row checks only that the body is
    // passed on; its exact text has a test of its own.
    const std::string inviteBody = PlatformManager::makeInviteBody("https://x.example/i", "t3");
    // Both orientation getters ask the host for the portrait state, yet both fall back to false.
    // Landscape is the opposite of the answer only when there is one, so neither may be derived
    // from the other here.
    const Case cases[] = {
        {"setKeepScreenOn",
         [&] {
             pm->setKeepScreenOn(true);
             return "";
         },
         {P("setKeepScreenOn", "(Z)V", {true})},
         ""},
        {"setPortraitOnDevice",
         [&] {
             // A reset leaves the flag at portrait, so false shows that the call stored it
             // although the host has no such method.
             pm->setPortraitOnDevice(false);
             return show(pm->isPortraitOnDevice());
         },
         {P("setPortraitOnDevice", "(Z)V", {false})},
         "false"},
        {"getPortraitOnDevice",
         [&] { return show(pm->getPortraitOnDevice()); },
         {P("getPortraitOnDevice", "()Z")},
         "false"},
        {"getLandscapeOnDevice",
         [&] { return show(pm->getLandscapeOnDevice()); },
         {P("getPortraitOnDevice", "()Z")},
         "false"},
        {"getDeviceCountryCode",
         [&] { return show(pm->getDeviceCountryCode()); },
         {P("getDeviceCountryCode", kStr)},
         "\"en\""},
        {"getDeviceLanguageCode",
         [&] { return show(pm->getDeviceLanguageCode()); },
         {P("getDeviceLanguageCode", kStr)},
         "\"en\""},
        {"getMacAddress", [&] { return show(pm->getMacAddress()); }, {P("getMacAddress", kStr)}, "\"\""},
        {"getAppVersion", [&] { return show(pm->getAppVersion()); }, {P("getAppVersion", kStr)}, "\"1.0\""},
        {"getAppDisplayName", [&] { return show(pm->getAppDisplayName()); }, {P("getAppDisplayName", kStr)}, "\"\""},
        {"getAppBundleID", [&] { return show(pm->getAppBundleID()); }, {P("getAppBundleID", kStr)}, "\"\""},
        {"getDeviceTimeZone", [&] { return show(pm->getDeviceTimeZone()); }, {P("getDeviceTimeZone", "()F")}, "0"},
        {"getDeviceModel", [&] { return show(pm->getDeviceModel()); }, {P("getDeviceModel", kStr)}, "\"\""},
        {"getDeviceOSVersion", [&] { return show(pm->getDeviceOSVersion()); }, {P("getDeviceOSVersion", kStr)}, "\"\""},
        {"isNetworkAvailable",
         [&] { return show(pm->isNetworkAvailable()); },
         {P("isNetworkAvailable", "()Z")},
         "false"},
        {"isNetworkReachability3G",
         [&] { return show(pm->isNetworkReachability3G()); },
         {P("isNetworkReachability3G", "()Z")},
         "false"},
        {"runURL",
         [&] {
             pm->runURL("https://x.example/a?b=c");
             return "";
         },
         {P("openIntent", "(Ljava/lang/String;)V", {std::string("https://x.example/a?b=c")})},
         ""},
        {"isAppInstalled",
         [&] { return show(pm->isAppInstalled("com.other.app")); },
         {P("isAppInstalled", "(Ljava/lang/String;)Z", {std::string("com.other.app")})},
         "false"},
        {"playVibration",
         [&] {
             pm->playVibration(250);
             return "";
         },
         {P("playVibration", "(I)V", {250})},
         ""},
        {"setBadgeIconCount",
         [&] {
             pm->setBadgeIconCount(3);
             return "";
         },
         {P("setBadgeIconCount", "(I)V", {3})},
         ""},
        {"setLocalNotification",
         [&] {
             // The display name is asked for first and goes out as the second argument. With no
             // host method it is an empty string, and the notification is sent all the same.
             pm->setLocalNotification(7, "come back", 3600, 1);
             return "";
         },
         {P("getAppDisplayName", kStr),
          P("setLocalNotification", kNote, {7, std::string(), std::string("come back"), 3600, 1})},
         ""},
        {"clearLocalNotification",
         [&] {
             // Carries the same five arguments as the call that set the notification, so the
             // display name has to be looked up again.
             pm->clearLocalNotification(7, "come back", 3600, 1);
             return "";
         },
         {P("getAppDisplayName", kStr),
          P("clearLocalNotification", kNote, {7, std::string(), std::string("come back"), 3600, 1})},
         ""},
        {"clearAllLocalNotification",
         [&] {
             pm->clearAllLocalNotification();
             return "";
         },
         {P("clearAllLocalNotification", "()V")},
         ""},
        {"getHttpUserAgent", [&] { return show(pm->getHttpUserAgent()); }, {P("getHttpUserAgent", kStr)}, "\"\""},
        {"runSystemGC",
         [&] {
             pm->runSystemGC();
             return "";
         },
         {P("runSystemGC", "()V")},
         ""},
        {"setNetworkChangedCallback",
         [&] {
             // The callback stays set even though the host cannot register its receiver.
             pm->setNetworkChangedCallback([] {});
             return show(pm->hasNetworkChangedCallback());
         },
         {P("registNetworkStateReceiver", "()V")},
         "true"},
        {"removeNetworkChangedCallback",
         [&] {
             // Nothing is registered at this point because of the reset before each row, and the
             // host is still told.
             pm->removeNetworkChangedCallback();
             return show(pm->hasNetworkChangedCallback());
         },
         {P("unregistNetworkStateReceiver", "()V")},
         "false"},
        {"sendFeedbackEmail",
         [&] {
             // With no host method to show the mail form, the completion callback is not called.
             pm->sendFeedbackEmail("a", "b", "c", "d", done);
             return show(doneCalled);
         },
         {P("sendFeedbackEmail", kFour, {std::string("a"), std::string("b"), std::string("c"), std::string("d")})},
         "false"},
        {"sendInviteEmail",
         [&] {
             // Five texts become four: the third and the link are merged into the body, and the
             // others pass through unchanged.
             pm->sendInviteEmail("t1", "t2", "t3", "t4", "https://x.example/i", done);
             return show(doneCalled);
         },
         {P("sendInviteEmail", kFour, {std::string("t1"), std::string("t2"), inviteBody, std::string("t4")})},
         "false"},
        {"sendReviewApp",
         [&] {
             // The id comes from the loaded settings. A review and an update open the same store
             // page.
             pm->sendReviewApp();
             return "";
         },
         {P("openIntent", "(Ljava/lang/String;)V", {std::string("market://details?id=com.example.quillix")})},
         ""},
        {"sendAppUpdate",
         [&] {
             pm->sendAppUpdate();
             return "";
         },
         {P("openIntent", "(Ljava/lang/String;)V", {std::string("market://details?id=com.example.quillix")})},
         ""},
        {"runAppStore(id)",
         [&] {
             pm->runAppStore("com.other.app");
             return "";
         },
         {P("openIntent", "(Ljava/lang/String;)V", {std::string("market://details?id=com.other.app")})},
         ""},
        {"runAppStore(empty)",
         [&] {
             // An empty id opens a search by publisher, not the page of the app named in the
             // settings.
             pm->runAppStore("");
             return "";
         },
         {P("openIntent", "(Ljava/lang/String;)V", {std::string("market://search?q=pub:Calderwisp")})},
         ""},
        {"isLowLevelDevice",
         [&] {
             int level = 0;
             const bool low = pm->isLowLevelDevice(level);
             // The level is appended to the result, so "true3" checks both the return value and
             // the output parameter.
             return show(low) + std::to_string(level);
         },
         {P("getDeviceOSVersion", kStr)},
         "true3"},
    };
    for (const Case& c : cases) {
        pm->resetForTesting();
        // Cleared after the reset, so that only calls made by the operation itself are compared.
        host->calls.clear();
        doneCalled = false;
        // Has to run before the recorded calls are compared, since it is what produces them.
        EXPECT_EQ(c.run(), c.fallback) << c.operation;
        EXPECT_EQ(host->calls, c.calls) << c.operation;
    }
}

TEST_F(PlatformTest, HostAnswersPassThrough) {
    struct Case {
        const char* method;
        HostValue answer;
        std::function<std::string()> run;
        std::string want;
    };
    // An empty country or language code is treated like no answer and gives "en". The third row
    // shows landscape as the opposite of the host's portrait answer.
    const Case cases[] = {
        {"getPortraitOnDevice", true, [&] { return show(pm->getPortraitOnDevice()); }, "true"},
        {"getPortraitOnDevice", true, [&] { return show(pm->getLandscapeOnDevice()); }, "false"},
        {"getPortraitOnDevice", false, [&] { return show(pm->getLandscapeOnDevice()); }, "true"},
        {"getDeviceCountryCode", std::string("KR"), [&] { return show(pm->getDeviceCountryCode()); }, "\"KR\""},
        {"getDeviceCountryCode", std::string(), [&] { return show(pm->getDeviceCountryCode()); }, "\"en\""},
        {"getDeviceLanguageCode", std::string("ko"), [&] { return show(pm->getDeviceLanguageCode()); }, "\"ko\""},
        {"getDeviceLanguageCode", std::string(), [&] { return show(pm->getDeviceLanguageCode()); }, "\"en\""},
        {"getMacAddress", std::string("02:00:00:00:00:01"), [&] { return show(pm->getMacAddress()); },
         "\"02:00:00:00:00:01\""},
        {"getAppVersion", std::string("3.1.4"), [&] { return show(pm->getAppVersion()); }, "\"3.1.4\""},
        {"getAppDisplayName", std::string("Quillix"), [&] { return show(pm->getAppDisplayName()); }, "\"Quillix\""},
        {"getAppBundleID", std::string("com.b"), [&] { return show(pm->getAppBundleID()); }, "\"com.b\""},
        {"getDeviceTimeZone", 9.5f, [&] { return show(pm->getDeviceTimeZone()); }, "9.5"},
        {"getDeviceModel", std::string("Pixel"), [&] { return show(pm->getDeviceModel()); }, "\"Pixel\""},
        {"getDeviceOSVersion", std::string("14"), [&] { return show(pm->getDeviceOSVersion()); }, "\"14\""},
        {"isNetworkAvailable", true, [&] { return show(pm->isNetworkAvailable()); }, "true"},
        {"isNetworkReachability3G", true, [&] { return show(pm->isNetworkReachability3G()); }, "true"},
        {"isAppInstalled", true, [&] { return show(pm->isAppInstalled("com.x")); }, "true"},
        {"getHttpUserAgent", std::string("UA/1"), [&] { return show(pm->getHttpUserAgent()); }, "\"UA/1\""},
    };
    for (const Case& c : cases) {
        // Without this, a user agent kept from an earlier row could hide the answer given here.
        pm->resetForTesting();
        // Replaces the whole map, so a row sees no method other than its own.
        host->answers = {{c.method, c.answer}};
        EXPECT_EQ(c.run(), c.want) << c.method << " answered " << c.answer;
    }
    // The display name the host gives goes out with a notification.
    host->answers = {{"getAppDisplayName", std::string("Quillix")}};
    host->calls.clear();
    pm->setLocalNotification(1, "hi", 2, 3);
    // The last call is taken because the lookup of the display name is recorded before it.
    EXPECT_EQ(host->calls.back(),
              P("setLocalNotification", kNote, {1, std::string("Quillix"), std::string("hi"), 2, 3}));
}

TEST_F(PlatformTest, AnswerOfTheWrongTypeIsLoggedAndFallsBack) {
    qx::test::LogCapture log;
    // Each answer has a type other than the one its signature promises. Even the whole number 2 is
    // not converted for the float getter.
    host->answers = {{"getAppVersion", 3}, {"getPortraitOnDevice", std::string("yes")}, {"getDeviceTimeZone", 2}};
    EXPECT_EQ(pm->getAppVersion(), "1.0");
    EXPECT_FALSE(pm->getPortraitOnDevice());
    EXPECT_FALSE(pm->getLandscapeOnDevice());
    EXPECT_EQ(pm->getDeviceTimeZone(), 0.f);
    // Three methods give four lines, because both orientation getters ask for the same one.
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_TRUE(log.contains("getAppVersion()Ljava/lang/String;"));
}

TEST_F(PlatformTest, UserAgentIsAskedUntilTheHostGivesOneThenKept) {
    host->answers = {{"getHttpUserAgent", std::string()}};
    EXPECT_EQ(pm->getHttpUserAgent(), "");
    host->answers = {{"getHttpUserAgent", std::string("UA/2")}};
    EXPECT_EQ(pm->getHttpUserAgent(), "UA/2");
    host->answers = {{"getHttpUserAgent", std::string("UA/3")}};
    EXPECT_EQ(pm->getHttpUserAgent(), "UA/2");
    // Three reads but two calls: the empty answer is not kept and the host is asked again, whereas
    // "UA/2" is kept and the third read never reaches the host.
    EXPECT_EQ(host->calls.size(), 2u);
}

TEST_F(PlatformTest, NetworkOverrideWinsUntilCleared) {
    pm->setNetworkAvailable(true);
    EXPECT_TRUE(pm->isNetworkAvailable());
    // While the override is set, the host is not asked at all.
    EXPECT_TRUE(host->calls.empty());
    pm->clearNetworkAvailable();
    // With the override gone the question goes out again, and a host without the method means no
    // network.
    EXPECT_FALSE(pm->isNetworkAvailable());
    EXPECT_EQ(host->calls, std::vector<RecordedHostCall>{P("isNetworkAvailable", "()Z")});
}

TEST_F(PlatformTest, UnsafeStoreAndAddressInputsAreRefusedBeforeTheHost) {
    qx::test::LogCapture log;
    // An id must have the form of a package name before it is put into a store address. An
    // ampersand, for instance, would start another query parameter, and a leading dot leaves an
    // empty first part.
    pm->runAppStore("com.x&q=pub:Other");
    pm->runAppStore("com.x\"><script>");
    pm->runAppStore(".leading.dot");
    pm->runURL("");
    // An address with a line break is refused as a whole, not cut at the break.
    pm->runURL("https://x.example/\nSet-Cookie: a");
    // The app's own id from the settings goes through the same check; this one fails because of
    // the space.
    ASSERT_TRUE(qx::AppSettings::getInstance()->loadFromString(R"({"app": {"packageId": "bad id"}})", "t"));
    pm->sendAppUpdate();
    EXPECT_TRUE(host->calls.empty());
    // One line for each of the six refused calls.
    EXPECT_EQ(log.lines().size(), 6u);
}

TEST_F(PlatformTest, InviteBodyFollowsTheTemplateWithTheLinkEscaped) {
    LocalizeManager* texts = LocalizeManager::getInstance();
    EXPECT_EQ(
        PlatformManager::makeInviteBody("https://x.example/i?a=1&b='2'", "See you<b>!</b>"),
        texts->getString("Quillix") + "<br>" + texts->getString("Play Calderwisp game") +
            "<br><br>"
            "<a href='https://apps.example/app/id1' target='_blank'>App Store</a>&nbsp;&nbsp;"
            "<a href='https://play.example/details?id=com.example.quillix' target='_blank'>Google Play</a><br><br>"
            "<a href='https://x.example/i?a=1&amp;b=&#39;2&#39;' target='_blank'>" +
            texts->getString("Immediately run the game") +
            "</a><br><br>"
            "See you<b>!</b><br>");
}

TEST_F(PlatformTest, LowLevelDeviceByOsVersionThenFrameWidth) {
    struct Case {
        std::optional<std::string> osVersion; // nullopt: no host method
        float frameWidth;
        bool low;
        int level; // 99: unchanged
    };
    // A version that is missing, unreadable or below 10 gives level 3 whatever the width. From 10
    // on the frame width decides: 400 or less gives level 2, and 401 is not low.
    const Case cases[] = {
        {std::nullopt, 1080, true, 3},       {std::string(""), 1080, true, 3},
        {std::string("9"), 1080, true, 3},   {std::string("9.0.1"), 1080, true, 3},
        {std::string("abc"), 1080, true, 3}, {std::string("10"), 1080, false, 99},
        {std::string("12"), 401, false, 99}, {std::string("12"), 400, true, 2},
        {std::string("13.1"), 320, true, 2},
    };
    for (const Case& c : cases) {
        // The manager is not reset between the cases, so each one also shows that the version is
        // asked anew and not kept.
        host->answers.clear();
        if (c.osVersion) host->answers["getDeviceOSVersion"] = *c.osVersion;
        qx::Engine::getInstance()->getView()->setFrameSize(qx::Size(c.frameWidth, 1920));
        // A value the function does not give in these cases, so an untouched level can be
        // recognized.
        int level = 99;
        EXPECT_EQ(pm->isLowLevelDevice(level), c.low) << c.osVersion.value_or("(none)") << " " << c.frameWidth;
        EXPECT_EQ(level, c.level) << c.osVersion.value_or("(none)") << " " << c.frameWidth;
    }
}

TEST_F(PlatformTest, ViewFitUsesTheEngineViewAndTheStoredOrientation) {
    qx::View* view = qx::Engine::getInstance()->getView();
    // Set before the view is fitted, because the stored flag decides which way round the design
    // size is applied.
    pm->setPortraitOnDevice(false);
    view->setFrameSize(qx::Size(1440, 720));
    pm->initGLViewSizDynamic(qx::Size(640, 960), qx::Size(640, 2048));
    // The long side of the frame is twice the short one, so a width of 640 asks for a height of
    // 640 * 2 = 1280, which lies between the limits 960 and 2048. The manager reports this upright
    // form in landscape too, while the view gets it turned to 1280 by 640.
    EXPECT_EQ(pm->getDesignResolution(), qx::Size(640, 1280));
    EXPECT_EQ(pm->getDesignResolutionCopy(), qx::Size(640, 1280));
    EXPECT_EQ(pm->getFrameSize(), qx::Size(1440, 720));
    EXPECT_EQ(view->getDesignResolution(), qx::Size(1280, 640));
    pm->resetForTesting();
    // A reset brings back the smallest design size and portrait.
    EXPECT_EQ(pm->getDesignResolution(), qx::Size(640, 960));
    EXPECT_TRUE(pm->isPortraitOnDevice());
}

TEST_F(PlatformTest, OrientationResetTurnsFrameAndDesignWithoutTheListener) {
    qx::View* view = qx::Engine::getInstance()->getView();
    view->setFrameSize(qx::Size(720, 1440));
    pm->initGLViewSizDynamic(qx::Size(640, 960), qx::Size(640, 2048));
    int heard = 0;
    pm->setOrientationPortraitEventListener([&](bool) { ++heard; });
    pm->setPortraitOnDeviceAndViewReset(false);
    // The full list holds one call, so fitting the view and setting the listener did not involve
    // the host.
    EXPECT_EQ(host->calls, std::vector<RecordedHostCall>{P("setPortraitOnDevice", "(Z)V", {false})});
    EXPECT_EQ(view->getFrameSize(), qx::Size(1440, 720));
    EXPECT_EQ(view->getDesignResolution(), qx::Size(1280, 640));
    pm->performDeviceOrientation(true); // the stored flag decides, not the argument
    EXPECT_EQ(view->getFrameSize(), qx::Size(1440, 720));
    pm->setPortraitOnDeviceAndViewReset(true);
    EXPECT_EQ(view->getFrameSize(), qx::Size(720, 1440));
    EXPECT_EQ(view->getDesignResolution(), qx::Size(640, 1280));
    // The one count comes from performDeviceOrientation; the two resets changed the view without
    // telling the listener.
    EXPECT_EQ(heard, 1);
}

TEST_F(PlatformTest, NetworkChangeAtOnceOrAtTheNextFrame) {
    int runs = 0;
    pm->setNetworkChangedCallback([&] { ++runs; });
    pm->performChangedNetworkState();
    EXPECT_EQ(runs, 1);
    // Only notes the change. The callback runs when step() brings the next frame, so the count
    // stays at 1 until then.
    pm->onNetworkStatusChanged();
    EXPECT_EQ(runs, 1);
    step();
    EXPECT_EQ(runs, 2);
    // A callback that removes itself while it runs.
    pm->setNetworkChangedCallback([&] {
        ++runs;
        // This drops the function that is being executed, so the manager must keep it alive until
        // the call returns. The second change then finds no callback, and the count stops at 3.
        pm->removeNetworkChangedCallback();
    });
    pm->performChangedNetworkState();
    pm->performChangedNetworkState();
    EXPECT_EQ(runs, 3);
}

TEST_F(PlatformTest, AlertHandlerGetsMessageAndContinuation) {
    // With no handler set, false tells the caller that nothing was shown.
    EXPECT_FALSE(pm->showAlert("x", [] {}));
    std::string shown;
    int continued = 0;
    pm->setAlertHandler([&](const std::string& message, PlatformManager::Callback next) {
        shown = message;
        // The handler decides when the caller goes on; here it does so at once, which is why the
        // count can be checked right after showAlert.
        next();
    });
    EXPECT_TRUE(pm->showAlert("server error", [&] { ++continued; }));
    EXPECT_EQ(shown, "server error");
    EXPECT_EQ(continued, 1);
}

TEST_F(PlatformTest, CaptureWithoutRendererReportsFailureAtTheNextFrame) {
    qx::test::LogCapture log;
    std::optional<std::pair<bool, std::string>> result;
    pm->captureScreen([&](bool ok, const std::string& path) { result = std::make_pair(ok, path); });
    // Even a failure that is known at once is not reported from inside captureScreen, so callers
    // can rely on the callback coming later.
    EXPECT_FALSE(result);
    step();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->first);
    // The target path is passed along with the failure as well.
    EXPECT_EQ(result->second, dir.path() + "/document/capture.png");
    EXPECT_TRUE(log.contains("without a renderer"));
}

TEST_F(PlatformTest, LauncherImageIsTheTabletSplash) {
    qx::Sprite* sprite = pm->getLauncherImage();
    ASSERT_NE(sprite, nullptr);
    // A width above zero shows that the sprite carries an image and is not an empty one.
    EXPECT_GT(sprite->getContentSize().width, 0);
}

// --- delegation to the parts ----------------------------------------------------------------

TEST_F(PlatformTest, StorePagesGoThroughTheScraperAndResetRestoresItsFetch) {
    EXPECT_TRUE(PlatformManager::isValidPackageId("com.other.app"));
    EXPECT_FALSE(PlatformManager::isValidPackageId("com.other.app&hl=xx"));
    // The image address has no scheme, and the result must have https: put in front of it.
    const std::string page = R"(<div data-docid="com.other.app"><img src="//lh.example/o.png"></div>)";
    EXPECT_EQ(PlatformManager::findAppIconUrl(page, "com.other.app"), "https://lh.example/o.png");

    std::vector<std::string> fetched;
    // Answers at once, yet the icon is still unset after getAppIconUrl returns: the result is
    // handed over only at the next frame.
    pm->setPageFetcher([&](const std::string& url, StorePageScraper::PageCallback done) {
        fetched.push_back(url);
        done(true, page);
    });
    std::optional<std::string> icon;
    pm->getAppIconUrl("com.other.app", [&](const std::string& url) { icon = url; });
    EXPECT_FALSE(icon);
    step();
    EXPECT_EQ(icon, "https://lh.example/o.png");
    EXPECT_EQ(fetched, std::vector<std::string>{"https://play.example/details?id=com.other.app"});

    // After the reset the built-in fetch runs: this page address is not https, so it logs and
    // asks nobody.
    pm->resetForTesting();
    ASSERT_TRUE(qx::AppSettings::getInstance()->loadFromString(
        R"({"store": {"androidPackagePageUrl": "http://127.0.0.1:1/details?id="}})", "t"));
    qx::test::LogCapture log;
    // Emptied so that the address found earlier cannot pass for the new result.
    icon.reset();
    pm->getAppIconUrl("com.other.app", [&](const std::string& url) { icon = url; });
    step();
    // A failed lookup still calls back, with an empty string.
    EXPECT_EQ(icon, "");
    // Still one entry, so the reset did drop the fetcher set by this test.
    EXPECT_EQ(fetched.size(), 1u);
    EXPECT_TRUE(log.contains("not https"));
}

TEST_F(PlatformTest, DeviceUidComesFromTheStoreAndResetForgetsIt) {
    // Points the default folders at names that do not exist, so folders on the machine running the
    // test cannot affect the result.
    paths->setDefaultExternalFolders(dir.file("no-mnt-sdcard"), dir.file("no-sdcard"));
    paths->setSDCardPath(dir.file("sd"));
    ASSERT_TRUE(paths->createFolder(dir.file("sd/")));
    pm->setInstalledUidSource([] { return std::string("INSTALLED-UID"); });
    EXPECT_EQ(pm->getDeviceUID(), "INSTALLED-UID");
    // Opening a file for writing does not create its folder, so this relies on the first
    // getDeviceUID call having made it under the SD card path.
    std::ofstream(dir.file("sd/Calderwisp/keychain.key"), std::ios::binary) << "OTHER-APP-UID";
    EXPECT_EQ(pm->getDeviceUID(), "INSTALLED-UID") << "held until reset";
    pm->resetForTesting();
    // Only the manager was reset. The SD card path is still set, so the changed key file is found
    // and read.
    EXPECT_EQ(pm->getDeviceUID(), "OTHER-APP-UID") << "reset forgets the held UID";
}

} // namespace
