#include "engine/platform/SafeFileWriter.h"
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <stdlib.h> // arc4random_buf (glibc 2.36+)
#include <sys/stat.h>
#include <unistd.h>

namespace qx {

namespace {

std::mutex g_hookMutex;
SafeFileWriter::FaultHook g_hook;

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// mkstemp's own pattern, but with mode 0666 so that the kernel applies the umask: reading
// the umask to fix up mkstemp's 0600 means setting it, which races with other threads.
int openTemporary(const std::string& path, std::string& tmpPath) {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        arc4random_buf(random, sizeof random);
        tmpPath = path + ".tmp-";
        for (unsigned char r : random)
            tmpPath += kChars[r % (sizeof kChars - 1)];
        int fd = ::open(tmpPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Folders that cannot be synced (some file systems refuse fsync on a folder) are not a failure.
bool syncFolder(const std::string& folder, int& error) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    error = rc == 0 ? 0 : errno;
    ::close(fd);
    return rc == 0 || error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP;
}

} // namespace

const char* SafeFileWriter::stepName(Step step) {
    switch (step) {
    case Step::Target:
        return "replace";
    case Step::Open:
        return "create temporary file";
    case Step::Write:
        return "write";
    case Step::Sync:
        return "fsync";
    case Step::Close:
        return "close";
    case Step::Rename:
        return "rename";
    case Step::SyncFolder:
        return "fsync folder";
    }
    return "?";
}

std::string SafeFileWriter::failureKey(const std::string& path, const Result& result) {
    return folderOf(path) + "|" + stepName(result.step) + "|" + std::to_string(result.errorNumber);
}

void SafeFileWriter::setFaultHookForTesting(FaultHook hook) {
    std::lock_guard lock(g_hookMutex);
    g_hook = std::move(hook);
}

SafeFileWriter::Result SafeFileWriter::write(const std::string& path, const void* data, std::size_t size) {
    FaultHook hook;
    {
        std::lock_guard lock(g_hookMutex);
        hook = g_hook;
    }
    auto fault = [&](Step step, std::size_t bytes) { return hook ? hook(step, bytes) : Fault{}; };

    std::string tmpPath;
    int fd = -1;
    auto fail = [&](Step step, int error, const char* note = "") {
        if (fd >= 0) ::close(fd);
        if (!tmpPath.empty()) ::unlink(tmpPath.c_str());
        Result r;
        r.step = step;
        r.errorNumber = error;
        r.message = "cannot write '" + path + "': " + stepName(step) + ": " + std::strerror(error) + note;
        return r;
    };

    if (path.empty() || path.back() == '/') return fail(Step::Open, EINVAL);
    if (int e = fault(Step::Target, 0).errorNumber) return fail(Step::Target, e);
    struct stat target {};
    if (::lstat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        // rename() would put the new file in its place: a link would lose its target, a FIFO
        // its readers, and whatever the thing stands for is not ours to replace.
        const char* what = S_ISLNK(target.st_mode)                              ? "a symbolic link"
                           : S_ISDIR(target.st_mode)                            ? "a folder"
                           : S_ISFIFO(target.st_mode)                           ? "a FIFO"
                           : S_ISCHR(target.st_mode) || S_ISBLK(target.st_mode) ? "a device"
                                                                                : "not a regular file";
        Result r = fail(Step::Target, S_ISDIR(target.st_mode) ? EISDIR : S_ISLNK(target.st_mode) ? ELOOP : EEXIST);
        r.message = "cannot write '" + path + "': it is " + what + ", not a regular file; left as it is";
        return r;
    }
    if (int e = fault(Step::Open, 0).errorNumber) return fail(Step::Open, e);
    fd = openTemporary(path, tmpPath);
    if (fd < 0) {
        const int e = errno;
        tmpPath.clear(); // nothing was created
        Result r = fail(Step::Open, e);
        // The usual cause is a folder that could not be made; "No such file" would hide that.
        struct stat folder {};
        if (e == ENOENT && ::stat(folderOf(path).c_str(), &folder) != 0)
            r.message = "cannot write '" + path + "': the folder '" + folderOf(path) + "' does not exist";
        return r;
    }

    const auto* bytes = static_cast<const char*>(data);
    std::size_t written = 0;
    while (written < size) {
        const std::size_t want = size - written;
        const Fault f = fault(Step::Write, want);
        ssize_t n;
        if (f.errorNumber) {
            n = -1;
            errno = f.errorNumber;
        } else {
            n = ::write(fd, bytes + written, std::min(want, f.maxBytes));
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(Step::Write, errno);
        }
        if (n == 0) return fail(Step::Write, EIO); // no progress: the device takes nothing more
        written += static_cast<std::size_t>(n);
    }

    if (int e = fault(Step::Sync, 0).errorNumber) return fail(Step::Sync, e);
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    // No second fsync after a failed one: the kernel may have dropped the dirty pages already.
    if (rc != 0) return fail(Step::Sync, errno);

    if (int e = fault(Step::Close, 0).errorNumber) return fail(Step::Close, e);
    rc = ::close(fd);
    fd = -1;
    // Linux releases the descriptor even when close reports EINTR, and the bytes are on disk
    // already (fsync), so only other errors count.
    if (rc != 0 && errno != EINTR) return fail(Step::Close, errno);

    if (int e = fault(Step::Rename, 0).errorNumber) return fail(Step::Rename, e);
    if (::rename(tmpPath.c_str(), path.c_str()) != 0) return fail(Step::Rename, errno);
    tmpPath.clear(); // it is the target now

    if (int e = fault(Step::SyncFolder, 0).errorNumber)
        return fail(Step::SyncFolder, e, " (the new content is in place, its durability is not confirmed)");
    int folderError = 0;
    if (!syncFolder(folderOf(path), folderError))
        return fail(Step::SyncFolder, folderError, " (the new content is in place, its durability is not confirmed)");

    Result ok;
    ok.ok = true;
    return ok;
}

} // namespace qx
