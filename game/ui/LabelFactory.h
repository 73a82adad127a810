#pragma once
// System-font labels in the font of the language the game shows. Japanese, Chinese and Korean
// get the CJK font of that language (its glyph forms, punctuation and metrics); every other
// language gets the default sans-serif (Latin, Cyrillic, Greek). Every system-font label of
// the game is made here, so the font is chosen in one place. Main thread only.
#include "engine/scene/Label.h"
#include <string>

class LabelFactory {
public:
    enum class Weight { Regular, Bold };

    // The font family for a language code (letter case ignored, "-" or "_" before a region):
    // "ja" and "ko" get their CJK font, "zh" the Simplified Chinese one ("zh-Hant", "zh-TW",
    // "zh-HK", "zh-MO" the Traditional one), any other code the default. Bold: the family
    // with the style "-Bold".
    static std::string fontForLanguage(const std::string& languageCode, Weight weight = Weight::Regular);
    // The font for the language the game shows now (GameManager's resolved language).
    static std::string currentFont(Weight weight = Weight::Regular);

    // A label in the current font; fontSize in points (callers scale it with
    // GameManager::getFontSize). Null when the engine cannot make the label.
    static qx::Label* create(const std::string& text, float fontSize,
                             qx::TextHAlignment hAlign = qx::TextHAlignment::Left, Weight weight = Weight::Regular);
    // After a language change: a label made here takes the current font, keeping its weight.
    static void refreshFont(qx::Label* label);
};
