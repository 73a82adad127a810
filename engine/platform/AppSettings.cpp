/*
 * Turns one JSON document into a flat map from dotted key to value and answers typed lookups from
 * it. The public loaders take _mutex exclusively, pick a source and, once they have its text, hand
 * it to parseLocked, where the reader feeds FlatteningHandler and a complete map replaces the old
 * one. Each getter first calls ensureLoaded, which runs the first load if none was tried, and then
 * reads under a shared lock. Methods ending in Locked, and find, expect the caller to hold the
 * mutex already, since it is not recursive.
 */
#include "engine/platform/AppSettings.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <vector>

namespace qx {

namespace {

// Flattens the document into dotted keys while the parser runs, so that no tree is built and
// the depth is checked before anything deeper is looked at. The iterative parser keeps the
// call stack flat whatever the input.
class FlatteningHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, FlatteningHandler> {
public:
    using Entry = std::variant<bool, std::int64_t, double, std::string>;
    explicit FlatteningHandler(std::map<std::string, Entry>& out) : _out(out) {}

    std::string error; // set when the handler stopped the parse

    bool Null() { return skip(); }
    bool Bool(bool b) { return put(Entry(b)); }
    bool Int(int i) { return put(Entry(std::int64_t(i))); }
    bool Uint(unsigned u) { return put(Entry(std::int64_t(u))); }
    bool Int64(std::int64_t i) { return put(Entry(i)); }
    // Values above the int64 maximum become doubles: 9223372036854775808 is stored as a number, so
    // getDouble returns it while getInt64 warns and gives its default.
    bool Uint64(std::uint64_t u) {
        if (u > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return put(Entry(double(u)));
        return put(Entry(std::int64_t(u)));
    }
    bool Double(double d) { return put(Entry(d)); }
    bool String(const char* s, rapidjson::SizeType length, bool) { return put(Entry(std::string(s, length))); }

    // Builds the prefix for the members inside: with {"ads":{"admob":{"bannerUnitId":"x"}}} the
    // levels hold "", "ads." and "ads.admob.", and the string is stored under
    // "ads.admob.bannerUnitId".
    bool StartObject() {
        if (!enter()) return false;
        if (_levels.empty()) {
            _levels.push_back({false, std::string()});
            return true;
        }
        // An object inside an array yields no keys but still gets a level, so that its EndObject
        // has one to pop.
        if (inArray()) {
            _levels.push_back({true, std::string()});
            return true;
        }
        _levels.push_back({false, prefix() + _key + "."});
        return true;
    }
    bool Key(const char* s, rapidjson::SizeType length, bool) {
        if (inArray()) return true;
        _key.assign(s, length);
        // Without the ban on '.', {"a.b":1} and {"a":{"b":1}} would flatten to the same key. Names
        // inside arrays are not checked, as they never become keys.
        if (_key.empty() || _key.find('.') != std::string::npos) {
            error = "member name '" + prefix() + _key + "' is empty or holds a '.'";
            return false;
        }
        return true;
    }
    bool EndObject(rapidjson::SizeType) { return leave(); }
    bool StartArray() {
        if (!enter()) return false;
        if (_levels.empty()) {
            error = "the root is not an object";
            return false;
        }
        _levels.push_back({true, std::string()});
        return true;
    }
    bool EndArray(rapidjson::SizeType) { return leave(); }

private:
    // One open object or array. The prefix is either empty or ends in '.', so a member name can be
    // appended directly.
    struct Level {
        bool skipped; // an array, or anything inside one
        std::string prefix;
    };
    // Looking at the innermost level is enough, because whatever opens inside a skipped level is
    // pushed as skipped too.
    bool inArray() const { return !_levels.empty() && _levels.back().skipped; }
    const std::string& prefix() const { return _levels.back().prefix; }
    // Arrays count as well as objects, skipped ones included, and the root is level 1: the 32nd
    // level is accepted and the 33rd stops the parse.
    bool enter() {
        if (++_depth > AppSettings::kMaxDepth) {
            error = "nested deeper than " + std::to_string(AppSettings::kMaxDepth) + " levels";
            return false;
        }
        return true;
    }
    // The reader stops as soon as a start event returns false, so an end event always has a level
    // to pop.
    bool leave() {
        --_depth;
        _levels.pop_back();
        return true;
    }
    // Accepts a value without storing it. With no level open the value is the root itself, which
    // is refused; put relies on this check before it uses prefix().
    bool skip() {
        if (_levels.empty()) {
            error = "the root is not an object";
            return false;
        }
        return true;
    }
    bool put(Entry value) {
        if (!skip()) return false;
        if (inArray()) return true;
        std::string key = prefix() + _key;
        // Duplicates are found by full dotted key, so {"a":{"b":1},"a":{"b":2}} stops here on
        // 'a.b'.
        if (!_out.emplace(key, std::move(value)).second) {
            error = "member '" + key + "' appears twice";
            return false;
        }
        return true;
    }

    std::map<std::string, Entry>& _out;
    std::vector<Level> _levels;
    std::string _key;
    int _depth = 0;
};

// The names follow the order of the alternatives in Entry, as the index comes from
// variant::index(); reorder both together.
const char* kindName(std::size_t index) {
    static const char* const kNames[] = {"a boolean", "an integer", "a number", "a string"};
    return index < 4 ? kNames[index] : "a value";
}

} // namespace

AppSettings* AppSettings::getInstance() {
    // Never deleted, so getters still work while static objects are being destroyed at exit.
    static AppSettings* instance = new AppSettings();
    return instance;
}

bool AppSettings::load() {
    std::unique_lock lock(_mutex);
    return loadLocked();
}

// A file named by the environment is final: if it cannot be read or parsed, the resource file is
// not tried instead.
bool AppSettings::loadLocked() {
    const char* env = std::getenv(kEnvironmentVariable);
    if (env && *env) return loadPathLocked(env, true);
    std::string path = FileUtils::getInstance()->fullPathForFilename(kResourceName);
    if (path.empty()) {
        // A missing file counts as an attempt too, otherwise every getter would search and log
        // again. _source gets the path in the resource root, so that source() has a file to name.
        _attempted = true;
        _loaded = false;
        _values.clear();
        _source = FileUtils::getInstance()->getResourceRoot() + "/" + kResourceName;
        _problem = "does not exist";
        QX_LOG_ERROR("settings", "no %s among the resources; using defaults", kResourceName);
        return false;
    }
    return loadPathLocked(path, false);
}

bool AppSettings::loadFromFile(const std::string& path) {
    std::unique_lock lock(_mutex);
    return loadPathLocked(path, false);
}

bool AppSettings::loadPathLocked(const std::string& path, bool fromEnvironment) {
    // The old settings go before the new file is read, so a failed load leaves none rather than
    // the previous ones.
    _attempted = true;
    _loaded = false;
    _values.clear();
    _source = path;
    // Relative to the current directory, not to the resource search paths of FileUtils.
    std::error_code ec;
    const std::string full = std::filesystem::absolute(path, ec).string();
    const char* named = fromEnvironment ? " (named by QUILLIX_SETTINGS)" : "";
    // Resources may be links (an installed tree often is); anything else than a regular file
    // is refused without blocking.
    FileUtils::ReadResult read = FileUtils::getInstance()->readFile(ec ? path : full, kMaxFileBytes, true);
    if (!read) {
        const bool tooLarge = read.status == FileUtils::ReadResult::Status::TooLarge;
        // The text states the value of kMaxFileBytes (1 << 20) in words, here and in
        // loadFromString; change them together.
        _problem = tooLarge ? "is larger than 1 MiB" : read.problem;
        QX_LOG_ERROR("settings", "the settings file '%s'%s %s; using defaults", path.c_str(), named, _problem.c_str());
        return false;
    }
    return parseLocked(std::string(read.data.begin(), read.data.end()), path);
}

bool AppSettings::loadFromString(const std::string& json, const std::string& sourceName) {
    std::unique_lock lock(_mutex);
    // Marks the load as done, so that a later getter does not replace this text with the
    // configured file.
    _attempted = true;
    _loaded = false;
    _values.clear();
    _source = sourceName;
    if (json.size() > kMaxFileBytes) {
        _problem = "is larger than 1 MiB";
        QX_LOG_ERROR("settings", "the settings '%s' are larger than 1 MiB; using defaults", sourceName.c_str());
        return false;
    }
    return parseLocked(json, sourceName);
}

bool AppSettings::parseLocked(const std::string& json, const std::string& sourceName) {
    // Filled aside and moved into _values only after a full parse; members read before an error
    // are dropped with this map.
    std::map<std::string, Entry> values;
    FlatteningHandler handler(values);
    rapidjson::Reader reader;
    rapidjson::MemoryStream memory(json.data(), json.size());
    // This stream skips a UTF-8 byte order mark at the start, which the plain memory stream would
    // pass to the parser as an error.
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(memory);
    rapidjson::ParseResult result =
        reader.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(input, handler);
    if (!result) {
        // When the handler stops the parse, the reader only reports a termination, so the
        // handler's own text comes first.
        const std::string why = !handler.error.empty() ? handler.error : rapidjson::GetParseError_En(result.Code());
        _problem = "is rejected (" + why + ", at byte " + std::to_string(result.Offset()) + ")";
        QX_LOG_ERROR("settings", "the settings '%s' are rejected (%s, at byte %zu); using defaults", sourceName.c_str(),
                     why.c_str(), result.Offset());
        return false;
    }
    _values = std::move(values);
    _loaded = true;
    _problem.clear();
    return true;
}

void AppSettings::clear() {
    std::unique_lock lock(_mutex);
    _values.clear();
    _source.clear();
    _problem.clear();
    _loaded = false;
    _attempted = false;
}

void AppSettings::ensureLoaded() const {
    // Fast path without the lock. _attempted is set at the start of a load, so a thread may pass
    // here while another still parses; it then waits at the getter's shared lock until that load
    // ends.
    if (_attempted.load()) return;
    std::unique_lock lock(_mutex);
    // The instance is never const (getInstance), so loading through a const getter is fine.
    if (!_attempted.load()) const_cast<AppSettings*>(this)->loadLocked();
}

std::string AppSettings::source() const {
    ensureLoaded();
    std::shared_lock lock(_mutex);
    return _source;
}

std::string AppSettings::problem() const {
    ensureLoaded();
    std::shared_lock lock(_mutex);
    return _problem;
}

bool AppSettings::isLoaded() const {
    ensureLoaded();
    std::shared_lock lock(_mutex);
    return _loaded;
}

// Counts stored values, not members: {"a":{"b":1,"c":[2]}} gives 1.
std::size_t AppSettings::size() const {
    ensureLoaded();
    std::shared_lock lock(_mutex);
    return _values.size();
}

// True for stored values only; a key that names an object, an array or a null gives false.
bool AppSettings::has(const std::string& key) const {
    ensureLoaded();
    std::shared_lock lock(_mutex);
    return _values.count(key) != 0;
}

// The pointer goes into _values, so it holds only while the caller keeps the lock. Null when the
// key is absent.
const AppSettings::Entry* AppSettings::find(const std::string& key) const {
    auto it = _values.find(key);
    return it == _values.end() ? nullptr : &it->second;
}

namespace {
void warnKind(const std::string& key, std::size_t found, const char* wanted) {
    QX_LOG_WARN("settings", "'%s' is %s, not %s; using the default", key.c_str(), kindName(found), wanted);
}
} // namespace

std::string AppSettings::getString(const std::string& key, const std::string& defaultValue) const {
    ensureLoaded();
    std::shared_lock lock(_mutex);
    const Entry* e = find(key);
    if (!e) return defaultValue;
    if (const auto* s = std::get_if<std::string>(e)) return *s;
    warnKind(key, e->index(), "a string");
    return defaultValue;
}

// A number written with a fraction or exponent is held as a double, so even 5.0 gives the default
// and a warning.
std::int64_t AppSettings::getInt64(const std::string& key, std::int64_t defaultValue) const {
    ensureLoaded();
    std::shared_lock lock(_mutex);
    const Entry* e = find(key);
    if (!e) return defaultValue;
    if (const auto* i = std::get_if<std::int64_t>(e)) return *i;
    warnKind(key, e->index(), "an integer");
    return defaultValue;
}

int AppSettings::getInt(const std::string& key, int defaultValue) const {
    ensureLoaded();
    std::shared_lock lock(_mutex);
    const Entry* e = find(key);
    if (!e) return defaultValue;
    if (const auto* i = std::get_if<std::int64_t>(e)) {
        // Compared as int64 before narrowing: 3000000000 gives the default instead of a wrapped
        // value.
        if (*i >= std::numeric_limits<int>::min() && *i <= std::numeric_limits<int>::max()) return int(*i);
        QX_LOG_WARN("settings", "'%s' is out of the range of int; using the default", key.c_str());
        return defaultValue;
    }
    warnKind(key, e->index(), "an integer");
    return defaultValue;
}

double AppSettings::getDouble(const std::string& key, double defaultValue) const {
    ensureLoaded();
    std::shared_lock lock(_mutex);
    const Entry* e = find(key);
    if (!e) return defaultValue;
    if (const auto* d = std::get_if<double>(e)) return *d;
    // Integers are accepted here, but beyond 2^53 they may round: 9007199254740993 becomes
    // 9007199254740992.
    if (const auto* i = std::get_if<std::int64_t>(e)) return double(*i);
    warnKind(key, e->index(), "a number");
    return defaultValue;
}

bool AppSettings::getBool(const std::string& key, bool defaultValue) const {
    ensureLoaded();
    std::shared_lock lock(_mutex);
    const Entry* e = find(key);
    if (!e) return defaultValue;
    // No conversion: 1 and "true" both give the default with a warning.
    if (const auto* b = std::get_if<bool>(e)) return *b;
    warnKind(key, e->index(), "a boolean");
    return defaultValue;
}

} // namespace qx
