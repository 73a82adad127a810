/*
 * Maps a host role to a string literal, so the returned pointer stays valid for the whole run.
 */
#include "_common/HostTypes.h"

const char* hostRoleName(HostRole role) {
    switch (role) {
    case HostRole::PlatformHelper:
        return "PlatformHelper";
    case HostRole::UnityAdsHandler:
        return "UnityAdsHandler";
    case HostRole::ChartboostHandler:
        return "ChartboostHandler";
    case HostRole::TapjoyHandler:
        return "TapjoyHandler";
    case HostRole::FacebookHandler:
        return "FacebookHandler";
    case HostRole::SocialHandler:
        return "SocialHandler";
    }
    // Reached only for a value cast from outside the enumerators.
    return "?";
}
