#include "_common/CipherKeys.h"
#include "_common/AESCipher.h"
#include "_common/PathManager.h"
#include "engine/platform/AppSettings.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SaveGuard.h"
#include "engine/platform/UserDefaults.h"
#include <atomic>
#include <cstdio>
#include <mutex>
#include <stdlib.h> // arc4random_uniform (glibc 2.36+)
#include <sys/time.h>
#include <vector>

namespace {

std::mutex g_uidMutex;
std::string g_uid;
bool g_uidForThisRunOnly = false;
std::atomic<bool> g_missingReported{false};

// Built on first use: owners register during static initialisation.
std::vector<std::string>& deviceKeyedFiles() {
    static std::vector<std::string> names;
    return names;
}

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

// A file that only this installation's device key reads: its presence means an installed UID
// was drawn before.
std::string earlierInstallationFile() {
    const std::string folder = PathManager::getInstance()->getConfigPath();
    for (const std::string& name : deviceKeyedFiles())
        if (qx::FileUtils::inspect(folder + name).kind != qx::FileUtils::Kind::Absent) return folder + name;
    return "";
}

} // namespace

std::string CipherKeys::getAppEncKey() {
    qx::AppSettings* settings = qx::AppSettings::getInstance();
    std::string key = settings->getString("app.passPhrase");
    if (key.empty() && !g_missingReported.exchange(true)) {
        // Every saved file is keyed on it: what is saved without it no other start reads.
        std::string why = settings->problem();
        qx::SaveGuard::stopSaving(settings->source().empty() ? std::string(qx::AppSettings::kResourceName)
                                                             : settings->source(),
                                  why.empty() ? "gives no build setting app.passPhrase, the key of every saved file"
                                              : why + ", so there is no build setting app.passPhrase, the key of every "
                                                      "saved file");
    }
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
    if (!entry.empty()) {
        g_uid = AESDecrypt(entry, passPhrase);
        if (g_uid.empty())
            qx::SaveGuard::stopSaving(qx::UserDefaults::storePath(), "holds an installation key that does not decrypt");
    } else if (!store->isUnreadable() && qx::SaveGuard::isSavingAllowed()) {
        // An unreadable store has stopped saving itself. A readable one without the entry is a
        // first start, unless files keyed on an earlier UID exist: a new UID would make them
        // unreadable for good.
        if (const std::string earlier = earlierInstallationFile(); !earlier.empty())
            qx::SaveGuard::stopSaving(qx::UserDefaults::storePath(),
                                      "holds no installation key, yet '" + earlier +
                                          "' was written with one (the key was lost, or the file was replaced)");
    }
    if (g_uid.empty()) {
        g_uid = drawUID();
        g_uidForThisRunOnly = !qx::SaveGuard::isSavingAllowed();
        // Kept in memory for this run; stored only when nothing says an earlier one exists
        // (UserDefaults says why when it cannot store it).
        if (qx::SaveGuard::isSavingAllowed() && store->setStringForKey(entryKey, AESEncrypt(g_uid, passPhrase)))
            store->flush();
    }
    return g_uid;
}

bool CipherKeys::addDeviceKeyedFile(const char* fileName) {
    std::lock_guard lock(g_uidMutex);
    deviceKeyedFiles().emplace_back(fileName);
    return true;
}

std::string CipherKeys::getInstalledEncID() {
    const std::string uid = getInstalledUID();
    return getAppEncKey() + uid;
}

bool CipherKeys::isInstalledUIDForThisRunOnly() {
    getInstalledUID();
    std::lock_guard lock(g_uidMutex);
    return g_uidForThisRunOnly;
}

void CipherKeys::resetForTesting() {
    std::lock_guard lock(g_uidMutex);
    g_uid.clear();
    g_uidForThisRunOnly = false;
    g_missingReported = false;
}
