#pragma once
// The device UID shared by the maker's apps on one device: a file under the external
// storage root that the first of them writes and the others read. Main thread.
#include <functional>
#include <string>

class DeviceIdStore {
public:
    using UidSource = std::function<std::string()>;

    // Held in memory once known. Otherwise read from "Calderwisp/keychain.key" under the
    // external storage root (PathManager), whose first line (at most 1023 characters) is the
    // UID; when the file is missing, this installation's UID becomes the device UID and is
    // written there (no line end). A file that cannot be written, or one that is there but
    // unreadable, not a regular file or empty (it is left as it is, one error line), leaves
    // the device UID equal to the installed UID for this run.
    std::string getDeviceUID();
    // Where getDeviceUID takes this installation's UID from: CipherKeys::getInstalledUID
    // unless replaced (tests; an empty function restores it). When the source gives "" no
    // UID is made up: the device UID stays empty (and unheld, so a later call tries again).
    void setInstalledUidSource(UidSource source) { _installedUidSource = std::move(source); }
    // Forgets the held UID and the replaced source.
    void reset();

private:
    std::string _deviceUID;
    UidSource _installedUidSource;
};
