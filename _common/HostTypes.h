#pragma once
// The values that cross the bridge to the host app (see HostBridge.h).
#include <string>
#include <variant>
#include <vector>

// The host classes the library calls, by their role. Each role is one class of the host
// (on Android one Java class; the JNI bridge keeps the role-to-class-name table).
enum class HostRole {
    PlatformHelper,    // device facts, intents, store pages, e-mail, notifications, network
    UnityAdsHandler,   // rewarded videos
    ChartboostHandler, // rewarded videos
    TapjoyHandler,     // rewarded videos and the offer wall
    FacebookHandler,   // log-in, permissions, app requests
    SocialHandler,     // sharing through other apps
};

// A stable name for logs and for the JNI bridge's class table ("PlatformHelper", ...).
const char* hostRoleName(HostRole role);

// The JNI types a call may use; the order is that of HostValue's alternatives.
enum class HostType { Void, Bool, Int, Float, String };

// One argument or result. std::monostate is the result of a void method; bool is "Z",
// int "I", float "F" and std::string "Ljava/lang/String;" (UTF-8 on this side).
using HostValue = std::variant<std::monostate, bool, int, float, std::string>;
using HostArgs = std::vector<HostValue>;

inline HostType hostTypeOf(const HostValue& value) { return static_cast<HostType>(value.index()); }
