#include "engine/platform/UserDefaults.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <sqlite3.h>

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

bool pathExists(const std::string& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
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
}

bool UserDefaults::prepareLocked() {
    static const char* kSelect = "SELECT value FROM user_defaults WHERE key = ?1";
    static const char* kUpsert =
        "INSERT INTO user_defaults (key, value) VALUES (?1, ?2) "
        "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
    static const char* kDelete = "DELETE FROM user_defaults WHERE key = ?1";
    return sqlite3_prepare_v3(_db, kSelect, -1, SQLITE_PREPARE_PERSISTENT, &_select, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(_db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &_upsert, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(_db, kDelete, -1, SQLITE_PREPARE_PERSISTENT, &_delete, nullptr) == SQLITE_OK;
}

// Opens and checks one file. `corrupt` tells a damaged file (worth setting aside) from
// other failures (permissions, full disk), which must not cost the user the file.
bool UserDefaults::openFileLocked(const std::string& path, std::string& failure, bool& corrupt) {
    corrupt = false;
    int rc = sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code) {
        failure = _db && sqlite3_errcode(_db) == code ? sqlite3_errmsg(_db) : sqlite3_errstr(code);
        corrupt = isCorruptCode(code);
        closeLocked();
        return false;
    };
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_extended_result_codes(_db, 1);
    sqlite3_busy_timeout(_db, 2000);
    // WAL with FULL sync: each commit is on disk when it returns. If the file system has no
    // WAL support the database keeps its rollback journal, which is just as safe.
    if (!execute(_db, "PRAGMA journal_mode = WAL", rc)) return fail(rc);
    if (!execute(_db, "PRAGMA synchronous = FULL", rc)) return fail(rc);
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
    if (!execute(_db,
                 "CREATE TABLE IF NOT EXISTS user_defaults (key BLOB PRIMARY KEY NOT NULL, value BLOB NOT NULL)",
                 rc))
        return fail(rc);
    if (!prepareLocked()) {
        // A database with a table of that name in another shape is not ours to use.
        failure = sqlite3_errmsg(_db);
        closeLocked();
        corrupt = true;
        return false;
    }
    _path = path;
    return true;
}

std::string UserDefaults::setAsideLocked(const std::string& path) {
    std::string aside;
    for (int n = 1;; ++n) {
        aside = path + ".corrupt." + std::to_string(n);
        if (!pathExists(aside) && !pathExists(aside + "-wal")) break;
    }
    // When even the rename fails the file stays where it is (never deleted): the next open
    // fails again and the settings live in memory.
    std::error_code ec;
    fs::rename(path, aside, ec);
    // The journal belongs to the damaged file: it goes with it, and the shared-memory index
    // is rebuilt from nothing.
    if (pathExists(path + "-wal")) fs::rename(path + "-wal", aside + "-wal", ec);
    fs::remove(path + "-shm", ec);
    fs::remove(path + "-journal", ec);
    return aside;
}

bool UserDefaults::ensureOpenLocked() {
    if (_db) return true;
    if (_openFailed) return false;
    const std::string path = FileUtils::getInstance()->getWritablePath() + kFileName;
    std::string failure;
    bool corrupt = false;
    if (openFileLocked(path, failure, corrupt)) return true;
    if (corrupt) {
        std::string aside = setAsideLocked(path);
        std::string again;
        if (openFileLocked(path, again, corrupt)) {
            QX_LOG_ERROR("settings", "'%s' was damaged (%s); moved to '%s', starting with empty settings",
                         path.c_str(), failure.c_str(), aside.c_str());
            return true;
        }
        failure += "; then " + again;
    }
    QX_LOG_ERROR("settings", "cannot open '%s' (%s); settings are kept in memory for this run", path.c_str(),
                 failure.c_str());
    if (sqlite3_open_v2(":memory:", &_db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
        sqlite3_exec(_db, "CREATE TABLE user_defaults (key BLOB PRIMARY KEY NOT NULL, value BLOB NOT NULL)",
                     nullptr, nullptr, nullptr) == SQLITE_OK &&
        prepareLocked()) {
        _path.clear();
        return true;
    }
    closeLocked();
    _openFailed = true;
    return false;
}

// Damage found after opening (the file was overwritten under us): the same recovery as at
// open. True when a fresh database is ready.
bool UserDefaults::recoverFromCorruptionLocked(int rc) {
    if (!isCorruptCode(rc) || _path.empty()) return false;
    std::string path = _path;
    closeLocked();
    std::string aside = setAsideLocked(path);
    std::string failure;
    bool corrupt = false;
    if (openFileLocked(path, failure, corrupt)) {
        QX_LOG_ERROR("settings", "'%s' was damaged (%s); moved to '%s', starting with empty settings",
                     path.c_str(), sqlite3_errstr(rc), aside.c_str());
        return true;
    }
    QX_LOG_ERROR("settings", "'%s' was damaged and cannot be recreated (%s)", path.c_str(), failure.c_str());
    return false;
}

bool UserDefaults::readLocked(const std::string& key, std::string& value) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!ensureOpenLocked()) return false;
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
        if (!ensureOpenLocked()) return false;
        sqlite3_stmt* stmt = value ? _upsert : _delete;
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
    if (!ensureOpenLocked()) return false;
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

void UserDefaults::resetForTesting() {
    std::lock_guard lock(_mutex);
    closeLocked();
    _openFailed = false;
}

} // namespace qx
