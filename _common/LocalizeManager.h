#pragma once
// Texts by localisation key, and the languages the game offers. Until the text tables are
// loaded, a key stands for itself.
#include "_common/Singleton.h"
#include <array>
#include <string>

class LocalizeManager : public Singleton<LocalizeManager> {
public:
    static constexpr int kLanguageCount = 16;
    static constexpr int kAutoLanguage = 9999;

    std::string getString(const std::string& key) const { return key; }

    void setEnableLanguage(int language, bool enabled) {
        if (language >= 0 && language < kLanguageCount) _enabled[language] = enabled;
    }
    bool isEnabledLanguage(int language) const {
        return language >= 0 && language < kLanguageCount && _enabled[language];
    }
    // Its ISO code; "en" when the language is not enabled or has none of its own.
    std::string getLanguageIso(int language) const {
        static const std::array<const char*, kLanguageCount> iso = {"en", "zh", "fr", "it", "de", "es", "en", "ru",
                                                                    "ko", "ja", "hu", "pt", "ar", "no", "pl", "th"};
        return isEnabledLanguage(language) ? iso[language] : "en";
    }
    void setSelectLanguage(int language) { _selected = language; }
    void setSelectAutoLanguage() { _selected = kAutoLanguage; }
    int getLanguageType() const { return _selected; }

private:
    friend class Singleton<LocalizeManager>;
    LocalizeManager() = default;
    // English, Korean and Japanese from the start.
    std::array<bool, kLanguageCount> _enabled{true, false, false, false, false, false, false, false,
                                              true, true,  false, false, false, false, false, false};
    int _selected = kAutoLanguage;
};
