#pragma once
// Typed, encrypted settings over the engine's stored user settings (qx::UserDefaults).
// Class-level operations only; no state of its own. Main thread.
//
// Stored form: key AESEncryptWithDevice(name); value AESEncryptWithDevice(AESEncrypt(value
// text, name)), so an entry reads back only on the installation that wrote it. Both layers
// are deterministic (one name, one stored key). The value layer keys on the first 32 bytes
// of the name (AESCipher.h), the key layer holds the whole name.
//
// | type             | set writes          | get reads the value text as                    |
// |------------------|---------------------|------------------------------------------------|
// | bool             | "1" / "0"           | true exactly when its leading integer is 1     |
// | uint64 (Int64)   | unsigned decimal    | leading unsigned integer (negative: 0)         |
// | int32 (Integer)  | "%d"                | leading integer, saturated to int32            |
// | int32 (Long)     | "%ld"               | leading integer, saturated to int32            |
// | double           | "%f" (six decimals) | leading decimal number (always finite)         |
// | string           | the text itself     | the text itself                                |
// Leading numbers as NumberText.h reads them (locale-independent).
//
// A get whose entry is missing, or whose layers decrypt to "", stores the default (as the
// set of its type would) and returns it; so reading a missing setting creates it. The
// cipher strips white space at the end of a text and a zero byte ends its 16-byte block:
// a string setting keeps neither, and one set to "" reads as missing.
// A set does not flush; callers flush() after a group of writes. Sets and flush return false
// when the stored settings could not take the change (qx::UserDefaults logs why).
#include <cstdint>
#include <string>

class PelrikUserDefaultManager {
public:
    PelrikUserDefaultManager() = delete;

    // The default handed to the stored settings to tell a missing entry apart.
    static constexpr const char* NOTHING_VAL = "__NONE__";

    static bool getBoolForKey(const std::string& name, bool defaultValue);
    static bool setBoolForKey(const std::string& name, bool value);
    static std::uint64_t getInt64ForKey(const std::string& name, std::uint64_t defaultValue);
    static bool setInt64ForKey(const std::string& name, std::uint64_t value);
    static std::int32_t getIntegerForKey(const std::string& name, std::int32_t defaultValue);
    static bool setIntegerForKey(const std::string& name, std::int32_t value);
    static std::int32_t getLongForKey(const std::string& name, std::int32_t defaultValue);
    static bool setLongForKey(const std::string& name, std::int32_t value);
    static double getDoubleForKey(const std::string& name, double defaultValue);
    static bool setDoubleForKey(const std::string& name, double value);
    static std::string getStringForKey(const std::string& name, const std::string& defaultValue);
    static bool setStringForKey(const std::string& name, const std::string& value);

    static bool flush();

    // The stored key of a setting name, and the value text read back from its entry ("" when
    // missing or unreadable).
    static std::string storedKeyFor(const std::string& name);
    static std::string readValueText(const std::string& name);
    static bool writeValueText(const std::string& name, const std::string& valueText);
};
