#include "_common/DeviceIdStore.h"
#include "_common/CipherKeys.h"
#include "_common/PathManager.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kSub = "platform";
constexpr const char* kDeviceUidFolder = "Calderwisp/";
constexpr const char* kDeviceUidFile = "keychain.key";
constexpr std::size_t kDeviceUidMaxLength = 1023;

} // namespace

std::string DeviceIdStore::getDeviceUID() {
    if (!_deviceUID.empty()) return _deviceUID;
    const std::string path = PathManager::getInstance()->getSDCardPath(kDeviceUidFolder) + kDeviceUidFile;
    std::string uid, problem;
    // Non-blocking, so that a FIFO there cannot stall the start; only the first line counts,
    // so a huge file costs nothing.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // ENOTDIR: something else stands where the folder should be, so there is no file.
        if (errno != ENOENT && errno != ENOTDIR) problem = std::string("cannot be read (") + std::strerror(errno) + ")";
    } else {
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            problem = "is not a regular file";
        } else {
            char line[kDeviceUidMaxLength + 1] = {};
            const ssize_t n = ::pread(fd, line, kDeviceUidMaxLength, 0);
            if (n < 0)
                problem = std::string("cannot be read (") + std::strerror(errno) + ")";
            else
                uid.assign(line, static_cast<std::size_t>(n));
            uid = uid.substr(0, uid.find('\n'));
            if (!uid.empty() && uid.back() == '\r') uid.pop_back();
            // The writer never leaves an empty file: something else emptied it.
            if (problem.empty() && uid.empty()) problem = "is empty";
        }
        ::close(fd);
    }
    if (uid.empty()) {
        uid = _installedUidSource ? _installedUidSource() : CipherKeys::getInstalledUID();
        if (uid.empty()) {
            QX_LOG_ERROR(kSub, "no installed UID to make the device UID from");
            return "";
        }
        // Only a missing file is made: one that is there belongs to whichever app wrote it, and
        // may be readable later (or by that app).
        if (!problem.empty())
            QX_LOG_ERROR(kSub,
                         "the device UID file '%s' %s; it is left as it is and the installed UID stands for this run",
                         path.c_str(), problem.c_str());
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
