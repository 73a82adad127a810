#include "_common/DeviceIdStore.h"
#include "_common/CipherKeys.h"
#include "_common/PathManager.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include <filesystem>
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
    std::error_code error;
    const std::filesystem::file_type type = std::filesystem::status(path, error).type();
    // Another app's UID that cannot be read now may still be readable later (or by that app):
    // it is never replaced.
    bool unreadable = type != std::filesystem::file_type::not_found && type != std::filesystem::file_type::regular;
    std::string uid;
    if (type == std::filesystem::file_type::regular) {
        std::ifstream in{path};
        // A line longer than the limit is cut, so a huge file costs nothing.
        char line[kDeviceUidMaxLength + 1] = {};
        if (in) in.getline(line, sizeof line);
        unreadable = !in.is_open() || in.bad();
        uid = line;
        if (!uid.empty() && uid.back() == '\r') uid.pop_back();
    }
    // A missing or empty file: this installation's UID becomes the device's.
    if (uid.empty()) {
        uid = _installedUidSource ? _installedUidSource() : CipherKeys::getInstalledUID();
        if (uid.empty()) {
            QX_LOG_ERROR(kSub, "no installed UID to make the device UID from");
            return "";
        }
        if (unreadable)
            QX_LOG_ERROR(kSub, "the device UID file is there but cannot be read; it is left as it is and the "
                               "installed UID stands for this run");
        else if (!qx::FileUtils::getInstance()->writeStringToFile(uid, path))
            QX_LOG_ERROR(kSub, "cannot write the device UID file; the installed UID stands for this run");
    }
    _deviceUID = uid;
    return _deviceUID;
}

void DeviceIdStore::reset() {
    _deviceUID.clear();
    _installedUidSource = nullptr;
}
