#pragma once
// One program per data folder: an exclusive flock on "quillix.lock" in the folder, held from
// acquire() until the object goes (or the process ends, however it ends). Two instances on
// one folder would otherwise play the same saved game at once, the last writer winning.
//
// The lock file is opened without following a symbolic link and without blocking (a FIFO
// put there cannot stall the start), and must be a regular file. Its content is unused.
#include <string>

namespace qx::desktop {

class DataFolderLock {
public:
    static constexpr const char* kFileName = "quillix.lock";

    enum class Result {
        Locked,     // held until destruction
        Busy,       // another process holds it: the program must not start
        Failed,     // the lock file is unusable (a link, not a regular file, I/O error)
        Unlockable, // the folder cannot hold a lock file (read-only, missing): nothing can be
                    // saved there either, so the program may go on without the lock
    };

    DataFolderLock() = default;
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    // Takes the lock of folder (with or without a trailing '/'). For every result but Locked,
    // message is one line naming the folder or the lock file and the reason.
    Result acquire(const std::string& folder, std::string& message);
    bool isHeld() const { return _fd >= 0; }

private:
    int _fd = -1;
};

} // namespace qx::desktop
