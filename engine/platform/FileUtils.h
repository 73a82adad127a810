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
    // Whole-file reads by name or path; empty on failure (with a message). An empty file
    // also reads as empty, without a message.
    std::string getStringFromFile(const std::string& nameOrPath) const;
    std::vector<unsigned char> getDataFromFile(const std::string& nameOrPath) const;

    // Replaces the file at path (absolute, or relative to the current directory) as one
    // step through SafeFileWriter: a crash leaves the old or the new content, never a mix.
    // False with one message on failure; the old file is then untouched, except when only
    // the final folder fsync failed (the new content is in place, its durability unconfirmed).
    bool writeDataToFile(const void* data, std::size_t size, const std::string& path) const;
    bool writeStringToFile(const std::string& text, const std::string& path) const {
        return writeDataToFile(text.data(), text.size(), path);
    }

    // The folder the game may write to, with a trailing '/'. Created when missing.
    // Default: $XDG_DATA_HOME/quillix/ (or ~/.local/share/quillix/). The default follows
    // the environment at each call; a folder set here stays until set again ("" goes back
    // to the default).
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

    mutable std::shared_mutex _mutex;
    std::string _resourceRoot;
    std::vector<std::string> _searchPaths;
    std::string _writablePath;
};

} // namespace qx
