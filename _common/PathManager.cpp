#include "_common/PathManager.h"
#include "engine/platform/FileUtils.h"
#include <sys/stat.h>

std::string PathManager::getDocumentPath() const { return qx::FileUtils::getInstance()->getWritablePath(); }

bool PathManager::isExist(const std::string& fullPath) const {
    struct stat st{};
    return !fullPath.empty() && ::stat(fullPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
