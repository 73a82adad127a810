#pragma once
// Stored user settings: text values by key, kept in the SQLite database "UserDefault.sqlite"
// in the writable folder (FileUtils::getWritablePath()).
//
// Durability: every set or delete is its own committed transaction (WAL journal,
// synchronous=FULL) before the call returns, so a value survives a crash or a kill as soon
// as the setter returns. flush() is kept for callers that batch: it checkpoints the journal
// into the main file and is never needed for durability.
//
// The database opens on first use, at the writable path of that moment, and stays there
// until resetForTesting(). It is never opened through a symbolic link (SQLITE_OPEN_NOFOLLOW;
// the folder is resolved to its real path first): a link to another program's database must
// not be switched to WAL or get our table.
//
// A database that is absent (or an empty file without a journal) is created by the first
// set; reads before that find nothing. A database, journal (-wal) or index (-shm) that is
// present but unusable — not a regular file, unreadable, larger than kMaxFileBytes, damaged,
// a journal without its database — is left exactly as it is: SaveGuard::stopSaving names
// it, values set during the run live in memory, and reads find nothing. Once saving has
// been stopped for any reason the file is opened read-only and sets do not reach it. When no
// database can be created the settings live in memory for this run (one error line). Keys
// and values are arbitrary bytes; they only ever reach SQLite as bound parameters.
//
// Thread-safe; meant for the main thread.
#include <cstdint>
#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace qx {

class UserDefaults {
public:
    static UserDefaults* getInstance();
    static constexpr const char* kFileName = "UserDefault.sqlite";
    // More than a settings database can need; its journal has the same cap.
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t(64) << 20;

    // The stored text, or defaultValue when the key is missing (or cannot be read).
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = {});
    // False (with a message) when the value could not be stored.
    bool setStringForKey(const std::string& key, const std::string& value);

    // Conveniences stored as text: decimal integers, "true"/"false", shortest round-trip
    // decimals. A stored text that does not parse gives the default.
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    bool setIntegerForKey(const std::string& key, int value);
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    bool setBoolForKey(const std::string& key, bool value);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    bool setDoubleForKey(const std::string& key, double value);

    bool hasKey(const std::string& key);
    // Removes the key; true also when it was not there.
    bool deleteValueForKey(const std::string& key);
    // Checkpoints the journal into the database file. Values are durable without it.
    bool flush();

    // The file in use; empty before the first use and when running in memory.
    std::string getDatabasePath();
    // Where the database lives (or will): the writable folder's real path + kFileName.
    static std::string storePath();
    // The database file exists but its values could not be read (see the top).
    bool isUnreadable();
    // Closes the database; the next use opens it again at the current writable path.
    void resetForTesting();

private:
    UserDefaults() = default;
    ~UserDefaults();
    bool ensureOpenLocked(bool forWrite);
    bool openFileLocked(const std::string& path, bool readOnly, std::string& failure, bool& corrupt);
    bool openMemoryLocked();
    bool prepareLocked(bool readOnly);
    void closeLocked();
    bool recoverFromCorruptionLocked(int rc);
    bool readLocked(const std::string& key, std::string& value);
    bool writeLocked(const std::string& key, const std::string* value);

    std::mutex _mutex;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _select = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    sqlite3_stmt* _delete = nullptr;
    std::string _path;
    bool _openFailed = false;
    bool _memory = false;     // no file behind _db
    bool _unreadable = false; // the file is there but unusable
};

} // namespace qx
