#pragma once
// The build-fixed settings of the program (ids, keys, addresses) from one JSON file.
//
// The file is the one named by the environment variable QUILLIX_SETTINGS when it is set and
// not empty, otherwise "settings.json" found through FileUtils (normally in the resource
// root). Its root is an object; members of nested objects are reached with dotted keys
// ("ads.admob.bannerUnitId"). Strings, numbers and booleans are kept; arrays and nulls are
// skipped. A document that is malformed, not an object at the root, nested deeper than
// kMaxDepth, larger than kMaxFileBytes, or that repeats a member or has a member name that
// is empty or holds a '.', is rejected whole: one error line, and every getter gives its
// default.
//
// No value is ever logged (some are secrets): messages name the file, the key and the
// problem only. The settings load on the first getter call, or earlier with load(); they do
// not change afterwards unless loaded again. Getters are safe from any thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <shared_mutex>
#include <string>
#include <variant>

namespace qx {

class AppSettings {
public:
    static constexpr int kMaxDepth = 32;
    static constexpr std::size_t kMaxFileBytes = 1 << 20;
    static constexpr const char* kEnvironmentVariable = "QUILLIX_SETTINGS";
    static constexpr const char* kResourceName = "settings.json";

    static AppSettings* getInstance();

    // Replaces the settings with those of the configured file (see above). False, with one
    // error line and no settings, when the file is missing or rejected.
    bool load();
    // The same with a given file (absolute, or relative to the current directory).
    bool loadFromFile(const std::string& path);
    // The same with JSON text; sourceName only names it in messages.
    bool loadFromString(const std::string& json, const std::string& sourceName);
    // Forgets the settings; the next getter loads again.
    void clear();

    // True when the last load succeeded.
    bool isLoaded() const;
    // The file (or name) of the last load, and why it failed ("" after a success), as the
    // end of a sentence about it: "does not exist", "is a FIFO, not a regular file", ...
    std::string source() const;
    std::string problem() const;
    bool has(const std::string& key) const;
    std::size_t size() const;

    // The value when key holds one of that kind, otherwise the default. A key that holds
    // another kind also logs one warning (with the key, not the value).
    std::string getString(const std::string& key, const std::string& defaultValue = std::string()) const;
    // JSON integers within the range of int only (no fractions, no conversion from text).
    int getInt(const std::string& key, int defaultValue = 0) const;
    std::int64_t getInt64(const std::string& key, std::int64_t defaultValue = 0) const;
    // Any JSON number.
    double getDouble(const std::string& key, double defaultValue = 0) const;
    bool getBool(const std::string& key, bool defaultValue = false) const;

private:
    AppSettings() = default;
    using Entry = std::variant<bool, std::int64_t, double, std::string>;
    void ensureLoaded() const;
    bool loadLocked();
    bool loadPathLocked(const std::string& path, bool fromEnvironment);
    bool parseLocked(const std::string& json, const std::string& sourceName);
    const Entry* find(const std::string& key) const;

    mutable std::shared_mutex _mutex;
    std::atomic<bool> _attempted{false};
    bool _loaded = false;
    std::map<std::string, Entry> _values;
    std::string _source, _problem;
};

} // namespace qx
