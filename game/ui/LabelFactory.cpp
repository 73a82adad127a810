#include "game/ui/LabelFactory.h"
#include "game/flow/GameManager.h"
#include <cctype>

namespace {
// fontconfig maps it to the installed metric twin (Liberation Sans on Debian).
constexpr const char* kDefaultFont = "Helvetica";
constexpr const char* kBoldStyle = "-Bold";

// Han characters are drawn differently for each of these: the Japanese face would show
// Chinese text in Japanese forms.
constexpr const char* kJapanese = "Noto Sans CJK JP";
constexpr const char* kKorean = "Noto Sans CJK KR";
constexpr const char* kSimplifiedChinese = "Noto Sans CJK SC";
constexpr const char* kTraditionalChinese = "Noto Sans CJK TC";

std::string lowerCase(const std::string& text) {
    std::string out;
    for (char c : text)
        out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The CJK family for a lower-case code ("ja", "zh-tw", "ko_kr"), or null.
const char* cjkFamily(const std::string& code) {
    const std::string primary = code.substr(0, code.find_first_of("-_"));
    if (primary == "ja") return kJapanese;
    if (primary == "ko") return kKorean;
    if (primary != "zh") return nullptr;
    const std::string rest = primary.size() < code.size() ? code.substr(primary.size() + 1) : "";
    for (const char* traditional : {"hant", "tw", "hk", "mo"})
        if (rest.find(traditional) != std::string::npos) return kTraditionalChinese;
    return kSimplifiedChinese;
}

bool isBold(const std::string& family) { return family.ends_with(kBoldStyle); }
} // namespace

std::string LabelFactory::fontForLanguage(const std::string& languageCode, Weight weight) {
    const char* cjk = cjkFamily(lowerCase(languageCode));
    std::string family = cjk ? cjk : kDefaultFont;
    if (weight == Weight::Bold) family += kBoldStyle;
    return family;
}

std::string LabelFactory::currentFont(Weight weight) {
    return fontForLanguage(GameManager::getInstance()->getResolvedLanguage(), weight);
}

qx::Label* LabelFactory::create(const std::string& text, float fontSize, qx::TextHAlignment hAlign, Weight weight) {
    return qx::Label::createWithSystemFont(text, currentFont(weight), fontSize, qx::Size(), hAlign);
}

void LabelFactory::refreshFont(qx::Label* label) {
    if (!label) return;
    label->setSystemFontName(currentFont(isBold(label->getSystemFontName()) ? Weight::Bold : Weight::Regular));
}
