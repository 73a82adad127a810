/*
 * Keeps typed settings as encrypted texts in the engine's stored user settings. A setter turns its
 * value into text for writeValueText; a getter goes through getTyped, which parses what
 * readValueText returns or stores the default through the setter of the same type. Reading and
 * writing both find the entry through storedKeyFor.
 */
#include "_common/PelrikUserDefaultManager.h"
#include "_common/AESCipher.h"
#include "_common/NumberText.h"
#include "engine/platform/UserDefaults.h"

namespace {

// Parses the entry's value text; a missing or unreadable entry gets the default stored and returned.
template <class T, class Parse, class Set>
T getTyped(const std::string& name, const T& defaultValue, Parse parse, Set set) {
    const std::string text = PelrikUserDefaultManager::readValueText(name);
    // A text without a number does not bring back the default: for a numeric setting "abc" reads
    // as 0.
    if (!text.empty()) return parse(text);
    set(name, defaultValue);
    // The default is returned even when storing it failed, because the result of set is not looked
    // at.
    return defaultValue;
}

} // namespace

// Entries are found by this exact text, so a change to the cipher or its key would leave every
// stored setting unreachable.
std::string PelrikUserDefaultManager::storedKeyFor(const std::string& name) { return AESEncryptWithDevice(name); }

std::string PelrikUserDefaultManager::readValueText(const std::string& name) {
    const std::string stored = qx::UserDefaults::getInstance()->getStringForKey(storedKeyFor(name), NOTHING_VAL);
    // The marker is plain text and not cipher output, so it has to be caught before decrypting.
    if (stored == NOTHING_VAL) return {};
    const std::string outer = AESDecryptWithDevice(stored);
    if (outer.empty()) return {};
    // The layers come off in the reverse order of writeValueText: first the device layer, then the
    // one keyed by the name.
    return AESDecrypt(outer, name);
}

bool PelrikUserDefaultManager::writeValueText(const std::string& name, const std::string& valueText) {
    const std::string outer = AESEncryptWithDevice(AESEncrypt(valueText, name));
    return qx::UserDefaults::getInstance()->setStringForKey(storedKeyFor(name), outer);
}

bool PelrikUserDefaultManager::getBoolForKey(const std::string& name, bool defaultValue) {
    // Only the leading number counts: "1x" is true, while "2" and "10" are false.
    return getTyped(
        name, defaultValue, [](const std::string& t) { return NumberText::leadingInt64(t) == 1; }, setBoolForKey);
}

bool PelrikUserDefaultManager::setBoolForKey(const std::string& name, bool value) {
    return writeValueText(name, value ? "1" : "0");
}

std::uint64_t PelrikUserDefaultManager::getInt64ForKey(const std::string& name, std::uint64_t defaultValue) {
    return getTyped(
        name, defaultValue,
        // Read signed, as the stored texts always were: "-5" is -5 (two's complement), and
        // 2^63 or more saturates at the signed maximum.
        [](const std::string& t) { return static_cast<std::uint64_t>(NumberText::leadingInt64(t)); }, setInt64ForKey);
}

bool PelrikUserDefaultManager::setInt64ForKey(const std::string& name, std::uint64_t value) {
    return writeValueText(name, std::to_string(value));
}

std::int32_t PelrikUserDefaultManager::getIntegerForKey(const std::string& name, std::int32_t defaultValue) {
    // A stored "3000000000" comes back as 2147483647.
    return getTyped(
        name, defaultValue, [](const std::string& t) { return NumberText::leadingInt32(t); }, setIntegerForKey);
}

bool PelrikUserDefaultManager::setIntegerForKey(const std::string& name, std::int32_t value) {
    return writeValueText(name, std::to_string(value));
}

std::int32_t PelrikUserDefaultManager::getLongForKey(const std::string& name, std::int32_t defaultValue) {
    return getTyped(
        name, defaultValue, [](const std::string& t) { return NumberText::leadingInt32(t); }, setLongForKey);
}

bool PelrikUserDefaultManager::setLongForKey(const std::string& name, std::int32_t value) {
    return writeValueText(name, std::to_string(value));
}

double PelrikUserDefaultManager::getDoubleForKey(const std::string& name, double defaultValue) {
    return getTyped(
        name, defaultValue, [](const std::string& t) { return NumberText::leadingDouble(t); }, setDoubleForKey);
}

bool PelrikUserDefaultManager::setDoubleForKey(const std::string& name, double value) {
    // Six decimals are kept, so 0.1234567 is stored as "0.123457" and 0.0000001 reads back as 0.
    // The read that creates a missing setting still returns its default unrounded.
    return writeValueText(name, NumberText::formatFixed6(value));
}

std::string PelrikUserDefaultManager::getStringForKey(const std::string& name, const std::string& defaultValue) {
    // The text needs no parsing, so the parser hands it back as it is.
    return getTyped(
        name, defaultValue, [](const std::string& t) { return t; }, setStringForKey);
}

bool PelrikUserDefaultManager::setStringForKey(const std::string& name, const std::string& value) {
    return writeValueText(name, value);
}

bool PelrikUserDefaultManager::flush() { return qx::UserDefaults::getInstance()->flush(); }
