// The development store: one SQLite file, one connection, one lock.
#include "server/Storage.h"
#include <ctime>
#include <mutex>
#include <sqlite3.h>

namespace qxserver {

namespace {

// Keeps installations, players, settings, offers and install counts in SQLite tables behind the
// Storage interface. openSqliteStorage opens the file, runs kSchema and hands the connection to a
// SqliteStorage, which closes it at the end. Each storage operation takes the mutex and works
// through short-lived Statement objects that bind, step and read one query; the private helpers
// expect the mutex to be held already. The schema runs at each start, so it creates tables only
// where they are missing, and INSERT OR IGNORE leaves settings that were changed earlier as they
// are.
const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS installations (
  uuid TEXT PRIMARY KEY, user_id INTEGER NOT NULL, os TEXT, version TEXT, model TEXT,
  country TEXT, language TEXT, time_zone TEXT, first_run INTEGER, last_run INTEGER,
  runs INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS users (
  user_id INTEGER PRIMARY KEY AUTOINCREMENT, country TEXT NOT NULL DEFAULT '',
  nick TEXT NOT NULL DEFAULT '', score INTEGER NOT NULL DEFAULT 0, save_time REAL NOT NULL DEFAULT 0,
  private_copy TEXT NOT NULL DEFAULT '', public_copy TEXT NOT NULL DEFAULT '');
CREATE TABLE IF NOT EXISTS app_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS offers (
  id INTEGER PRIMARY KEY, message TEXT NOT NULL, image_url TEXT NOT NULL, app_ids TEXT NOT NULL,
  reward_type INTEGER NOT NULL, reward_amount INTEGER NOT NULL, days INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS installs (
  app_id TEXT NOT NULL, os TEXT NOT NULL, count INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (app_id, os));
INSERT OR IGNORE INTO app_settings (key, value) VALUES
  ('cver', '0.0.0'), ('mver', '0.0.0'), ('c_s', '600'), ('c_m', '10'), ('c_f', '10'), ('ado', '1234'),
  ('adc', '5'), ('add', '5'), ('ascc', '4'), ('u_rw', 'Y'), ('u_tc', 'N'), ('aort', '0'), ('info', '');
)";

// Owns one prepared statement and finalizes it at the end of its scope. If preparing fails, _s
// stays null: row() then gives false and run() does nothing. Parameters are numbered from 1,
// result columns from 0.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &_s, nullptr); }
    ~Statement() { sqlite3_finalize(_s); }
    Statement& text(int i, const std::string& v) {
        // The length is passed, so a NUL inside the text is kept. SQLITE_TRANSIENT makes SQLite
        // copy the bytes at once, so the string need not live until the step.
        sqlite3_bind_text(_s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& integer(int i, std::int64_t v) {
        sqlite3_bind_int64(_s, i, v);
        return *this;
    }
    Statement& real(int i, double v) {
        sqlite3_bind_double(_s, i, v);
        return *this;
    }
    bool row() { return _s && sqlite3_step(_s) == SQLITE_ROW; }
    void run() {
        // One step is enough for the INSERT statements it is used for, as they return no rows.
        if (_s) sqlite3_step(_s);
    }
    std::string textAt(int i) {
        // The pointer belongs to the statement and is valid only until the next step or finalize,
        // hence the copy. The byte count is asked after the text, so that it counts the UTF-8
        // form. A NULL column reads as an empty string.
        const unsigned char* t = sqlite3_column_text(_s, i);
        return t ? std::string(reinterpret_cast<const char*>(t), std::size_t(sqlite3_column_bytes(_s, i))) : "";
    }
    std::int64_t intAt(int i) { return sqlite3_column_int64(_s, i); }
    double realAt(int i) { return sqlite3_column_double(_s, i); }

private:
    sqlite3_stmt* _s = nullptr;
};

class SqliteStorage final : public Storage {
public:
    // Takes ownership of the open connection.
    explicit SqliteStorage(sqlite3* db) : _db(db) {}
    // sqlite3_close refuses while statements are open; the methods hold theirs in locals, so none
    // is left by now.
    ~SqliteStorage() override { sqlite3_close(_db); }

    UserRecord recordRun(const RunReport& r) override {
        // Held to the end: looking up the player, creating one and writing the installation must
        // act as one step, or two first runs with the same uuid could both create a player. The
        // lock is declared before the statements, so they are finalized before it is released.
        std::lock_guard<std::mutex> lock(_mutex);
        const std::int64_t now = std::int64_t(std::time(nullptr));
        // 0 stands for "no player yet"; AUTOINCREMENT gives out ids from 1.
        std::int64_t userId = 0;
        {
            // The inner block finalizes this SELECT before the writes below begin.
            Statement s(_db, "SELECT user_id FROM installations WHERE uuid = ?");
            if (s.text(1, r.uuid).row()) userId = s.intAt(0);
        }
        // A report may name the player of another installation only when that player
        // exists (a restored device): otherwise the installation keeps its own.
        if (r.userId != 0 && std::int64_t(r.userId) != userId && userExists(std::int64_t(r.userId)))
            userId = std::int64_t(r.userId);
        // Reached with 0 for an unknown uuid, or with an id whose player row is gone. Either way a
        // new player is made, with the reported country as its starting value; later runs update
        // the country of the installation, not of the player.
        if (userId == 0 || !userExists(userId)) {
            Statement s(_db, "INSERT INTO users (country) VALUES (?)");
            s.text(1, r.country).run();
            // user_id is the table's rowid, so this is the id just given out. The value is kept
            // per connection, and the mutex keeps other inserts from coming between.
            userId = sqlite3_last_insert_rowid(_db);
        }
        // The first run sets first_run and last_run both from ?9 and runs to 1. A later run with
        // the same uuid takes the update branch, which leaves first_run alone and counts runs from
        // 1 to 2.
        Statement s(_db, "INSERT INTO installations (uuid, user_id, os, version, model, country, language, time_zone,"
                         " first_run, last_run, runs) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9, 1)"
                         " ON CONFLICT(uuid) DO UPDATE SET user_id = ?2, os = ?3, version = ?4, model = ?5,"
                         " country = ?6, language = ?7, time_zone = ?8, last_run = ?9, runs = runs + 1");
        s.text(1, r.uuid).integer(2, userId).text(3, r.os).text(4, r.version).text(5, r.model);
        s.text(6, r.country).text(7, r.language).text(8, r.timeZone).integer(9, now).run();
        // The mutex is not recursive, so the record is read through a helper that does not lock.
        return userLocked(userId);
    }

    std::map<std::string, std::string> appSettings() override {
        std::lock_guard<std::mutex> lock(_mutex);
        std::map<std::string, std::string> out;
        Statement s(_db, "SELECT key, value FROM app_settings");
        while (s.row())
            out[s.textAt(0)] = s.textAt(1);
        return out;
    }

    void setAppSetting(const std::string& key, const std::string& value) override {
        std::lock_guard<std::mutex> lock(_mutex);
        // The temporary lives until the end of the full expression, so the statement is finalized
        // only after run().
        Statement(_db, "INSERT OR REPLACE INTO app_settings (key, value) VALUES (?, ?)")
            .text(1, key)
            .text(2, value)
            .run();
    }

    std::vector<Offer> offersAfter(std::uint32_t afterId) override {
        std::lock_guard<std::mutex> lock(_mutex);
        std::vector<Offer> out;
        // The comparison is strict: with offers 5, 7 and 9, afterId 7 gives only 9.
        Statement s(_db, "SELECT id, message, image_url, app_ids, reward_type, reward_amount, days FROM offers"
                         " WHERE id > ? ORDER BY id");
        s.integer(1, afterId);
        while (s.row()) {
            Offer o;
            o.id = std::uint32_t(s.intAt(0));
            o.message = s.textAt(1);
            o.imageUrl = s.textAt(2);
            o.appIds = s.textAt(3);
            o.rewardType = s.intAt(4);
            o.rewardAmount = std::uint32_t(s.intAt(5));
            o.days = std::uint32_t(s.intAt(6));
            out.push_back(std::move(o));
        }
        return out;
    }

    std::uint32_t maxOfferId() override {
        std::lock_guard<std::mutex> lock(_mutex);
        // MAX over an empty table gives one row holding NULL, which COALESCE turns into 0.
        Statement s(_db, "SELECT COALESCE(MAX(id), 0) FROM offers");
        return s.row() ? std::uint32_t(s.intAt(0)) : 0;
    }

    void putOffer(const Offer& o) override {
        std::lock_guard<std::mutex> lock(_mutex);
        // An offer with the same id is replaced as a whole row, not merged.
        Statement s(_db, "INSERT OR REPLACE INTO offers (id, message, image_url, app_ids, reward_type, reward_amount,"
                         " days) VALUES (?, ?, ?, ?, ?, ?, ?)");
        s.integer(1, o.id).text(2, o.message).text(3, o.imageUrl).text(4, o.appIds).integer(5, o.rewardType);
        s.integer(6, o.rewardAmount).integer(7, o.days).run();
    }

    void putUser(const UserRecord& u) override {
        std::lock_guard<std::mutex> lock(_mutex);
        Statement s(_db, "INSERT OR REPLACE INTO users (user_id, country, nick, score, save_time, private_copy,"
                         " public_copy) VALUES (?, ?, ?, ?, ?, ?, ?)");
        // The unsigned id and score are stored as signed 64-bit integers; userLocked casts them
        // back, which restores the same value.
        s.integer(1, std::int64_t(u.userId)).text(2, u.country).text(3, u.nickName).integer(4, std::int64_t(u.score));
        s.real(5, u.saveTime).text(6, u.privateCopy).text(7, u.publicCopy).run();
    }

    void recordInstall(const std::string& appId, const std::string& os) override {
        std::lock_guard<std::mutex> lock(_mutex);
        // The conflict target needs the (app_id, os) primary key. Repeated reports for one pair
        // raise its count, so this counts reports, not distinct devices.
        Statement(_db, "INSERT INTO installs (app_id, os, count) VALUES (?, ?, 1)"
                       " ON CONFLICT(app_id, os) DO UPDATE SET count = count + 1")
            .text(1, appId)
            .text(2, os)
            .run();
    }

private:
    // The caller must hold _mutex, as for userLocked.
    bool userExists(std::int64_t id) {
        Statement s(_db, "SELECT 1 FROM users WHERE user_id = ?");
        return s.integer(1, id).row();
    }
    UserRecord userLocked(std::int64_t id) {
        UserRecord u;
        Statement s(_db, "SELECT user_id, country, nick, score, save_time, private_copy, public_copy FROM users"
                         " WHERE user_id = ?");
        // With no such row the default record goes back, with userId 0.
        if (!s.integer(1, id).row()) return u;
        u.userId = std::uint64_t(s.intAt(0));
        u.country = s.textAt(1);
        u.nickName = s.textAt(2);
        u.score = std::uint64_t(s.intAt(3));
        u.saveTime = s.realAt(4);
        u.privateCopy = s.textAt(5);
        u.publicCopy = s.textAt(6);
        return u;
    }

    sqlite3* _db;
    std::mutex _mutex;
};

} // namespace

std::unique_ptr<Storage> openSqliteStorage(const std::string& path, std::string& why) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle that carries the message and has to be
        // closed; it is null only when SQLite could not allocate it. The message is copied into
        // why before the close frees it.
        why = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return nullptr;
    }
    // Waits up to 5 seconds for a lock held by another process instead of failing at once. It is
    // set before the schema runs, because that already writes.
    sqlite3_busy_timeout(db, 5000);
    char* error = nullptr;
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, &error) != SQLITE_OK) {
        why = error ? error : "cannot create the tables";
        // The message was allocated by SQLite and must go back through sqlite3_free, after the
        // copy into why.
        sqlite3_free(error);
        sqlite3_close(db);
        return nullptr;
    }
    return std::make_unique<SqliteStorage>(db);
}

} // namespace qxserver
