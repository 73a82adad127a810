/*
 * Holds an exclusive flock through one open descriptor, whose value in _fd is the object's only
 * state. acquire checks the path, opens it, checks what was really opened and then locks without
 * waiting. The descriptor reaches _fd only after the lock is taken, so a failed call leaves the
 * object unheld and acquire can be called again.
 */
#include "platform/desktop/DataFolderLock.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx::desktop {

namespace {

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// With O_CREAT, ENOENT points to a missing folder, not a missing lock file.
bool folderRefusesWrites(int error) { return error == EACCES || error == EPERM || error == EROFS || error == ENOENT; }

} // namespace

DataFolderLock::~DataFolderLock() {
    // Closing drops the lock; the file itself stays on disk for the next start.
    if (_fd >= 0) ::close(_fd);
}

DataFolderLock::Result DataFolderLock::acquire(const std::string& folder, std::string& message) {
    // While held, a repeat call succeeds without looking at folder, even if it names another one.
    if (_fd >= 0) return Result::Locked;
    std::string path = folder;
    // "save" gives "save/quillix.lock"; an empty folder gives a path relative to the working
    // directory.
    if (!path.empty() && path.back() != '/') path.push_back('/');
    const std::string shownFolder = path;
    path += kFileName;

    // Refused before any open: opening a device node may act on the device.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        message = "the lock file " + quoted(path) +
                  (S_ISLNK(st.st_mode) ? " is a symbolic link" : " is not a regular file") +
                  "; remove it to start the game on this data folder";
        return Result::Failed;
    }
    // Without O_CLOEXEC, a program started by exec would inherit the descriptor and could keep the
    // lock alive after this process ends.
    const int flags = O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | flags, 0644);
    if (fd < 0 && folderRefusesWrites(errno)) {
        const int createError = errno;
        // flock works on a read-only descriptor: an existing lock file still serves.
        fd = ::open(path.c_str(), O_RDONLY | flags);
        if (fd < 0 && errno == ENOENT) {
            message = "cannot create the lock file " + quoted(path) + ": " + std::strerror(createError) +
                      "; a second instance on " + quoted(shownFolder) + " would not be noticed";
            return Result::Unlockable;
        }
        // The retry overwrote errno; the message below reports why the read-write open failed.
        if (fd < 0) errno = createError;
    }
    if (fd < 0) {
        message = "cannot open the lock file " + quoted(path) + ": " +
                  (errno == ELOOP ? std::string("it is a symbolic link") : std::string(std::strerror(errno)));
        return Result::Failed;
    }
    // The name may have changed between lstat and open.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        message =
            "the lock file " + quoted(path) + " is not a regular file; remove it to start the game on this data folder";
        return Result::Failed;
    }
    int locked;
    do
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Saved first because close may change errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            message = "the game is already running on the data folder " + quoted(shownFolder) +
                      " (another process holds " + quoted(path) +
                      "); close it first, or give this one another folder with --data-dir";
            return Result::Busy;
        }
        message = "cannot lock " + quoted(path) + ": " + std::strerror(error);
        return Result::Failed;
    }
    _fd = fd;
    return Result::Locked;
}

} // namespace qx::desktop
