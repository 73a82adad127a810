#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/SafeFileWriter.h"
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace qx {

namespace {

bool isDirectory(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

bool isRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool pathExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

std::string withTrailingSlash(std::string s) {
    if (!s.empty() && s.back() != '/') s.push_back('/');
    return s;
}

// The relative name with "." and "a/.." folded away; empty when it climbs above its start
// (or is empty), which would let a name reach files outside the resource folders.
std::string containedRelativeName(const std::string& name) {
    fs::path normal = fs::path(name).lexically_normal();
    if (normal.empty() || normal == ".") return {};
    auto first = normal.begin();
    if (first != normal.end() && *first == "..") return {};
    return normal.string();
}

std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

} // namespace

FileUtils* FileUtils::getInstance() {
    // Never destroyed: other singletons may still read files during static destruction.
    static FileUtils* instance = new FileUtils();
    return instance;
}

FileUtils::FileUtils() : _searchPaths{""} {
    _resourceRoot = resourceRootFor(std::getenv("QUILLIX_RESOURCES"), executableDirectory());
}

std::string FileUtils::executableDirectory() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

std::string FileUtils::resourceRootFor(const char* environmentValue, const std::string& executableDir) {
    if (environmentValue && *environmentValue) return environmentValue;
    if (executableDir.empty()) return "resources";
    fs::path installed = (fs::path(executableDir) / ".." / "share" / "quillix").lexically_normal();
    if (isDirectory(installed)) return installed.string();
    return (fs::path(executableDir) / "resources").string();
}

void FileUtils::setResourceRoot(const std::string& folder) {
    std::unique_lock lock(_mutex);
    _resourceRoot = folder;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::unique_lock lock(_mutex);
    _searchPaths = paths;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::unique_lock lock(_mutex);
    if (front)
        _searchPaths.insert(_searchPaths.begin(), path);
    else
        _searchPaths.push_back(path);
}

std::string FileUtils::findLocked(const std::string& name) const {
    if (name.empty()) return {};
    if (name.front() == '/') return pathExists(name) ? name : std::string();
    std::string relative = containedRelativeName(name);
    if (relative.empty()) {
        QX_LOG_ERROR("files", "refusing resource name '%s': it leaves the resource folders", name.c_str());
        return {};
    }
    const fs::path root(_resourceRoot);
    bool rootListed = false;
    for (const std::string& entry : _searchPaths) {
        fs::path folder = entry.empty() ? root : (fs::path(entry).is_absolute() ? fs::path(entry) : root / entry);
        if (folder.lexically_normal() == root.lexically_normal()) rootListed = true;
        fs::path candidate = folder / relative;
        if (pathExists(candidate)) return candidate.string();
    }
    if (!rootListed) {
        fs::path candidate = root / relative;
        if (pathExists(candidate)) return candidate.string();
    }
    return {};
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    std::shared_lock lock(_mutex);
    return findLocked(name);
}

bool FileUtils::isFileExist(const std::string& nameOrPath) const {
    std::string path = fullPathForFilename(nameOrPath);
    return !path.empty() && isRegularFile(path);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    if (path.empty()) return false;
    if (path.front() == '/') return isDirectory(path);
    std::string full = fullPathForFilename(path);
    return !full.empty() && isDirectory(full);
}

namespace {

// Reads a whole regular file into any byte container; false with a message on failure.
template <class Container>
bool readWholeFile(const std::string& path, const std::string& shownName, Container& out) {
    FILE* f = std::fopen(path.c_str(), "rbe");
    if (!f) {
        QX_LOG_ERROR("files", "cannot open '%s': %s", shownName.c_str(), std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        QX_LOG_ERROR("files", "'%s' is not a regular file", shownName.c_str());
        std::fclose(f);
        return false;
    }
    out.clear();
    // The size is a hint only: the file may change while it is read.
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[64 * 1024];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        QX_LOG_ERROR("files", "cannot read '%s'", shownName.c_str());
        out.clear();
        return false;
    }
    return true;
}

} // namespace

std::string FileUtils::getStringFromFile(const std::string& nameOrPath) const {
    std::string path = fullPathForFilename(nameOrPath);
    std::string text;
    if (path.empty()) {
        QX_LOG_ERROR("files", "cannot find '%s'", nameOrPath.c_str());
        return text;
    }
    readWholeFile(path, nameOrPath, text);
    return text;
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& nameOrPath) const {
    std::string path = fullPathForFilename(nameOrPath);
    std::vector<unsigned char> data;
    if (path.empty()) {
        QX_LOG_ERROR("files", "cannot find '%s'", nameOrPath.c_str());
        return data;
    }
    readWholeFile(path, nameOrPath, data);
    return data;
}

bool FileUtils::writeDataToFile(const void* data, std::size_t size, const std::string& path) const {
    const SafeFileWriter::Result result = SafeFileWriter::write(path, data, size);
    if (!result) QX_LOG_ERROR("files", "%s", result.message.c_str());
    return result.ok;
}

std::string FileUtils::getWritablePath() const {
    std::string folder;
    {
        std::shared_lock lock(_mutex);
        folder = _writablePath;
    }
    if (folder.empty()) {
        // XDG asks to ignore a relative XDG_DATA_HOME.
        const char* xdg = std::getenv("XDG_DATA_HOME");
        if (xdg && xdg[0] == '/') {
            folder = withTrailingSlash(xdg) + "quillix/";
        } else {
            std::string home = homeDirectory();
            if (home.empty()) {
                QX_LOG_ERROR("files", "no home folder; writing to the current folder");
                return "./";
            }
            folder = withTrailingSlash(home) + ".local/share/quillix/";
        }
    }
    folder = withTrailingSlash(folder);
    if (!isDirectory(folder) && !createDirectory(folder))
        QX_LOG_ERROR("files", "cannot create the writable folder '%s'", folder.c_str());
    return folder;
}

void FileUtils::setWritablePath(const std::string& folder) {
    std::unique_lock lock(_mutex);
    _writablePath = folder.empty() ? std::string() : withTrailingSlash(folder);
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    return isDirectory(path);
}

} // namespace qx
