/*
 * Tests how the desktop answers the calls that the game makes to its host. The static helpers for
 * locales, addresses, time zones, interfaces and program starts are checked directly, mostly with
 * tables of cases. The fixture goes the whole way: it makes a bridge the current HostBridge, calls
 * PlatformManager and looks at what reaches the bridge. There, program starts, environment and
 * network state come from lambdas over fixture fields, so a test changes a field and then makes
 * the call.
 */
#include "_common/PlatformManager.h"
#include "engine/core/Engine.h"
#include "engine/core/View.h"
#include "platform/desktop/DesktopPlatformBridge.h"
#include "tests/support/TestSupport.h"
#include <arpa/inet.h>
#include <cstdlib>
#include <ctime>
#include <ifaddrs.h>
#include <map>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>

using qx::desktop::DesktopPlatformBridge;

namespace {

TEST(DesktopLocale, LanguageAndCountryOfALocale) {
    struct Case {
        const char* locale;
        const char* language;
        const char* country;
    };
    // A language has two or three letters and comes out in lower case, a country in upper case. A
    // country is two letters or three digits, so "419" passes and "DEU" does not. A bad country
    // leaves the language alone, but a bad language also drops the country, as in "e1_US". In
    // "de.UTF-8_DE" the underscore follows the dot and so belongs to the encoding.
    const Case cases[] = {
        {"de_DE.UTF-8", "de", "DE"},
        {"en_US", "en", "US"},
        {"pt_BR.utf8@euro", "pt", "BR"},
        {"ko", "ko", ""},
        {"ast_ES.UTF-8", "ast", "ES"},
        {"es_419.UTF-8", "es", "419"},
        {"fr.UTF-8", "fr", ""},
        {"sr_RS@latin", "sr", "RS"},
        {"EN_gb", "en", "GB"},
        {"C", "", ""},
        {"C.UTF-8", "", ""},
        {"POSIX", "", ""},
        {"", "", ""},
        {"english", "", ""},
        {"e1_US", "", ""},
        {"de_DEU.UTF-8", "de", ""},
        {"de_.UTF-8", "de", ""},
        {"de.UTF-8_DE", "de", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopPlatformBridge::languageOfLocale(c.locale), c.language) << c.locale;
        EXPECT_EQ(DesktopPlatformBridge::countryOfLocale(c.locale), c.country) << c.locale;
    }
}

TEST(DesktopLocale, LcAllThenLcMessagesThenLang) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* locale;
    };
    const Case cases[] = {
        {{{"LC_ALL", "fr_FR"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "ko_KR"}}, "fr_FR"},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "de_DE"}, {"LANG", "ko_KR"}}, "de_DE"},
        {{{"LANG", "ko_KR"}}, "ko_KR"},
        {{{"LANGUAGE", "it"}}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        // Answers like getenv, with null for a name that is not set. The returned pointer refers
        // to the string in the case's map, which outlives the call.
        auto env = [&](const char* name) -> const char* {
            auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        };
        EXPECT_EQ(DesktopPlatformBridge::localeFrom(env), c.locale);
    }
}

TEST(DesktopOpenUrl, OnlyPlainWebStoreAndMailAddresses) {
    // A std::string rather than a char pointer, because one address holds a NUL byte.
    struct Case {
        std::string url;
        bool openable;
    };
    const Case cases[] = {
        {"https://example.com/a?b=c&d=e#f", true},
        {"http://example.com", true},
        {"market://details?id=com.example.quillix", true},
        {"market://search?q=pub:Calderwisp", true},
        {"mailto:someone@example.com?subject=Hi%20there", true},
        {"", false},
        {"https://", false},
        {"https:///etc/passwd", false},
        {"mailto:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com/x", false},
        {"HTTPS://example.com", false},
        {"-https://example.com", false},
        {"--help", false},
        {"/usr/bin/xterm", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--x", false},
        {std::string("https://example.com/\0x", 22), false},
        {"https://ex\xc3\xa4mple.com", false},
        {"https://example.com/" + std::string(2100, 'a'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopPlatformBridge::isOpenableUrl(c.url), c.openable) << c.url;
}

// Puts a bridge with replaced outside contacts under PlatformManager for the length of one test.
class DesktopBridgeTest : public qx::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Records the argument list in place of starting a program. The result is read from
        // spawnSucceeds at call time, so a test can set it after SetUp.
        bridge->setSpawner([this](const std::vector<std::string>& argv) {
            spawned.push_back(argv);
            return spawnSucceeds;
        });
        // Reads the map at each call, so assigning env in the middle of a test changes the next
        // answer.
        bridge->setEnvironment([this](const char* name) -> const char* {
            auto it = env.find(name);
            return it == env.end() ? nullptr : it->second.c_str();
        });
        bridge->setNetworkProbe([this] { return networkUp; });
        // The bridge is fully set up before it becomes current. PlatformManager is a single
        // instance shared between tests, so it is reset after each change of bridge.
        HostBridge::setCurrent(bridge);
        PlatformManager::getInstance()->resetForTesting();
    }
    void TearDown() override {
        // The bridge's lambdas hold this fixture's address, so it is taken out of use before the
        // fixture goes away.
        HostBridge::setCurrent(nullptr);
        PlatformManager::getInstance()->resetForTesting();
        EngineTest::TearDown();
    }
    std::shared_ptr<DesktopPlatformBridge> bridge = std::make_shared<DesktopPlatformBridge>();
    std::vector<std::vector<std::string>> spawned;
    std::map<std::string, std::string> env;
    bool spawnSucceeds = true;
    bool networkUp = false;
    PlatformManager* pm = PlatformManager::getInstance();
};

TEST_F(DesktopBridgeTest, OpensGoodAddressesWithXdgOpenAsOneArgument) {
    // The address holds characters a shell would act on. It must arrive unchanged as one argument,
    // with no shell in between to split or expand it.
    pm->runURL("https://example.com/a?b=c;d=$(id)");
    // Takes no address from the caller: the store page of the app is opened through the same
    // spawner.
    pm->sendAppUpdate();
    const std::vector<std::vector<std::string>> want = {
        {"xdg-open", "https://example.com/a?b=c;d=$(id)"},
        {"xdg-open", "market://details?id=com.example.quillix"},
    };
    EXPECT_EQ(spawned, want);
}

TEST_F(DesktopBridgeTest, RefusesBadSchemesWithoutSpawning) {
    qx::test::LogCapture log;
    // Four refused addresses must give four log lines, one for each, and no program start.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "--help", "sh -c id"})
        pm->runURL(url);
    EXPECT_TRUE(spawned.empty());
    EXPECT_EQ(log.lines().size(), 4u);
    EXPECT_FALSE(log.contains("passwd")) << "the address itself is not logged";
}

TEST_F(DesktopBridgeTest, ASpawnThatFailsIsLogged) {
    spawnSucceeds = false;
    qx::test::LogCapture log;
    pm->runURL("https://example.com");
    // The start was tried once and not repeated after it failed.
    EXPECT_EQ(spawned.size(), 1u);
    EXPECT_TRUE(log.contains("could not start xdg-open"));
}

TEST_F(DesktopBridgeTest, DeviceFactsComeFromTheDesktop) {
    env = {{"LANG", "de_AT.UTF-8"}};
    EXPECT_EQ(pm->getDeviceLanguageCode(), "de");
    EXPECT_EQ(pm->getDeviceCountryCode(), "AT");
    // This locale names no language, so the answer falls back to "en".
    env = {{"LANG", "C.UTF-8"}};
    EXPECT_EQ(pm->getDeviceLanguageCode(), "en") << "no language: the library's fallback";
    EXPECT_EQ(pm->getAppVersion(), QUILLIX_VERSION);
    networkUp = true;
    EXPECT_TRUE(pm->isNetworkAvailable());
    // Flipping the flag between two calls shows that the network state is asked for again and not
    // remembered.
    networkUp = false;
    EXPECT_FALSE(pm->isNetworkAvailable());
    qx::View* view = qx::Engine::getInstance()->getView();
    // Orientation follows from the frame of the view: 640 x 1136 is taller than wide and counts as
    // portrait, 1920 x 1080 as landscape.
    view->setFrameSize(qx::Size(640, 1136));
    EXPECT_TRUE(pm->getPortraitOnDevice());
    view->setFrameSize(qx::Size(1920, 1080));
    EXPECT_FALSE(pm->getPortraitOnDevice());
    EXPECT_TRUE(pm->getLandscapeOnDevice());
}

TEST_F(DesktopBridgeTest, EverythingElseIsNotFound) {
    struct Case {
        HostRole role;
        const char* method;
        const char* signature;
    };
    // A call is answered only when role, method and signature all fit. The two getAppVersion rows
    // each break one of these.
    const Case cases[] = {
        {HostRole::PlatformHelper, "playVibration", "(I)V"},
        {HostRole::PlatformHelper, "getMacAddress", "()Ljava/lang/String;"},
        {HostRole::PlatformHelper, "getDeviceOSVersion", "()Ljava/lang/String;"},
        {HostRole::PlatformHelper, "isAppInstalled", "(Ljava/lang/String;)Z"},
        {HostRole::PlatformHelper, "getAppVersion", "()Z"}, // right name, wrong signature
        {HostRole::PlatformHelper, "openIntent", "(Ljava/lang/String;)Z"},
        {HostRole::FacebookHandler, "getAppVersion", "()Ljava/lang/String;"}, // another class
    };
    for (const Case& c : cases)
        EXPECT_EQ(bridge->call(c.role, c.method, c.signature, {}), std::nullopt) << c.method << c.signature;
    int level = 0;
    // Without an OS version the device counts as low level. Only the return value is checked, not
    // the number written to level.
    EXPECT_TRUE(pm->isLowLevelDevice(level)) << "no OS version on the desktop";
}

TEST(DesktopTimeZone, OffsetFromTheTzRules) {
    const char* old = std::getenv("TZ");
    // Copies the text at once, because setenv may invalidate what getenv returned. Afterwards old
    // only tells whether TZ was set at all.
    const std::string saved = old ? old : "";
    struct Case {
        const char* tz;
        float hours;
    };
    // POSIX TZ strings: no time-zone database needed. The sign is west-positive there.
    const Case cases[] = {{"UTC0", 0}, {"EST5", -5}, {"IST-5:30", 5.5f}, {"NPT-5:45", 5.75f}, {"XYZ3:30", -3.5f}};
    for (const Case& c : cases) {
        ::setenv("TZ", c.tz, 1);
        ::tzset();
        // These zones have no summer time, so the chosen moment does not affect the result. The
        // sign is turned round: "EST5" gives -5 and "IST-5:30" gives 5.5.
        EXPECT_FLOAT_EQ(DesktopPlatformBridge::timeZoneHoursAt(1700000000), c.hours) << c.tz;
    }
    if (old)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

// A list entry for hasUsableInterface.
struct FakeInterface {
    // Fills one entry as getifaddrs would, trying the text as IPv4 first and then as IPv6. Without
    // an address ifa_addr stays null, which real lists can contain too. The entry points into this
    // same object, so a copy would still refer to the original's address.
    FakeInterface(unsigned flags, const char* address) {
        entry.ifa_name = const_cast<char*>("test0");
        entry.ifa_flags = flags;
        if (!address) return;
        if (::inet_pton(AF_INET, address, &v4.sin_addr) == 1) {
            v4.sin_family = AF_INET;
            entry.ifa_addr = reinterpret_cast<sockaddr*>(&v4);
        } else if (::inet_pton(AF_INET6, address, &v6.sin6_addr) == 1) {
            v6.sin6_family = AF_INET6;
            entry.ifa_addr = reinterpret_cast<sockaddr*>(&v6);
        }
    }
    // Zeroed, so ifa_next is null and a single entry is a complete list.
    ifaddrs entry{};
    sockaddr_in v4{};
    sockaddr_in6 v6{};
};

TEST(DesktopNetwork, AnUpNonLoopbackInterfaceWithARoutableAddress) {
    constexpr unsigned kUp = IFF_UP | IFF_RUNNING;
    struct Case {
        unsigned flags;
        const char* address;
        bool usable;
    };
    const Case cases[] = {
        {kUp, "192.168.1.20", true},
        {kUp, "2001:db8::5", true},
        {kUp | IFF_LOOPBACK, "127.0.0.1", false},
        {kUp | IFF_LOOPBACK, "::1", false},
        {kUp, "127.0.0.2", false},
        {IFF_UP, "192.168.1.20", false},      // not running (no carrier)
        {IFF_RUNNING, "192.168.1.20", false}, // down
        {kUp, "169.254.3.4", false},          // link-local
        {kUp, "fe80::1", false},
        {kUp, "0.0.0.0", false},
        {kUp, "::", false},
        {kUp, nullptr, false}, // no address
    };
    for (const Case& c : cases) {
        FakeInterface one(c.flags, c.address);
        EXPECT_EQ(DesktopPlatformBridge::hasUsableInterface(&one.entry), c.usable) << (c.address ? c.address : "none");
    }
    // Any usable entry of the list will do.
    FakeInterface loop(kUp | IFF_LOOPBACK, "127.0.0.1"), lan(kUp, "10.0.0.7");
    // Puts the unusable loopback entry first, so the search has to go on past it to find the
    // second one.
    loop.entry.ifa_next = &lan.entry;
    EXPECT_TRUE(DesktopPlatformBridge::hasUsableInterface(&loop.entry));
    // A null list is an empty one and has no usable interface.
    EXPECT_FALSE(DesktopPlatformBridge::hasUsableInterface(nullptr));
}

TEST(DesktopSpawn, StartsAProgramFromThePathAndReportsAMissingOne) {
    EXPECT_TRUE(DesktopPlatformBridge::spawnProgram({"true"}));
    qx::test::LogCapture log;
    // The failure has to come back to the caller, not just show up in a child process that ends
    // early. An empty argument list is refused in the same way.
    EXPECT_FALSE(DesktopPlatformBridge::spawnProgram({"quillix-no-such-program-xyz"}));
    EXPECT_TRUE(log.contains("cannot start quillix-no-such-program-xyz"));
    EXPECT_FALSE(DesktopPlatformBridge::spawnProgram({}));
}

} // namespace
