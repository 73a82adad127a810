#pragma once
// The game's settings file "privateinfo.dat" in PathManager's configuration folder. Content:
// {"D": <the settings object of GameSettings::writeJsonData>} written on one line (the pretty
// writer with zero indentation, then zipJson with compact false), encrypted with the device
// key (AESEncryptWithDevice: lowercase hex), followed by "\n". It is the only store of the
// jewels, best results, save points and options, so it is replaced as one step (the old file
// stays whole until the new one is complete on disk).
//
// The common library's user record carries one (gameCustomizeInfo::makePrivateInfo): it loads
// the file once at start-up and hands the server's stored copy to resetData. No data: any
// instance acts on the same file and settings (persistedGameSettings(), GameManager's).
// Constructing one does not load the file. Main thread.
#include "_common/online/gameInfoRecord.h"
#include "engine/platform/AsyncFileWriter.h"
#include <cstdint>
#include <string>

class privateInfo final : public gameInfoRecord {
public:
    static constexpr const char* kFileName = "privateinfo.dat";

    // Reads the file when it exists, decrypts it and takes the settings from it (as
    // resetData(text, false) would). A missing file leaves the settings as they are (a first
    // start). One that is present but cannot be taken — not a regular file, unreadable, empty,
    // larger than 1 MiB, not decrypting, not JSON, without "D" or "D" not an object — leaves
    // them too, and stops saving (qx::SaveGuard: one error line naming the file), so that it
    // is never overwritten with other settings and no game file it names is deleted.
    void load() override;
    // Writes the current settings now, behind whatever saveQueue still holds. False when the
    // file could not be written (one error line; the previous file is then untouched).
    bool save() override;
    // The file content of the current settings ("" when they cannot be encoded).
    static std::string encode();
    // Queues the write of the current settings (the bytes of this moment) on saveQueue; a
    // failure is reported when it happens (qx::SaveGuard::reportFailure). False when nothing
    // was queued: saving is stopped, or the settings cannot be encoded.
    bool queueSave();
    // Adds the write of the current settings to batch; false as queueSave.
    static bool addSaveTo(qx::AsyncFileWriter::Batch& batch);
    // Settings writes queued so far (queueSave and addSaveTo), for a report that must know
    // whether a later write supersedes its own.
    static std::uint64_t queuedSaves();
    // Takes the settings from text, a JSON document {"D": settings}: "" changes nothing
    // (true); text that is not JSON changes nothing (false, one error line); a "D" that is not
    // null replaces the settings (GameSettings::resetLoadedJsonData) — one that is neither null
    // nor an object changes nothing (false, one error line); then, when "D" is present and
    // saveAfter, the file is rewritten from the current settings (also for a null "D"). True
    // otherwise, also without "D".
    bool resetData(const std::string& text, bool saveAfter) override;
    void clear() override {}

    // The file's full path (creates the configuration folder when missing).
    static std::string getFilePath();
};
