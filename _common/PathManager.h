#pragma once
// The app's writable folders, created on demand, and folder operations. Main thread
// (the host's path setters arrive through HostCallbacks, which hand them over).
//
// Folders (every returned folder path ends in "/"):
//  - document folder: the engine's writable path + "document/";
//  - cache folder: the engine's writable path + "cache/";
//  - configuration folder: the document folder + "config/" (the encrypted data files);
//  - external storage root: the external path given by the host; while none was given
//    "/mnt/sdcard/"; when that folder does not exist, "/sdcard/" if it exists, else the
//    internal path given by the host, else (no host paths at all) the engine's writable
//    path, so that nothing is ever written relative to the current directory.
//
// Getters create what they return a path to, but do not report a failure to create it
// (they return the path anyway; the following file operation fails and says so).
#include "_common/Singleton.h"
#include <string>

class PathManager : public Singleton<PathManager> {
public:
    // Whether the engine's file utilities find the path: an existing file (by full path or
    // by resource name) or an existing folder.
    bool isExist(const std::string& path) const;

    // Document folder + sub. The document folder is created when missing; so is the whole
    // path when sub names a folder (ends in "/"). sub may be empty or a file name.
    std::string getDocumentPath(const std::string& sub = std::string()) const;
    // The same under the cache folder.
    std::string getCachePath(const std::string& sub = std::string()) const;
    // The configuration folder, created when missing.
    std::string getConfigPath() const;
    // External storage root + sub, created like getDocumentPath's.
    std::string getSDCardPath(const std::string& sub = std::string()) const;
    // The external storage root (see the top), without creating anything.
    std::string getSDCardRoot() const;

    // Creates the folder and any missing parents (permission bits 0777, less the umask).
    // True when the path is a folder afterwards; false (errno says why) for an empty path,
    // for a path that exists as something else, and when a parent cannot be made. The
    // file-system root's direct children are never created (their parent is "/"). A relative
    // path is taken relative to the current directory.
    bool createFolder(const std::string& path) const;
    // At start: whether the writable folder, the document folder and the configuration
    // folder exist (created when missing) and can be written. The first that cannot is
    // reported once with its errno (qx::SaveGuard::reportFailure), so that the player learns
    // at once that this run's progress will not be kept. True when all can.
    bool reportUnwritableFolders() const;
    // Deletes the folder and everything in it. Symbolic links inside are removed, never
    // followed, so nothing outside the folder is touched. 0 on success; -1 when the folder
    // cannot be opened (or for "", "/" and a path that is itself a symbolic link, which are
    // refused with a message), otherwise the failing call's result; the first failure ends
    // the operation.
    int removeFolder(const std::string& path) const;

    // The host's internal and external paths, stored with a trailing "/" added when missing
    // (a relative path is made absolute against the current directory first). An empty text
    // clears the path (it never becomes "/").
    void setInternalPath(const std::string& path) { _internalPath = withSlash(path); }
    void setSDCardPath(const std::string& path) { _externalPath = withSlash(path); }
    const std::string& getInternalPath() const { return _internalPath; }
    const std::string& getExternalPath() const { return _externalPath; }

    // Tests: the two default external folders tried when the host gave none (normally
    // "/mnt/sdcard/" and "/sdcard/"), and a reset of every path to its start value.
    void setDefaultExternalFolders(const std::string& first, const std::string& second);
    void resetForTesting();

private:
    friend class Singleton<PathManager>;
    PathManager() = default;
    static std::string withSlash(const std::string& path);
    std::string folderPlus(const std::string& folder, const std::string& sub) const;

    std::string _internalPath;
    std::string _externalPath;
    std::string _defaultExternal = "/mnt/sdcard/";
    std::string _defaultExternalAlternative = "/sdcard/";
};
