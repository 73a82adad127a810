#include "_common/CipherKeys.h"
#include "_common/AESCipher.h"
#include "engine/base/Log.h"
#include "engine/platform/AppSettings.h"
#include "engine/platform/UserDefaults.h"
#include <atomic>
#include <cstdio>
#include <mutex>
#include <stdlib.h> // arc4random_uniform (glibc 2.36+)
#include <sys/time.h>

namespace {

std::mutex g_uidMutex;
std::string g_uid;
std::atomic<bool> g_missingReported{false};

std::string drawUID() {
    timeval now{};
    gettimeofday(&now, nullptr);
    // Not the game's seeded random source: seeded runs must still get distinct installations.
    const unsigned long pick = arc4random_uniform(100000);
    char text[64];
    std::snprintf(text, sizeof text, "%lld.%ld.%05lu", static_cast<long long>(now.tv_sec),
                  static_cast<long>(now.tv_usec), pick);
    return text;
}

} // namespace

std::string CipherKeys::getAppEncKey() {
    std::string key = qx::AppSettings::getInstance()->getString("app.passPhrase");
    if (key.empty() && !g_missingReported.exchange(true))
        QX_LOG_ERROR("cipher", "the build setting app.passPhrase is missing or empty; data is encrypted without it");
    return key;
}

std::string CipherKeys::uidEntryKey() { return AESEncrypt("saved.user.key", getAppEncKey()); }

std::string CipherKeys::getInstalledUID() {
    std::lock_guard lock(g_uidMutex);
    if (!g_uid.empty()) return g_uid;
    const std::string passPhrase = getAppEncKey();
    const std::string entryKey = AESEncrypt("saved.user.key", passPhrase);
    qx::UserDefaults* store = qx::UserDefaults::getInstance();
    const std::string entry = store->getStringForKey(entryKey, "");
    if (!entry.empty()) g_uid = AESDecrypt(entry, passPhrase);
    if (g_uid.empty()) {
        g_uid = drawUID();
        // Kept in memory for this run even when it cannot be stored (UserDefaults says why).
        if (store->setStringForKey(entryKey, AESEncrypt(g_uid, passPhrase))) store->flush();
    }
    return g_uid;
}

std::string CipherKeys::getInstalledEncID() {
    const std::string uid = getInstalledUID();
    return getAppEncKey() + uid;
}

void CipherKeys::resetForTesting() {
    std::lock_guard lock(g_uidMutex);
    g_uid.clear();
    g_missingReported = false;
}
