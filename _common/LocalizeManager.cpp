#include "_common/LocalizeManager.h"
#include "_common/PlatformManager.h"
#include "_common/StrUtil.h"
#include "engine/platform/FileUtils.h"
#include <algorithm>

namespace {

struct LanguageInfo {
    const char* iso;        // what getLanguageIso gives when enabled
    const char* deviceCode; // the device language code that selects it
    const char* title;      // column title in the table files, "" for none
};

// Indexed by PelrikLanguageType.
constexpr LanguageInfo kLanguages[LocalizeManager::kLanguageCount] = {
    {"en", "en", "English"}, {"zh", "zh", "Chinese"},  {"fr", "fr", "French"}, {"it", "it", "Italian"},
    {"de", "de", "German"},  {"es", "es", "Spanish"},  {"en", "nl", ""},       {"ru", "ru", "Russian"},
    {"ko", "ko", "Korean"},  {"ja", "ja", "Japanese"}, {"hu", "hu", ""},       {"pt", "pt", "Portuguese"},
    {"ar", "ar", ""},        {"no", "nb", ""},         {"pl", "pl", ""},       {"th", "th", ""},
};

const LanguageInfo* infoOf(PelrikLanguageType language) {
    const int i = static_cast<int>(language);
    return i >= 0 && i < LocalizeManager::kLanguageCount ? &kLanguages[i] : nullptr;
}

// Lines at '\n'. A '\r' before it goes too, so that a table saved with Windows line ends
// reads as the same table.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::string trimChars(const std::string& text, const char* chars) {
    const std::size_t first = text.find_first_not_of(chars);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(chars) - first + 1);
}

std::string newlines(const std::string& text) { return StrUtil::ReplaceString(text, "\\n", "\n"); }

std::string readResource(const std::string& fullPath) {
    return qx::FileUtils::getInstance()->getStringFromFile(fullPath, qx::FileUtils::kMaxTextResourceBytes);
}

} // namespace

LocalizeManager::LocalizeManager() { resetForTesting(); }

void LocalizeManager::resetForTesting() {
    _selected = PelrikLanguageType::Auto;
    _enabled.fill(false);
    _enabled[int(PelrikLanguageType::English)] = true;
    _enabled[int(PelrikLanguageType::Korean)] = true;
    _enabled[int(PelrikLanguageType::Japanese)] = true;
    _table.clear();
    _tableFiles = {kCommonTableFile};
}

void LocalizeManager::setEnableLanguage(PelrikLanguageType language, bool enabled) {
    if (infoOf(language)) _enabled[int(language)] = enabled;
}

bool LocalizeManager::isEnabledLanguage(PelrikLanguageType language) const {
    return infoOf(language) && _enabled[int(language)];
}

void LocalizeManager::addCsvFileName(const std::string& name) { _tableFiles.push_back(name); }

void LocalizeManager::setSelectLanguage(PelrikLanguageType language) {
    _selected = language;
    resetLocalizedString();
}

PelrikLanguageType LocalizeManager::getEffectiveLanguage() const {
    return _selected == PelrikLanguageType::Auto ? getCurrentLanguage() : _selected;
}

PelrikLanguageType LocalizeManager::getCurrentLanguage() {
    return getCurrentLanguage(PlatformManager::getInstance()->getDeviceLanguageCode());
}

PelrikLanguageType LocalizeManager::getCurrentLanguage(const std::string& code) {
    const std::string lower = StrUtil::ToLower(code);
    for (int i = 0; i < kLanguageCount; ++i)
        if (lower == kLanguages[i].deviceCode) return PelrikLanguageType(i);
    return PelrikLanguageType::English;
}

std::string LocalizeManager::getLanguageIso(PelrikLanguageType language) const {
    const LanguageInfo* info = infoOf(language);
    return info && isEnabledLanguage(language) ? info->iso : "en";
}

std::string LocalizeManager::getColumnTitle(PelrikLanguageType language) {
    const LanguageInfo* info = infoOf(language);
    return info ? info->title : "";
}

void LocalizeManager::resetLocalizedString() {
    _table.clear();
    const PelrikLanguageType language = getEffectiveLanguage();
    readStringsFile(language);
    for (const std::string& name : _tableFiles)
        readTableFile(name, language);
}

void LocalizeManager::readStringsFile(PelrikLanguageType language) {
    qx::FileUtils* files = qx::FileUtils::getInstance();
    std::string path = files->fullPathForFilename("Localized_" + getLanguageIso(language));
    if (path.empty()) path = files->fullPathForFilename("Localized_en");
    if (path.empty()) return;
    for (const std::string& line : splitLines(readResource(path))) {
        // Comment lines go whole, and with them any line holding an address ("https://").
        if (line.find("/*") != std::string::npos || line.find("//") != std::string::npos ||
            line.find("*/") != std::string::npos)
            continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        // The character before '=' is the space (or the closing mark) of `"key" = `.
        const std::string keyPart = equals > 0 ? line.substr(0, equals - 1) : std::string();
        const std::string key = trimChars(trimChars(keyPart, " \t"), "\"");
        std::string value = trimChars(line.substr(equals + 1), " \t");
        value.erase(0, std::min(value.find_first_not_of('"'), value.size()));
        while (!value.empty() && value.back() == ';')
            value.pop_back();
        while (!value.empty() && value.back() == '"')
            value.pop_back();
        _table[key] = newlines(value);
    }
}

void LocalizeManager::readTableFile(const std::string& name, PelrikLanguageType language) {
    const std::string path = qx::FileUtils::getInstance()->fullPathForFilename(name);
    if (path.empty()) return;
    const std::string languageTitle = getColumnTitle(language);
    int languageColumn = -1, englishColumn = -1;
    bool header = true;
    for (const std::string& line : splitLines(readResource(path))) {
        std::vector<std::string> fields = StrUtil::getTokens(line, ",");
        if (fields.size() < 2) break; // an empty line ends the table
        for (std::string& field : fields)
            field = StrUtil::Trim(field);
        if (header) {
            header = false;
            for (int c = 1; c < int(fields.size()); ++c) {
                if (fields[c] == "English") englishColumn = c;
                if (!languageTitle.empty() && fields[c] == languageTitle) {
                    languageColumn = c;
                    break;
                }
            }
            continue;
        }
        if (languageColumn < 0 && englishColumn < 0) break;
        const int n = int(fields.size());
        std::string value;
        if (languageColumn >= 0 && languageColumn < n)
            value = fields[languageColumn];
        else if (englishColumn >= 0 && englishColumn < n)
            value = fields[englishColumn];
        value = newlines(value);
        if (!value.empty() && value.back() == '"') value.pop_back();
        if (!value.empty()) _table[fields[0]] = std::move(value);
    }
}

const std::string& LocalizeManager::getString(const std::string& key, const char* /*comment*/) {
    if (_table.empty()) resetLocalizedString();
    if (auto it = _table.find(key); it != _table.end()) return it->second;
    return *_untranslated.insert(key).first;
}

bool LocalizeManager::hasString(const std::string& key) {
    if (_table.empty()) resetLocalizedString();
    return _table.count(key) != 0;
}

std::string LocalizeManager::getLocalizeFileName(const std::string& name) const {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return name;
    const std::string base = name.substr(0, dot), extension = name.substr(dot);
    const std::string lower = StrUtil::ToLower(extension);
    if (lower == ".wav" || lower == ".mp3") return name;
    const PelrikLanguageType language = getEffectiveLanguage();
    if (!isEnabledLanguage(language)) return name;
    const std::string candidate = base + "_" + getLanguageIso(language) + extension;
    return qx::FileUtils::getInstance()->isFileExist(candidate) ? candidate : name;
}

std::string LocalizeManager::formatNumber(const std::string& pattern, long long value) {
    std::string out;
    bool filled = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%' || i + 1 >= pattern.size()) {
            out += pattern[i];
            continue;
        }
        if (pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < pattern.size() && (pattern[j] == 'l' || pattern[j] == 'h'))
            ++j;
        if (!filled && j < pattern.size() && (pattern[j] == 'd' || pattern[j] == 'i' || pattern[j] == 'u')) {
            out += std::to_string(value);
            filled = true;
            i = j;
            continue;
        }
        out += pattern[i];
    }
    return out;
}
