// The label factory: the font for each language, labels that follow the game's language, and
// widgets that take the new font when the language changes.
#include "engine/render/FontCache.h"
#include "engine/scene/Label.h"
#include "game/ui/LabelFactory.h"
#include "game/ui/chanceLabel.h"
#include "game/ui/highScoreLabel.h"
#include "game/ui/speedLabel.h"
#include "tests/game/GameFieldFixture.h"
#include <string>

using namespace qx;

namespace {

// Checks the path from a language code to the font on screen. The first two tests take the code
// straight to a font name and then to an installed face, without touching the game's language. The
// last two set that language through gm() and read the font names back from labels, first from
// ones made by the factory and then from those in a running game field. Text that already exists
// gets its new font through an explicit refresh after the language is selected, so that order
// matters.
class LabelFactoryTest : public GameFieldTest {};

TEST_F(LabelFactoryTest, EachLanguageGetsItsFont) {
    // The rows pin down the matching rules: case is ignored, "-" and "_" both separate the parts,
    // and "jap" falls back to Helvetica, so a bare prefix test for "ja" would fail. Chinese is
    // Simplified unless a TW or HK region or the Hant script says otherwise.
    struct Case {
        const char* code;
        const char* regular;
    } cases[] = {
        {"en", "Helvetica"},
        {"fr", "Helvetica"},
        {"ru", "Helvetica"},
        {"", "Helvetica"},
        {"jap", "Helvetica"},
        {"ja", "Noto Sans CJK JP"},
        {"JA", "Noto Sans CJK JP"},
        {"ko", "Noto Sans CJK KR"},
        {"ko_KR", "Noto Sans CJK KR"},
        {"zh", "Noto Sans CJK SC"},
        {"zh-CN", "Noto Sans CJK SC"},
        {"zh-Hans", "Noto Sans CJK SC"},
        {"zh-TW", "Noto Sans CJK TC"},
        {"zh_hk", "Noto Sans CJK TC"},
        {"zh-Hant-TW", "Noto Sans CJK TC"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LabelFactory::fontForLanguage(c.code), c.regular) << c.code;
        // Bold is a suffix on the regular name, so "zh-TW" must give "Noto Sans CJK TC-Bold".
        EXPECT_EQ(LabelFactory::fontForLanguage(c.code, LabelFactory::Weight::Bold), std::string(c.regular) + "-Bold")
            << c.code;
    }
}

TEST_F(LabelFactoryTest, TheCjkFontsAreInstalledInBothWeights) {
    FontCache* fonts = FontCache::getInstance();
    for (const char* code : {"ja", "ko", "zh", "zh-TW"}) {
        const FontFace regular = fonts->resolve(LabelFactory::fontForLanguage(code));
        const FontFace bold = fonts->resolve(LabelFactory::fontForLanguage(code, LabelFactory::Weight::Bold));
        // An assertion rather than an expectation, since the path and weight checks below mean
        // nothing for a face that was not resolved.
        ASSERT_TRUE(regular.isValid()) << code;
        EXPECT_NE(regular.path.find("NotoSansCJK"), std::string::npos) << code << ": " << regular.path;
        EXPECT_GT(bold.weight, regular.weight) << code;
    }
}

TEST_F(LabelFactoryTest, LabelsFollowTheGamesLanguage) {
    gm()->selectUserLanguage("en");
    Label* plain = LabelFactory::create("Best", 20, TextHAlignment::Center);
    Label* bold = LabelFactory::create("Tap", 30, TextHAlignment::Left, LabelFactory::Weight::Bold);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(plain->getSystemFontName(), "Helvetica");
    EXPECT_EQ(plain->getHorizontalAlignment(), TextHAlignment::Center);
    EXPECT_FLOAT_EQ(plain->getSystemFontSize(), 20);
    EXPECT_EQ(bold->getSystemFontName(), "Helvetica-Bold");

    gm()->selectUserLanguage("ja");
    EXPECT_EQ(LabelFactory::create("", 20)->getSystemFontName(), "Noto Sans CJK JP");
    LabelFactory::refreshFont(plain);
    LabelFactory::refreshFont(bold);
    EXPECT_EQ(plain->getSystemFontName(), "Noto Sans CJK JP");
    EXPECT_EQ(bold->getSystemFontName(), "Noto Sans CJK JP-Bold") << "the weight stays";
    // A null label must be accepted; the test passes here simply by getting through the call.
    LabelFactory::refreshFont(nullptr);
}

TEST_F(LabelFactoryTest, TheFieldsTextsTakeTheNewFontWithTheLanguage) {
    gm()->selectUserLanguage("en");
    startNewGame();
    gameLayer* field = this->field();
    // Reads the labels afresh on each call, so the same lambda serves before and after the switch.
    auto fonts = [field] {
        std::vector<std::string> names{
            field->getHud().getPerfectLabel()->getSystemFontName(),
            field->getHud().getBestLabel()->getBestText()->getSystemFontName(),
            field->getHud().getBestLabel()->getPerfectText()->getSystemFontName(),
        };
        // The captions of the bomb-chance button and the speed switch.
        for (Node* widget : {static_cast<Node*>(field->getHud().getChanceButton()),
                             static_cast<Node*>(field->getHud().getSpeedLabel())})
            for (Node* child : widget->getChildren())
                if (auto* label = dynamic_cast<Label*>(child)) names.push_back(label->getSystemFontName());
        return names;
    };
    // Three named texts plus two captions found among the widgets' direct children. Without this
    // count, a caption that the cast missed would drop out of the loops unnoticed.
    ASSERT_EQ(fonts().size(), 5u);
    for (const std::string& font : fonts())
        EXPECT_EQ(font, "Helvetica");
    gm()->selectUserLanguage("ko");
    field->refreshLocalize();
    for (const std::string& font : fonts())
        EXPECT_EQ(font, "Noto Sans CJK KR");
}

} // namespace
