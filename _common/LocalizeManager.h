#pragma once
// Texts by localisation key, in the selected language or the device's.
//
// The text table is filled from resource files found through FileUtils' search paths: first
// the strings file "Localized_<iso>" of the language (lines "key" = "value";), then every
// table file (comma-separated, a header of language titles, keys in the first column) in the
// order added. A later entry for a key replaces an earlier one. The table is read lazily by
// the first getString and again on every language selection, so enable languages and add
// table files before the first text is asked for. A key without an entry is its own text.
// Main thread only.
#include "_common/Singleton.h"
#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

enum class PelrikLanguageType : int {
    English = 0,
    Chinese = 1,
    French = 2,
    Italian = 3,
    German = 4,
    Spanish = 5,
    Dutch = 6,
    Russian = 7,
    Korean = 8,
    Japanese = 9,
    Hungarian = 10,
    Portuguese = 11,
    Arabic = 12,
    Norwegian = 13,
    Polish = 14,
    Thai = 15,
    Auto = 9999, // follow the device language
};

class LocalizeManager : public Singleton<LocalizeManager> {
public:
    static constexpr int kLanguageCount = 16; // English .. Thai
    // The table file every run reads first.
    static constexpr const char* kCommonTableFile = "commonlib/string/Common_Localized.csv";

    // Only enabled languages have strings files and per-language resource names of their own
    // (getLanguageIso); the tables' columns do not depend on the flags. English, Korean and
    // Japanese start enabled. A number outside English .. Thai is ignored.
    void setEnableLanguage(PelrikLanguageType language, bool enabled);
    bool isEnabledLanguage(PelrikLanguageType language) const;
    // Appends a table file; it is read from the next reload on.
    void addCsvFileName(const std::string& name);
    const std::vector<std::string>& getCsvFileNames() const { return _tableFiles; }

    // Selects a language (or Auto) and reloads the table.
    void setSelectLanguage(PelrikLanguageType language);
    void setSelectAutoLanguage() { setSelectLanguage(PelrikLanguageType::Auto); }
    // The selected language, Auto when it follows the device.
    PelrikLanguageType getLanguageType() const { return _selected; }
    // The selected language, or the device's when Auto is selected (asked anew each time).
    PelrikLanguageType getEffectiveLanguage() const;

    // The language of the device language code (PlatformManager), and of a code: "en", "zh",
    // "fr", "it", "de", "es", "nl", "ru", "ko", "ja", "hu", "pt", "ar", "nb", "pl", "th" (letter
    // case ignored); English for any other text.
    static PelrikLanguageType getCurrentLanguage();
    static PelrikLanguageType getCurrentLanguage(const std::string& code);
    // The ISO 639-1 code of a language; "en" when it is not enabled or has none of its own
    // (Dutch, Auto, a number outside the table).
    std::string getLanguageIso(PelrikLanguageType language) const;
    // The title of a language's column in the table files; empty for the languages that have
    // none (Dutch, Hungarian, Arabic, Norwegian, Polish, Thai).
    static std::string getColumnTitle(PelrikLanguageType language);

    // Empties the table, then reads the strings file and the table files.
    void resetLocalizedString();

    // The text of key: the table's entry, or the key itself when there is none. An entry is
    // valid until the next reload (a language selection); the key's own text, for a key
    // without entry, stays valid for the life of the process. comment is for translators only.
    const std::string& getString(const std::string& key, const char* comment = nullptr);
    // Whether the table has an entry for key (read lazily as getString does).
    bool hasString(const std::string& key);

    // The variant of a resource file name for the effective language, "title_ko.png" for
    // "title.png" in Korean, when the language is enabled and that file exists; the name
    // unchanged otherwise, and always for sound files (".wav", ".mp3").
    std::string getLocalizeFileName(const std::string& name) const;

    // Replaces the first integer conversion of pattern ("%d", "%i", "%u", "%lld", ...) by value
    // and "%%" by "%"; anything else is kept as it stands. Localised formats come from files,
    // so they are never handed to printf.
    static std::string formatNumber(const std::string& pattern, long long value);

    // Back to the start values (tests).
    void resetForTesting();

private:
    friend class Singleton<LocalizeManager>;
    LocalizeManager();

    void readStringsFile(PelrikLanguageType language);
    void readTableFile(const std::string& name, PelrikLanguageType language);

    PelrikLanguageType _selected = PelrikLanguageType::Auto;
    std::array<bool, kLanguageCount> _enabled{};
    std::map<std::string, std::string> _table;
    std::vector<std::string> _tableFiles;
    // Keys asked for without an entry: getString hands out references to them, so they are
    // kept for good (the code asks for a bounded set of keys).
    std::set<std::string> _untranslated;
};
