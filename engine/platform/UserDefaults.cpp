#include "engine/platform/UserDefaults.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SaveGuard.h"
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sqlite3.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace qx {

namespace {

bool isCorruptCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool execute(sqlite3* db, const char* sql, int& rc) {
    rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK;
}

// Binds bytes as a BLOB: keys and values may hold any byte, NUL included, and a BLOB
// compares and stores them exactly.
int bindBytes(sqlite3_stmt* stmt, int index, const std::string& bytes) {
    return sqlite3_bind_blob64(stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
}

// A WAL journal starts with a 32-byte header: magic (either byte order of the checksums),
// then the format version, big-endian.
bool isJournalHeader(const unsigned char* h) {
    const std::uint32_t magic = std::uint32_t(h[0]) << 24 | std::uint32_t(h[1]) << 16 | std::uint32_t(h[2]) << 8 | h[3];
    const std::uint32_t version =
        std::uint32_t(h[4]) << 24 | std::uint32_t(h[5]) << 16 | std::uint32_t(h[6]) << 8 | h[7];
    return (magic == 0x377f0682 || magic == 0x377f0683) && version == 3007000;
}

// The first n bytes of the file; false when there are fewer.
bool readHead(const std::string& path, void* buffer, std::size_t n) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t got = ::pread(fd, buffer, n, 0);
    ::close(fd);
    return got == ssize_t(n);
}

struct Problem {
    std::string file, reason;
    explicit operator bool() const { return !reason.empty(); }
};

// Why the file at path cannot be used as one of the database's files; "" when it can (or is
// absent). capBytes 0: no cap. Sets size for a regular file.
std::string unusable(const std::string& path, std::uint64_t capBytes, bool& present, std::uint64_t& size) {
    const FileUtils::Info info = FileUtils::inspect(path);
    present = info.kind != FileUtils::Kind::Absent;
    size = info.size;
    if (!present) return "";
    if (info.kind == FileUtils::Kind::Unknown)
        return std::string("cannot be looked at (") + std::strerror(info.errorNumber) + ")";
    if (info.kind != FileUtils::Kind::Regular)
        return std::string("is ") + FileUtils::kindName(info.kind) + ", not a regular file";
    if (capBytes && info.size > capBytes)
        return "is " + std::to_string(info.size) + " bytes, more than the " + std::to_string(capBytes) +
               " a settings database can need";
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::string("cannot be read (") + std::strerror(errno) + ")";
    ::close(fd);
    return "";
}

// The first of the database's three files that is present but unusable.
Problem checkFiles(const std::string& path, bool& mainHoldsData) {
    bool present = false;
    std::uint64_t mainSize = 0, walSize = 0, size = 0;
    if (std::string why = unusable(path, UserDefaults::kMaxFileBytes, present, mainSize); !why.empty())
        return {path, why};
    const bool mainPresent = present;
    if (mainSize > 0) {
        // A journal can hide a damaged database until its next checkpoint: the header tells.
        static const char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                        'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
        char header[sizeof kMagic] = {};
        if (!readHead(path, header, sizeof header) || std::memcmp(header, kMagic, sizeof kMagic) != 0)
            return {path, "is not a settings database (damaged)"};
    }
    const std::string wal = path + "-wal";
    if (std::string why = unusable(wal, UserDefaults::kMaxFileBytes, present, walSize); !why.empty()) return {wal, why};
    if (present && walSize > 0) {
        unsigned char header[32] = {};
        if (!readHead(wal, header, sizeof header) || !isJournalHeader(header))
            return {wal, "is not the journal of a settings database (damaged)"};
        // SQLite deletes the journal of a database it finds empty: that would lose its pages.
        if (mainSize == 0)
            return {path, std::string(mainPresent ? "is empty" : "is missing") + " while its journal '" + wal +
                              "' holds data"};
    }
    const std::string shm = path + "-shm";
    // The index is rebuilt from the journal by the first connection, whatever it holds.
    if (std::string why = unusable(shm, 0, present, size); !why.empty()) return {shm, why};
    mainHoldsData = mainSize > 0;
    return {};
}

} // namespace

UserDefaults* UserDefaults::getInstance() {
    // Never destroyed: settings may still be written while other singletons shut down.
    static UserDefaults* instance = new UserDefaults();
    return instance;
}

UserDefaults::~UserDefaults() {
    std::lock_guard lock(_mutex);
    closeLocked();
}

void UserDefaults::closeLocked() {
    sqlite3_finalize(_select);
    sqlite3_finalize(_upsert);
    sqlite3_finalize(_delete);
    _select = _upsert = _delete = nullptr;
    if (_db) sqlite3_close_v2(_db);
    _db = nullptr;
    _path.clear();
    _memory = false;
}

bool UserDefaults::prepareLocked(bool readOnly) {
    static const char* kSelect = "SELECT value FROM user_defaults WHERE key = ?1";
    static const char* kUpsert = "INSERT INTO user_defaults (key, value) VALUES (?1, ?2) "
                                 "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
    static const char* kDelete = "DELETE FROM user_defaults WHERE key = ?1";
    if (sqlite3_prepare_v3(_db, kSelect, -1, SQLITE_PREPARE_PERSISTENT, &_select, nullptr) != SQLITE_OK) return false;
    if (readOnly) return true;
    return sqlite3_prepare_v3(_db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &_upsert, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(_db, kDelete, -1, SQLITE_PREPARE_PERSISTENT, &_delete, nullptr) == SQLITE_OK;
}

// Opens and checks one file. `corrupt` tells a damaged file from other failures; neither
// changes the file.
bool UserDefaults::openFileLocked(const std::string& path, bool readOnly, std::string& failure, bool& corrupt) {
    corrupt = false;
    const int flags =
        SQLITE_OPEN_NOFOLLOW | (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    int rc = sqlite3_open_v2(path.c_str(), &_db, flags, nullptr);
    auto fail = [&](int code) {
        failure = _db && sqlite3_errcode(_db) == code ? sqlite3_errmsg(_db) : sqlite3_errstr(code);
        if (const int e = _db ? sqlite3_system_errno(_db) : 0) failure += std::string(": ") + std::strerror(e);
        corrupt = isCorruptCode(code);
        closeLocked();
        return false;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, 2000);
    if (!readOnly) {
        // WAL with FULL sync: each commit is on disk when it returns. If the file system has
        // no WAL support the database keeps its rollback journal, which is just as safe.
        if (!execute(_db, "PRAGMA journal_mode = WAL", rc)) return fail(rc);
        if (!execute(_db, "PRAGMA synchronous = FULL", rc)) return fail(rc);
    }
    // A truncated or overwritten file often opens fine and fails later on some page; the
    // check reads every page now, which costs little for a settings file.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(_db, "PRAGMA quick_check(1)", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    rc = sqlite3_step(check);
    std::string verdict;
    if (rc == SQLITE_ROW)
        if (const unsigned char* text = sqlite3_column_text(check, 0)) verdict = reinterpret_cast<const char*>(text);
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return fail(rc);
    if (verdict != "ok") {
        failure = verdict.empty() ? "integrity check failed" : verdict;
        closeLocked();
        corrupt = true;
        return false;
    }
    if (!readOnly &&
        !execute(_db, "CREATE TABLE IF NOT EXISTS user_defaults (key BLOB PRIMARY KEY NOT NULL, value BLOB NOT NULL)",
                 rc))
        return fail(rc);
    if (!prepareLocked(readOnly)) {
        // A database with a table of that name in another shape is not ours to use.
        failure = sqlite3_errmsg(_db);
        closeLocked();
        corrupt = true;
        return false;
    }
    _path = path;
    return true;
}

bool UserDefaults::openMemoryLocked() {
    closeLocked();
    if (sqlite3_open_v2(":memory:", &_db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(_db, "CREATE TABLE user_defaults (key BLOB PRIMARY KEY NOT NULL, value BLOB NOT NULL)", nullptr,
                     nullptr, nullptr) == SQLITE_OK &&
        prepareLocked(false)) {
        _path.clear();
        _memory = true;
        return true;
    }
    closeLocked();
    _openFailed = true;
    return false;
}

std::string UserDefaults::storePath() {
    std::string folder = FileUtils::getInstance()->getWritablePath();
    // NOFOLLOW refuses a link anywhere in the path: the folder is taken by its real path, so
    // that only the file itself has to be no link.
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(folder, ec);
    if (!ec && !real.empty()) {
        folder = real.string();
        if (folder.back() != '/') folder += '/';
    }
    return folder + kFileName;
}

// False when there is nothing to read yet (no database, and not asked to make one).
bool UserDefaults::ensureOpenLocked(bool forWrite) {
    if (_db) return true;
    if (_openFailed) return false;
    const std::string path = storePath();
    bool holdsData = false;
    if (const Problem problem = checkFiles(path, holdsData)) {
        _unreadable = true;
        SaveGuard::stopSaving(problem.file, problem.reason);
        return openMemoryLocked();
    }
    if (!holdsData) {
        // Nothing stored yet: the file is made by the first set, and only when saving is on.
        if (!forWrite) return false;
        if (!SaveGuard::isSavingAllowed()) return openMemoryLocked();
    }
    const bool readOnly = !SaveGuard::isSavingAllowed();
    std::string failure;
    bool corrupt = false;
    if (openFileLocked(path, readOnly, failure, corrupt)) return true;
    if (holdsData) {
        _unreadable = true;
        SaveGuard::stopSaving(path, (corrupt ? "is damaged (" : "cannot be opened (") + failure + ")");
    } else {
        // SQLite retries a failed create in other ways and keeps the last errno; the folder says
        // the real cause.
        const std::string folder = path.substr(0, path.rfind('/') + 1);
        if (::access(folder.c_str(), W_OK | X_OK) != 0)
            failure = "the folder '" + folder + "' cannot be written: " + std::strerror(errno);
        SaveGuard::reportFailure("create:" + path, "settings",
                                 "cannot create '" + path + "' (" + failure +
                                     "); settings are kept in memory for this run");
    }
    return openMemoryLocked();
}

// Damage found after opening (the file was overwritten under us): the file is left alone and
// the settings live in memory from here on. True when the memory store is ready.
bool UserDefaults::recoverFromCorruptionLocked(int rc) {
    if (!isCorruptCode(rc) || _memory || _path.empty()) return false;
    const std::string path = _path;
    _unreadable = true;
    SaveGuard::stopSaving(path, std::string("became damaged while the program ran (") + sqlite3_errstr(rc) + ")");
    return openMemoryLocked();
}

bool UserDefaults::readLocked(const std::string& key, std::string& value) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ensureOpenLocked(false)) return false;
        sqlite3_reset(_select);
        bindBytes(_select, 1, key);
        int rc = sqlite3_step(_select);
        if (rc == SQLITE_ROW) {
            const void* bytes = sqlite3_column_blob(_select, 0);
            int size = sqlite3_column_bytes(_select, 0);
            value.assign(static_cast<const char*>(bytes), bytes ? static_cast<std::size_t>(size) : 0);
            sqlite3_reset(_select);
            return true;
        }
        sqlite3_reset(_select);
        if (rc == SQLITE_DONE) return false;
        if (recoverFromCorruptionLocked(rc)) continue;
        QX_LOG_ERROR("settings", "cannot read a setting: %s", sqlite3_errstr(rc));
        return false;
    }
    return false;
}

bool UserDefaults::writeLocked(const std::string& key, const std::string* value) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ensureOpenLocked(true)) return false;
        // The reason was logged when saving stopped; the file is opened read-only then.
        if (!_memory && !SaveGuard::isSavingAllowed()) return false;
        sqlite3_stmt* stmt = value ? _upsert : _delete;
        if (!stmt) return false;
        sqlite3_reset(stmt);
        bindBytes(stmt, 1, key);
        if (value) bindBytes(stmt, 2, *value);
        // Outside an explicit transaction each statement commits (and syncs) on its own.
        int rc = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        if (rc == SQLITE_DONE) return true;
        if (recoverFromCorruptionLocked(rc)) continue;
        QX_LOG_ERROR("settings", "cannot store a setting: %s", sqlite3_errstr(rc));
        return false;
    }
    return false;
}

std::string UserDefaults::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::lock_guard lock(_mutex);
    std::string value;
    return readLocked(key, value) ? value : defaultValue;
}

bool UserDefaults::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard lock(_mutex);
    return writeLocked(key, &value);
}

int UserDefaults::getIntegerForKey(const std::string& key, int defaultValue) {
    std::lock_guard lock(_mutex);
    std::string text;
    if (!readLocked(key, text)) return defaultValue;
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : defaultValue;
}

bool UserDefaults::setIntegerForKey(const std::string& key, int value) {
    return setStringForKey(key, std::to_string(value));
}

bool UserDefaults::getBoolForKey(const std::string& key, bool defaultValue) {
    std::lock_guard lock(_mutex);
    std::string text;
    if (!readLocked(key, text)) return defaultValue;
    if (text == "true" || text == "1") return true;
    if (text == "false" || text == "0") return false;
    return defaultValue;
}

bool UserDefaults::setBoolForKey(const std::string& key, bool value) {
    return setStringForKey(key, value ? "true" : "false");
}

double UserDefaults::getDoubleForKey(const std::string& key, double defaultValue) {
    std::lock_guard lock(_mutex);
    std::string text;
    if (!readLocked(key, text)) return defaultValue;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : defaultValue;
}

bool UserDefaults::setDoubleForKey(const std::string& key, double value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc()) return false;
    return setStringForKey(key, std::string(buffer, end));
}

bool UserDefaults::hasKey(const std::string& key) {
    std::lock_guard lock(_mutex);
    std::string value;
    return readLocked(key, value);
}

bool UserDefaults::deleteValueForKey(const std::string& key) {
    std::lock_guard lock(_mutex);
    return writeLocked(key, nullptr);
}

bool UserDefaults::flush() {
    std::lock_guard lock(_mutex);
    if (!ensureOpenLocked(false)) return !_openFailed; // nothing stored yet: nothing to flush
    if (_memory || !SaveGuard::isSavingAllowed()) return true;
    int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // Busy means another connection is reading; the commits are durable all the same.
    if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_BUSY) {
        QX_LOG_ERROR("settings", "cannot checkpoint the settings: %s", sqlite3_errstr(rc));
        return false;
    }
    return true;
}

std::string UserDefaults::getDatabasePath() {
    std::lock_guard lock(_mutex);
    return _path;
}

bool UserDefaults::isUnreadable() {
    std::lock_guard lock(_mutex);
    if (!_db && !_openFailed) ensureOpenLocked(false);
    return _unreadable;
}

void UserDefaults::resetForTesting() {
    std::lock_guard lock(_mutex);
    closeLocked();
    _openFailed = false;
    _memory = false;
    _unreadable = false;
}

} // namespace qx
