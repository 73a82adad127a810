/*
 * Builds the paths of the app's writable folders, creates folders on demand and deletes whole
 * folder trees. Most getters choose a root, from the engine's writable path or from the host, and
 * hand it to folderPlus, which creates it and appends the caller's sub path. Host paths pass
 * through withSlash when they are stored, so a root and a sub path can be joined by plain
 * concatenation later. createFolder explains a failure through errno, which
 * reportUnwritableFolders puts into its report.
 */
#include "_common/PathManager.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SaveGuard.h"
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// lstat looks at a link itself, so a symbolic link whose target is gone still counts as existing
// when the path has no trailing "/".
bool pathExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

} // namespace

bool PathManager::isExist(const std::string& path) const {
    if (path.empty()) return false;
    qx::FileUtils* files = qx::FileUtils::getInstance();
    return files->isFileExist(path) || files->isDirectoryExist(path);
}

std::string PathManager::withSlash(const std::string& path) {
    if (path.empty()) return path;
    std::string full = path;
    // Resolved once: the file utilities take a relative path for a resource name.
    if (full.front() != '/') {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(full, ec);
        // On an error the path stays relative. lexically_normal folds ".." by text alone, without
        // looking at the disk: "/data/app/../files" becomes "/data/files".
        if (!ec) full = absolute.lexically_normal().string();
    }
    return full.back() == '/' ? full : full + "/";
}

std::string PathManager::folderPlus(const std::string& folder, const std::string& sub) const {
    createFolder(folder);
    // No separator is inserted, so folder must already end in "/".
    const std::string full = folder + sub;
    // "config/" is created here, while a file name such as "capture.png" is only appended.
    if (!sub.empty() && sub.back() == '/') createFolder(full);
    return full;
}

std::string PathManager::getDocumentPath(const std::string& sub) const {
    return folderPlus(qx::FileUtils::getInstance()->getWritablePath() + "document/", sub);
}

std::string PathManager::getCachePath(const std::string& sub) const {
    return folderPlus(qx::FileUtils::getInstance()->getWritablePath() + "cache/", sub);
}

std::string PathManager::getConfigPath() const { return getDocumentPath("config/"); }

std::string PathManager::getSDCardRoot() const {
    // A host path that does not exist on disk goes on to the alternative folder; _defaultExternal
    // is tried only while no host path is set.
    const std::string root = _externalPath.empty() ? _defaultExternal : _externalPath;
    if (isFolder(root)) return root;
    if (isFolder(_defaultExternalAlternative)) return _defaultExternalAlternative;
    if (!_internalPath.empty()) return _internalPath;
    return qx::FileUtils::getInstance()->getWritablePath();
}

std::string PathManager::getSDCardPath(const std::string& sub) const { return folderPlus(getSDCardRoot(), sub); }

bool PathManager::createFolder(const std::string& path) const {
    if (path.empty()) {
        errno = EINVAL;
        return false;
    }
    if (pathExists(path)) {
        if (isFolder(path)) return true;
        errno = ENOTDIR;
        return false;
    }
    // Dropping the last character keeps a trailing "/" from hiding the parent: "/a/b/" gives
    // "/a/b", the slash is found at 2, and the recursion gets "/a/".
    const std::string rest = path.substr(0, path.size() - 1);
    const std::size_t slash = rest.rfind('/');
    if (slash == 0) {
        errno = EACCES;
        return false; // the parent would be the file-system root
    }
    // Without any "/" the parent is the current directory, which exists.
    if (slash != std::string::npos && !createFolder(path.substr(0, slash + 1))) return false;
    // The parent exists by now, since mkdir makes one level only.
    if (::mkdir(path.c_str(), 0777) == 0) return true;
    // Made meanwhile by someone else: still a success.
    return errno == EEXIST && isFolder(path);
}

bool PathManager::reportUnwritableFolders() const {
    const std::string writable = qx::FileUtils::getInstance()->getWritablePath();
    // Parents come before their children, so the report names the outermost folder that fails.
    for (const std::string& folder : {writable, writable + "document/", writable + "document/config/"}) {
        std::string problem;
        if (!createFolder(folder))
            problem = "cannot create the folder '" + folder + "': " + std::strerror(errno);
        else if (::access(folder.c_str(), W_OK | X_OK) != 0)
            problem = "cannot save in '" + folder + "': " + std::strerror(errno);
        if (!problem.empty()) {
            qx::SaveGuard::reportFailure("folder:" + folder, "files", problem + "; what this run plays is not kept");
            return false;
        }
    }
    return true;
}

int PathManager::removeFolder(const std::string& path) const {
    // find_first_not_of also gives npos for an empty text, so this one test covers "", "/" and
    // "//".
    if (path.find_first_not_of('/') == std::string::npos) {
        QX_LOG_ERROR("paths", "refusing to remove the folder '%s'", path.c_str());
        return -1;
    }
    struct stat top {};
    if (::lstat(path.c_str(), &top) == 0 && S_ISLNK(top.st_mode)) {
        // Following it would empty a folder somewhere else.
        QX_LOG_ERROR("paths", "refusing to remove through the symbolic link '%s'", path.c_str());
        return -1;
    }
    DIR* dir = ::opendir(path.c_str());
    if (!dir) return -1;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string child = path + "/" + name;
        struct stat st {};
        int result = ::lstat(child.c_str(), &st);
        // lstat does not follow links, so a link to a folder goes to unlink and not into the
        // recursion.
        if (result == 0) result = S_ISDIR(st.st_mode) ? removeFolder(child) : ::unlink(child.c_str());
        // Entries deleted before the failure stay deleted.
        if (result != 0) {
            ::closedir(dir);
            return result;
        }
    }
    ::closedir(dir);
    // rmdir takes only an empty folder, so the children had to go first.
    return ::rmdir(path.c_str());
}

void PathManager::setDefaultExternalFolders(const std::string& first, const std::string& second) {
    _defaultExternal = withSlash(first);
    _defaultExternalAlternative = withSlash(second);
}

void PathManager::resetForTesting() {
    _internalPath.clear();
    _externalPath.clear();
    // These two must stay equal to the initialisers in the class.
    _defaultExternal = "/mnt/sdcard/";
    _defaultExternalAlternative = "/sdcard/";
}
