/*
 * Turns resource names into paths, reads whole files under a size cap, replaces or removes files,
 * and works out the writable folder. Reads by name resolve a path through fullPathForFilename and
 * findLocked, then hand it to readFile, which needs no lock because it works on an open
 * descriptor. Writes and removals ask SaveGuard first and compare the path with writableFolder.
 * The setters change the root, the search list and the writable folder under the exclusive lock,
 * while lookups share it. The lock is not recursive, so code that holds it must not call a method
 * that takes it.
 */
#include "engine/platform/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/platform/SafeFileWriter.h"
#include "engine/platform/SaveGuard.h"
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

// These three helpers use the error_code overloads, so a path that cannot be examined gives false
// instead of an exception. They follow symbolic links.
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

// An empty string stays empty; adding a slash would turn "nothing" into the file system's root.
std::string withTrailingSlash(std::string s) {
    if (!s.empty() && s.back() != '/') s.push_back('/');
    return s;
}

// The relative name with "." and "a/.." folded away; empty when it climbs above its start
// (or is empty), which would let a name reach files outside the resource folders.
std::string containedRelativeName(const std::string& name) {
    // The folding is done on the text alone, without looking at the disk: "a/../b.png" becomes
    // "b.png", and "a/../../b.png" becomes "../b.png", which the test for a leading ".." refuses.
    // After folding, a ".." that climbs out can stand only at the front, so one look at the first
    // part is enough.
    fs::path normal = fs::path(name).lexically_normal();
    if (normal.empty() || normal == ".") return {};
    auto first = normal.begin();
    if (first != normal.end() && *first == "..") return {};
    return normal.string();
}

// An empty HOME counts as unset, and the user database is asked next. The result is empty when
// neither knows a folder, which writableFolder handles.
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

// The environment and the program's folder are looked at once, here; a later change of the
// variable has no effect on the root.
FileUtils::FileUtils() : _searchPaths{""} {
    _resourceRoot = resourceRootFor(std::getenv("QUILLIX_RESOURCES"), executableDirectory());
}

std::string FileUtils::executableDirectory() {
    std::error_code ec;
    // The link is read, not followed, so this needs no access to the program file itself.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return exe.parent_path().string();
}

std::string FileUtils::resourceRootFor(const char* environmentValue, const std::string& executableDir) {
    // The environment's value wins without a check that the folder exists. For a program in
    // /opt/app/bin the next choice is /opt/app/share/quillix, taken only if it is a folder, and
    // the last is /opt/app/bin/resources.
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

// The caller holds _mutex, shared or exclusive. Any kind of existing entry matches, folders
// included, so callers that need a file test the result themselves. The first match in list order
// wins, and a relative resource root gives relative results.
std::string FileUtils::findLocked(const std::string& name) const {
    if (name.empty()) return {};
    // Absolute names skip the search list and the test for "..".
    if (name.front() == '/') return pathExists(name) ? name : std::string();
    std::string relative = containedRelativeName(name);
    if (relative.empty()) {
        QX_LOG_ERROR("files", "refusing resource name '%s': it leaves the resource folders", name.c_str());
        return {};
    }
    const fs::path root(_resourceRoot);
    // Remembers whether the loop has already tried the root, so that the fallback below does not
    // look there twice. The comparison is textual; a spelling it fails to match costs one more
    // lookup and changes no result.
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

// Takes the lock that findLocked relies on. The returned string is a copy, so it stays valid when
// the search list changes afterwards.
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
    // An absolute path goes straight to the disk; a relative one is treated as a resource name,
    // not as relative to the current folder.
    if (path.front() == '/') return isDirectory(path);
    std::string full = fullPathForFilename(path);
    return !full.empty() && isDirectory(full);
}

FileUtils::Info FileUtils::inspect(const std::string& path, bool followLinks) {
    Info info;
    struct stat st {};
    // lstat describes a final link itself, stat what it points to. SymbolicLink can therefore be
    // reported only when followLinks is false.
    if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0) {
        // ENOTDIR means that a parent in the path is not a folder, so nothing can exist below it.
        // Info starts out as Absent, and other errors become Unknown because they do not prove
        // absence.
        if (errno == ENOENT || errno == ENOTDIR) return info;
        info.kind = Kind::Unknown;
        info.errorNumber = errno;
        return info;
    }
    if (S_ISREG(st.st_mode)) {
        info.kind = Kind::Regular;
        info.size = static_cast<std::uint64_t>(st.st_size);
    } else if (S_ISDIR(st.st_mode)) {
        info.kind = Kind::Directory;
    } else if (S_ISLNK(st.st_mode)) {
        info.kind = Kind::SymbolicLink;
    } else if (S_ISFIFO(st.st_mode)) {
        info.kind = Kind::Fifo;
    } else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) {
        info.kind = Kind::Device;
    } else if (S_ISSOCK(st.st_mode)) {
        info.kind = Kind::Socket;
    } else {
        info.kind = Kind::Unknown;
    }
    return info;
}

// The texts are parts of sentences: notRegular and the message in removeFile put them after "is".
// Unknown leaves the switch and gets the general wording at the end.
const char* FileUtils::kindName(Kind kind) {
    switch (kind) {
    case Kind::Absent:
        return "nothing";
    case Kind::Regular:
        return "a regular file";
    case Kind::Directory:
        return "a folder";
    case Kind::SymbolicLink:
        return "a symbolic link";
    case Kind::Fifo:
        return "a FIFO";
    case Kind::Device:
        return "a device";
    case Kind::Socket:
        return "a socket";
    case Kind::Unknown:
        break;
    }
    return "not a regular file";
}

namespace {

std::string notRegular(const char* kind) { return std::string("is ") + kind + ", not a regular file"; }

// With atLeast the exact size is not known, only that reading went past the cap. A cap of 100
// gives "is 150 bytes, more than the 100 ..." from a known size, and "is more than 100 bytes, ..."
// from a file that grew.
std::string tooLarge(std::uint64_t size, std::size_t maxBytes, bool atLeast) {
    return std::string("is ") + (atLeast ? "more than " : "") + std::to_string(size) + " bytes, more than the " +
           std::to_string(maxBytes) + " a file of its kind can need";
}

} // namespace

// Opens first and checks afterwards through the descriptor, so the file that is examined is the
// one that is read, even if the path is replaced in between. Each way out after a successful open
// closes the descriptor, and a failure leaves data empty.
FileUtils::ReadResult FileUtils::readFile(const std::string& path, std::size_t maxBytes, bool followLinks) const {
    using Status = ReadResult::Status;
    ReadResult r;
    // O_NONBLOCK: opening a FIFO must not wait for a writer; fstat then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        // errno is copied at once, because the calls that follow may change it.
        const int e = errno;
        if (e == ENOENT) {
            // A dangling link is not absence: something is there that is not the file.
            if (inspect(path).kind == Kind::SymbolicLink) {
                r.status = Status::NotRegular;
                r.problem = "is a symbolic link to nothing";
            } else {
                // The status is already Absent from its default, so only the text is filled in.
                r.problem = "does not exist";
            }
            return r;
        }
        // With O_NOFOLLOW, opening a path whose last part is a link fails with ELOOP. When links
        // are followed, the same error means too many links in a chain, and it is reported as
        // unreadable below.
        if (e == ELOOP && !followLinks) {
            r.status = Status::NotRegular;
            r.problem = notRegular("a symbolic link");
            return r;
        }
        r.status = Status::Unreadable;
        r.problem = std::string("cannot be read (") + std::strerror(e) + ")";
        return r;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int e = errno;
        ::close(fd);
        r.status = Status::Unreadable;
        r.problem = std::string("cannot be read (") + std::strerror(e) + ")";
        return r;
    }
    // Opening a folder for reading succeeds, so it is this test that turns folders away.
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        r.status = Status::NotRegular;
        const Kind kind = S_ISDIR(st.st_mode)                          ? Kind::Directory
                          : S_ISFIFO(st.st_mode)                       ? Kind::Fifo
                          : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? Kind::Device
                          : S_ISSOCK(st.st_mode)                       ? Kind::Socket
                                                                       : Kind::Unknown;
        r.problem = kind == Kind::Unknown ? std::string("is not a regular file") : notRegular(kindName(kind));
        return r;
    }
    // Refuses by the reported size before any memory is reserved. A file of exactly maxBytes is
    // accepted.
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        ::close(fd);
        r.status = Status::TooLarge;
        r.problem = tooLarge(static_cast<std::uint64_t>(st.st_size), maxBytes, false);
        return r;
    }
    // The size is a hint only: the file may grow while it is read, and the cap still holds.
    r.data.reserve(static_cast<std::size_t>(st.st_size));
    unsigned char buffer[64 * 1024];
    for (;;) {
        // The loop runs until read returns 0 and does not trust the reported size, so a file that
        // shrank or reported 0 bytes is still read to its real end.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            // A signal interrupted the call before any byte arrived; the read is simply repeated.
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            r.data.clear();
            r.status = Status::Unreadable;
            r.problem = std::string("cannot be read (") + std::strerror(e) + ")";
            return r;
        }
        if (n == 0) break;
        // Tested before the bytes are added, so data never grows past the cap. With a cap of 100
        // and 90 bytes held, a chunk of 11 is refused and a chunk of 10 is kept.
        if (r.data.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            r.data.clear();
            // clear alone keeps the reserved memory, which can be as large as the cap.
            r.data.shrink_to_fit();
            r.status = Status::TooLarge;
            r.problem = tooLarge(maxBytes, maxBytes, true);
            return r;
        }
        r.data.insert(r.data.end(), buffer, buffer + n);
    }
    ::close(fd);
    r.status = Status::Ok;
    return r;
}

// The bytes are taken over unchanged, zero bytes and line endings included.
std::string FileUtils::getStringFromFile(const std::string& nameOrPath, std::size_t maxBytes) const {
    const std::vector<unsigned char> data = getDataFromFile(nameOrPath, maxBytes);
    return std::string(data.begin(), data.end());
}

std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& nameOrPath, std::size_t maxBytes) const {
    std::string path = fullPathForFilename(nameOrPath);
    if (path.empty()) {
        QX_LOG_ERROR("files", "cannot find '%s'", nameOrPath.c_str());
        return {};
    }
    ReadResult r = readFile(path, maxBytes, true);
    if (!r) QX_LOG_ERROR("files", "'%s' %s", nameOrPath.c_str(), r.problem.c_str());
    // The move is written out because returning a member of a local variable would copy it. After
    // a failure readFile has left data empty, so no partial content gets out.
    return std::move(r.data);
}

bool FileUtils::isInWritablePath(const std::string& path) const {
    if (path.empty()) return false;
    std::error_code ec;
    // Made absolute and folded as text, so ".." cannot make a path look as if it were inside;
    // links are not resolved.
    const std::string full = fs::absolute(path, ec).lexically_normal().string();
    if (ec) return false;
    const std::string folder = writableFolder();
    // A plain prefix test works because the folder ends in '/': with "/data/quillix/", the path
    // "/data/quillix2/a" does not match. Nor does the folder's own path without its slash.
    return full.size() >= folder.size() && full.compare(0, folder.size(), folder) == 0;
}

bool FileUtils::writeDataToFile(const void* data, std::size_t size, const std::string& path) const {
    // The reason was logged when saving stopped.
    if (!SaveGuard::isSavingAllowed() && isInWritablePath(path)) return false;
    const SafeFileWriter::Result result = SafeFileWriter::write(path, data, size);
    if (!result) SaveGuard::reportFailure(SafeFileWriter::failureKey(path, result), "files", result.message);
    return result.ok;
}

// Checks the stop on saving first, then the kind of the entry, then unlinks. The look does not
// follow links, so a link is seen as a link and refused, whatever it points to.
bool FileUtils::removeFile(const std::string& path) const {
    if (!SaveGuard::isSavingAllowed() && isInWritablePath(path)) return false;
    const Info info = inspect(path);
    if (info.kind == Kind::Absent) return true;
    if (info.kind != Kind::Regular) {
        QX_LOG_ERROR("files", "not removing '%s': it is %s, not a file the program wrote", path.c_str(),
                     kindName(info.kind));
        return false;
    }
    // The file may vanish between the look and the unlink; ENOENT then means the wanted state is
    // already reached.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    const int e = errno;
    const std::string folder = fs::path(path).parent_path().string();
    // The key joins the folder and the errno, so many files failing for one reason count as one
    // cause: "/data/quillix/a" and "/data/quillix/b" failing with errno 13 both give
    // "unlink:/data/quillix:13".
    SaveGuard::reportFailure("unlink:" + folder + ":" + std::to_string(e), "files",
                             "cannot remove '" + path + "': " + std::strerror(e));
    return false;
}

// Tries the folder that was set, then XDG_DATA_HOME, then the home folder, then the current
// folder. noHome, when given, is set true only in the last case; reporting that is left to the
// caller, so path tests through isInWritablePath stay silent.
std::string FileUtils::writableFolder(bool* noHome) const {
    if (noHome) *noHome = false;
    {
        std::shared_lock lock(_mutex);
        if (!_writablePath.empty()) return _writablePath;
    }
    // XDG asks to ignore a relative XDG_DATA_HOME.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return withTrailingSlash(fs::path(xdg).lexically_normal().string()) + "quillix/";
    std::string home = homeDirectory();
    if (home.empty()) {
        if (noHome) *noHome = true;
        std::error_code ec;
        return withTrailingSlash(fs::current_path(ec).string());
    }
    return withTrailingSlash(fs::absolute(home).lexically_normal().string()) + ".local/share/quillix/";
}

std::string FileUtils::getWritablePath() const {
    bool noHome = false;
    const std::string folder = writableFolder(&noHome);
    if (noHome)
        SaveGuard::reportFailure("no-home", "files", "no home folder; writing to the current folder '" + folder + "'");
    // The folder is looked at on each call, so one deleted while the program runs is made again.
    // Success is judged by a second look and not by the error code, since the path may be taken by
    // something that is not a folder. The path is returned even when creating it failed.
    if (!isDirectory(folder)) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (!isDirectory(folder))
            SaveGuard::reportFailure("mkdir:" + folder, "files",
                                     "cannot create the writable folder '" + folder +
                                         "': " + (ec ? ec.message() : std::string("something else is there")));
    }
    return folder;
}

void FileUtils::setWritablePath(const std::string& folder) {
    std::string resolved;
    if (!folder.empty()) {
        // Resolved once: a relative folder would otherwise be taken for a resource name by
        // every lookup that gets one of its paths.
        std::error_code ec;
        fs::path full = fs::absolute(folder, ec);
        resolved = withTrailingSlash((ec ? fs::path(folder) : full).lexically_normal().string());
    }
    // Taken only after the path has been resolved, so lookups are not held up by that work.
    std::unique_lock lock(_mutex);
    _writablePath = resolved;
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    // create_directories also returns false when the folder already existed, so the answer comes
    // from looking at the disk.
    return isDirectory(path);
}

} // namespace qx
