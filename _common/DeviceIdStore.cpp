#include "_common/DeviceIdStore.h"
#include "_common/CipherKeys.h"
#include "_common/PathManager.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include <fstream>

namespace {

constexpr const char* kSub = "platform";
constexpr const char* kDeviceUidFolder = "Calderwisp/";
constexpr const char* kDeviceUidFile = "keychain.key";
constexpr std::size_t kDeviceUidMaxLength = 1023;

} // namespace

std::string DeviceIdStore::getDeviceUID() {
    if (!_deviceUID.empty()) return _deviceUID;
    const std::string path = PathManager::getInstance()->getSDCardPath(kDeviceUidFolder) + kDeviceUidFile;
    std::string uid;
    if (std::ifstream in{path}) {
        // A line longer than the limit is cut, so a huge file costs nothing.
        char line[kDeviceUidMaxLength + 1] = {};
        in.getline(line, sizeof line);
        uid = line;
        if (!uid.empty() && uid.back() == '\r') uid.pop_back();
    }
    // A missing, unreadable or empty file: this installation's UID becomes the device's.
    if (uid.empty()) {
        uid = _installedUidSource ? _installedUidSource() : CipherKeys::getInstalledUID();
        if (uid.empty()) {
            QX_LOG_ERROR(kSub, "no installed UID to make the device UID from");
            return "";
        }
        if (!qx::FileUtils::getInstance()->writeStringToFile(uid, path))
            QX_LOG_ERROR(kSub, "cannot write the device UID file; the installed UID stands for this run");
    }
    _deviceUID = uid;
    return _deviceUID;
}

void DeviceIdStore::reset() {
    _deviceUID.clear();
    _installedUidSource = nullptr;
}
