#pragma once
// The desktop's answers to the library's calls into the host (HostBridge). It answers the
// platform helper calls a desktop can answer for real and leaves every other method "not
// found", so the library uses its fallbacks there:
//
//   "getDeviceLanguageCode" "()Ljava/lang/String;"  language of the locale ("de" for de_DE.UTF-8)
//   "getDeviceCountryCode"  "()Ljava/lang/String;"  territory of the locale ("DE")
//   "getDeviceTimeZone"     "()F"                   local offset from GMT in hours (5.5 for +05:30)
//   "getAppVersion"         "()Ljava/lang/String;"  the build's version (the CMake project version)
//   "isNetworkAvailable"    "()Z"                   an interface other than loopback is up and
//                                                   running with a routable address
//   "getPortraitOnDevice"   "()Z"                   the engine view's frame is at least as high as wide
//   "openIntent"            "(Ljava/lang/String;)V" xdg-open with the address (see isOpenableUrl)
//
// The locale is the first of LC_ALL, LC_MESSAGES and LANG that is set and not empty (the
// POSIX order for messages); "C", "POSIX" and malformed values give "", which the library
// turns into "en". xdg-open is started with posix_spawnp and an argv array, never through a
// shell, with no descriptors but 0 to 2; the program is reaped by a detached thread, so a
// browser that stays in the foreground does not block the game.
//
// Main thread, like every bridge call. The environment, the spawner and the network probe
// can be replaced (tests).
#include "_common/HostBridge.h"
#include <functional>
#include <string>
#include <vector>

struct ifaddrs;

namespace qx::desktop {

class DesktopPlatformBridge : public HostBridge {
public:
    // The value of an environment variable, null when unset.
    using Environment = std::function<const char*(const char* name)>;
    // Starts argv[0] with those arguments; true when it was started.
    using Spawner = std::function<bool(const std::vector<std::string>& argv)>;
    using NetworkProbe = std::function<bool()>;

    // The process's environment, spawnProgram and hasUsableInterface over getifaddrs.
    DesktopPlatformBridge();

    void setEnvironment(Environment environment) { _environment = std::move(environment); }
    void setSpawner(Spawner spawner) { _spawner = std::move(spawner); }
    void setNetworkProbe(NetworkProbe probe) { _networkProbe = std::move(probe); }

    std::optional<HostValue> call(HostRole role, const std::string& method, const std::string& signature,
                                  const HostArgs& args) override;

    // The locale that decides the language (see the top); "" when none is set.
    static std::string localeFrom(const Environment& environment);
    // "ll" or "lll" (lower case) of "ll[_TT][.codeset][@modifier]"; "" otherwise.
    static std::string languageOfLocale(const std::string& locale);
    // The territory ("TT", two letters or three digits, upper case); "" when absent.
    static std::string countryOfLocale(const std::string& locale);
    // Addresses xdg-open may be given: "http://" or "https://" with a host, "market://" or
    // "mailto:" with something after it; scheme in lower case; printable ASCII without
    // spaces; at most 2048 characters. Anything else is refused (and logged by call).
    static bool isOpenableUrl(const std::string& url);
    // True when an entry of the list is up and running, not loopback, and holds an IPv4
    // address other than 0.0.0.0 and 169.254/16, or an IPv6 address other than ::, ::1 and
    // fe80::/10.
    static bool hasUsableInterface(const ifaddrs* list);
    // Local offset from GMT in hours at the given time.
    static float timeZoneHoursAt(long secondsSinceEpoch);
    // posix_spawnp of argv (see the top); false with a message when it cannot start.
    static bool spawnProgram(const std::vector<std::string>& argv);

private:
    void openUrl(const std::string& url);

    Environment _environment;
    Spawner _spawner;
    NetworkProbe _networkProbe;
};

} // namespace qx::desktop
