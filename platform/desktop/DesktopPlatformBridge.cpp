/*
 * Answers the engine's host calls by matching a method's name and signature, then handing over to
 * small static helpers. The locale, address and interface helpers work purely on their arguments,
 * while the process environment, program start and network state come in through three replaceable
 * members. The locale, clock and network are read anew on every call that needs them, so a change
 * shows in the next answer. An address to open must pass the URL check before it reaches the
 * spawner.
 */
#include "platform/desktop/DesktopPlatformBridge.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/View.h"
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#ifndef QUILLIX_VERSION
#error "QUILLIX_VERSION must come from the build (the CMake project version)"
#endif

// POSIX leaves this declaration to the program. The started program gets this real environment,
// even when setEnvironment has replaced the one used for the locale.
extern char** environ;

namespace qx::desktop {

namespace {

constexpr const char* kSub = "desktop";
constexpr std::size_t kMaxUrlLength = 2048;

// The cast matters because the ctype tests are undefined for negative char values. Empty text
// passes, so callers check the length as well.
bool allOf(const std::string& text, int (*test)(int)) {
    for (char c : text)
        if (!test(static_cast<unsigned char>(c))) return false;
    return true;
}

bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

bool usableAddress(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(address);
        const std::uint32_t ip = ntohl(in->sin_addr.s_addr);
        return ip != 0 && (ip >> 16) != 0xa9fe && (ip >> 24) != 127;
    }
    if (address->sa_family == AF_INET6) {
        const in6_addr& ip = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        return !IN6_IS_ADDR_UNSPECIFIED(&ip) && !IN6_IS_ADDR_LOOPBACK(&ip) && !IN6_IS_ADDR_LINKLOCAL(&ip);
    }
    // Other families, such as the link-layer entries Linux lists for an interface, say nothing
    // about being reachable over IP.
    return false;
}

bool probeNetwork() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) {
        QX_LOG_ERROR(kSub, "cannot list the network interfaces (%s)", std::strerror(errno));
        return false;
    }
    // The result is taken before the list is freed, because the check walks the list's own memory.
    const bool usable = DesktopPlatformBridge::hasUsableInterface(list);
    ::freeifaddrs(list);
    return usable;
}

} // namespace

DesktopPlatformBridge::DesktopPlatformBridge()
    : _environment([](const char* name) -> const char* { return std::getenv(name); }),
      _spawner(&DesktopPlatformBridge::spawnProgram), _networkProbe(&probeNetwork) {}

std::optional<HostValue> DesktopPlatformBridge::call(HostRole role, const std::string& method,
                                                     const std::string& signature, const HostArgs& args) {
    if (role != HostRole::PlatformHelper) return std::nullopt;
    // Like a JNI lookup: a method is found by its name and its signature together.
    auto is = [&](const char* name, const char* sig) { return method == name && signature == sig; };
    if (is("getDeviceLanguageCode", "()Ljava/lang/String;")) return languageOfLocale(localeFrom(_environment));
    if (is("getDeviceCountryCode", "()Ljava/lang/String;")) return countryOfLocale(localeFrom(_environment));
    if (is("getDeviceTimeZone", "()F")) return timeZoneHoursAt(static_cast<long>(std::time(nullptr)));
    if (is("getAppVersion", "()Ljava/lang/String;")) return std::string(QUILLIX_VERSION);
    if (is("isNetworkAvailable", "()Z")) return _networkProbe && _networkProbe();
    if (is("getPortraitOnDevice", "()Z")) {
        // Needs the engine's View to exist already, as it is used without a check.
        const Size frame = Engine::getInstance()->getView()->getFrameSize();
        return frame.height >= frame.width;
    }
    // A wrong argument count or type falls through to "not found", which also keeps std::get from
    // throwing.
    if (is("openIntent", "(Ljava/lang/String;)V") && args.size() == 1 && std::holds_alternative<std::string>(args[0])) {
        openUrl(std::get<std::string>(args[0]));
        // Tells the caller that the method exists, unlike nullopt. It is returned even when the
        // address was refused or xdg-open did not start.
        return HostValue{};
    }
    return std::nullopt;
}

void DesktopPlatformBridge::openUrl(const std::string& url) {
    if (!isOpenableUrl(url)) {
        // The address is not logged: it may come from outside and carry anything.
        QX_LOG_ERROR(kSub,
                     "refusing to open an address of %zu characters: not an http, https, market or mailto address",
                     url.size());
        return;
    }
    // The address is one argv element of its own, so characters such as & or ; in it have no
    // special meaning here. An empty spawner counts as a failed start.
    if (!_spawner || !_spawner({"xdg-open", url})) QX_LOG_ERROR(kSub, "could not start xdg-open");
}

std::string DesktopPlatformBridge::localeFrom(const Environment& environment) {
    if (!environment) return "";
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = environment(name);
        if (value && *value) return value;
    }
    return "";
}

std::string DesktopPlatformBridge::languageOfLocale(const std::string& locale) {
    // Without a separator end is npos and substr takes the whole string, so plain "de" works too.
    const std::size_t end = locale.find_first_of("_.@");
    const std::string language = locale.substr(0, end);
    if (language.size() < 2 || language.size() > 3 || !allOf(language, &isalpha)) return "";
    std::string lower;
    for (char c : language)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // "C" and "POSIX" fail the length test above; nothing else names no language.
    return lower;
}

std::string DesktopPlatformBridge::countryOfLocale(const std::string& locale) {
    if (languageOfLocale(locale).empty()) return "";
    const std::size_t underscore = locale.find('_');
    const std::size_t stop = locale.find_first_of(".@");
    // An underscore behind the codeset or modifier mark is no territory: in "de.ISO_8859-1" the
    // stop is at 2 and the underscore at 6, giving "".
    if (underscore == std::string::npos || (stop != std::string::npos && stop < underscore)) return "";
    // For "de_DE.UTF-8" the underscore is at 2 and the stop at 5, so 5 - 2 - 1 = 2 characters are
    // taken.
    const std::string territory =
        locale.substr(underscore + 1, stop == std::string::npos ? std::string::npos : stop - underscore - 1);
    const bool letters = territory.size() == 2 && allOf(territory, &isalpha);
    // Accepts numeric areas such as the 419 in "es_419"; toupper leaves digits unchanged.
    const bool digits = territory.size() == 3 && allOf(territory, &isdigit);
    if (!letters && !digits) return "";
    std::string upper;
    for (char c : territory)
        upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

bool DesktopPlatformBridge::isOpenableUrl(const std::string& url) {
    if (url.empty() || url.size() > kMaxUrlLength) return false;
    for (char c : url) {
        // As a signed char, a byte from 0x80 up would be negative and be mistaken for a control
        // character; unsigned, it is caught by the upper bound.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f) return false;
    }
    for (const char* scheme : {"http://", "https://"})
        if (startsWith(url, scheme)) {
            const std::size_t host = std::strlen(scheme);
            return url.size() > host && url[host] != '/';
        }
    for (const char* scheme : {"market://", "mailto:"})
        if (startsWith(url, scheme)) return url.size() > std::strlen(scheme);
    return false;
}

bool DesktopPlatformBridge::hasUsableInterface(const ifaddrs* list) {
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // getifaddrs may list an interface without an address, and usableAddress reads through the
        // pointer.
        if (!entry->ifa_addr) continue;
        const unsigned flags = entry->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
        if (usableAddress(entry->ifa_addr)) return true;
    }
    return false;
}

float DesktopPlatformBridge::timeZoneHoursAt(long secondsSinceEpoch) {
    const std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local{};
    if (!::localtime_r(&t, &local)) return 0;
    // tm_gmtoff is in seconds east of GMT and includes daylight saving: central Europe gives 3600
    // / 3600 = 1 in winter and 2 in summer.
    return static_cast<float>(local.tm_gmtoff) / 3600.f;
}

bool DesktopPlatformBridge::spawnProgram(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which must stay unchanged until the spawn
    // returns. The null added after them ends the list.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The game's own descriptors (window system, audio, sockets) stay with the game.
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif
    // The started program reads end of file instead of the game's standard input; output and error
    // stay shared with the game.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    // The error number is the return value, not errno. A name without a slash is looked up in
    // PATH.
    const int error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        QX_LOG_ERROR(kSub, "cannot start %s (%s)", argv[0].c_str(), std::strerror(error));
        return false;
    }
    // Without a wait the ended program would stay a zombie while the game runs. The pid is
    // captured by value because this function returns first; a wait interrupted by a signal is
    // repeated.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

} // namespace qx::desktop
