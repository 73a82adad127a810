#pragma once
// Finding and reading the program's resources, and the writable folder. Main thread for
// configuration; reads are thread-safe.
//
// Resources are looked up by relative name in the search paths (in order), each relative
// to the resource root unless absolute. The resource root is QUILLIX_RESOURCES when set,
// otherwise the installed folder next to the executable (../share/quillix), otherwise
// ./resources beside the executable.
//
// The resource root itself is always searched last, after the listed search paths, so a
// name like "image/game_img.plist" is found with any list. A relative name may use ".."
// only as long as it stays inside the folder it is looked up in ("a/../b.png" is fine,
// "../b.png" is refused with a message); absolute paths are used as they are.
//
// Reads open with O_NONBLOCK and take regular files only, so a FIFO or a device in place of a
// file is refused at once instead of blocking; every read has a size cap (a generous one for
// resources, the caller's for its own formats). While SaveGuard has stopped saving, nothing in
// the writable folder is written or removed.
#include <cstddef>
#include <cstdint>
#include <shared_mutex>
#include <string>
#include <vector>

namespace qx {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Relative folders are taken relative to the current directory.
    void setResourceRoot(const std::string& folder);
    const std::string& getResourceRoot() const { return _resourceRoot; }
    // Entries are relative to the resource root unless absolute; "" stands for the root.
    void setSearchPaths(const std::vector<std::string>& paths);
    void addSearchPath(const std::string& path, bool front = false);
    const std::vector<std::string>& getSearchPaths() const { return _searchPaths; }

    // The full path of a resource name; an absolute path that exists is returned as it is.
    // Empty when not found (no message: callers probe with it), or when a relative name
    // escapes its folder through ".." (one message).
    std::string fullPathForFilename(const std::string& name) const;
    // True for an existing regular file (by name or absolute path).
    bool isFileExist(const std::string& nameOrPath) const;
    bool isDirectoryExist(const std::string& path) const;
    // Whole-file reads by name or path; empty on failure (with a message), also for a file
    // larger than maxBytes. An empty file also reads as empty, without a message.
    static constexpr std::size_t kMaxResourceBytes = std::size_t(64) << 20;
    // Text formats (atlas and particle plists, bitmap font descriptions).
    static constexpr std::size_t kMaxTextResourceBytes = std::size_t(8) << 20;
    std::string getStringFromFile(const std::string& nameOrPath, std::size_t maxBytes = kMaxResourceBytes) const;
    std::vector<unsigned char> getDataFromFile(const std::string& nameOrPath,
                                               std::size_t maxBytes = kMaxResourceBytes) const;

    // What is at a path, without following a final symbolic link unless asked.
    enum class Kind { Absent, Regular, Directory, SymbolicLink, Fifo, Device, Socket, Unknown };
    struct Info {
        Kind kind = Kind::Absent;
        std::uint64_t size = 0; // regular files only
        int errorNumber = 0;    // Unknown: why it could not be looked at
    };
    static Info inspect(const std::string& path, bool followLinks = false);
    // "a folder", "a FIFO", ...: what a kind is called in messages.
    static const char* kindName(Kind kind);

    // The whole content of the file at path (absolute, or relative to the current directory;
    // never a resource name), or why there is none. Never logs: problem continues the sentence
    // "'<path>' …" ("is a FIFO, not a regular file", "cannot be read (Permission denied)").
    // A symbolic link counts as NotRegular unless followLinks.
    struct ReadResult {
        enum class Status { Ok, Absent, NotRegular, TooLarge, Unreadable };
        Status status = Status::Absent;
        std::vector<unsigned char> data;
        std::string problem; // empty when Ok
        explicit operator bool() const { return status == Status::Ok; }
    };
    ReadResult readFile(const std::string& path, std::size_t maxBytes, bool followLinks = true) const;

    // Replaces the file at path (absolute, or relative to the current directory) as one
    // step through SafeFileWriter: a crash leaves the old or the new content, never a mix.
    // False with one message on failure; the old file is then untouched, except when only
    // the final folder fsync failed (the new content is in place, its durability unconfirmed).
    bool writeDataToFile(const void* data, std::size_t size, const std::string& path) const;
    // A failure is logged once per folder and cause (SaveGuard::reportFailure); while saving
    // is stopped a path in the writable folder is refused without a message.
    bool writeStringToFile(const std::string& text, const std::string& path) const {
        return writeDataToFile(text.data(), text.size(), path);
    }
    // Deletes the regular file at path (never a link, a folder or anything else). True when it
    // is gone or was never there; false while saving is stopped (for a path in the writable
    // folder) and, with one message per cause, when unlink fails.
    bool removeFile(const std::string& path) const;
    // Whether path lies in the writable folder (lexically, after making it absolute).
    bool isInWritablePath(const std::string& path) const;

    // The folder the game may write to: an absolute path with a trailing '/'. Created when
    // missing. Default: $XDG_DATA_HOME/quillix/ (or ~/.local/share/quillix/). The default
    // follows the environment at each call; a folder set here (a relative one is resolved
    // against the current directory once, here) stays until set again ("" goes back to the
    // default).
    std::string getWritablePath() const;
    void setWritablePath(const std::string& folder);
    // Creates the folder and its parents; true when it exists afterwards.
    bool createDirectory(const std::string& path) const;

    // The folder holding the running program (from /proc/self/exe), no trailing '/';
    // empty when it cannot be found.
    static std::string executableDirectory();
    // The resource root chosen from QUILLIX_RESOURCES's value (null or empty: unset) and
    // the program's folder, as described at the top.
    static std::string resourceRootFor(const char* environmentValue, const std::string& executableDir);

private:
    FileUtils();
    std::string findLocked(const std::string& name) const;
    // The writable folder as getWritablePath gives it, without creating it.
    std::string writableFolder(bool* noHome = nullptr) const;

    mutable std::shared_mutex _mutex;
    std::string _resourceRoot;
    std::vector<std::string> _searchPaths;
    std::string _writablePath;
};

} // namespace qx
