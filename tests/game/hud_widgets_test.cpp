// The HUD widgets of the play field: the bitmap-font number label with its roll, the speed
// switch and getDur, the best line, the jewel counter and the bomb-chance button.
#include "_common/LocalizeManager.h"
#include "_common/StrUtil.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Label.h"
#include "game/flow/gameCustomizeInfo.h"
#include "game/flow/privateInfo.h"
#include "game/gameHud.h"
#include "game/spBlockBomb.h"
#include "game/spBombBadge.h"
#include "game/ui/chanceLabel.h"
#include "game/ui/highScoreLabel.h"
#include "game/ui/jewelLabel.h"
#include "game/ui/jewelShopBtn.h"
#include "game/ui/speedLabel.h"
#include "game/ui/uiFontLabel.h"
#include "tests/game/GameFieldFixture.h"

using namespace qx;

namespace {

// Puts single HUD widgets into a running main scene, drives them through their own calls or a tap,
// and checks their text, scale and effect. Many share state outside themselves: the speed switch
// sets the play speed in gm() and the speed of the physics world, and the best line and jewel
// counter show counts kept in gm(). Tests of timed behaviour advance frames with step(), so their
// results depend on the number and length of the steps. The last test builds a whole gameHud for
// several languages.
class HudWidgetsTest : public GameFieldTest {
protected:
    // The base fixture goes first, and the scene must run before any add(), which uses
    // mainScene::_this.
    void SetUp() override {
        GameFieldTest::SetUp();
        runMainScene();
    }
    template <class T> T* add(T* node) {
        // The scene takes the node as a child, which keeps it alive and updated while the test
        // uses it. It is returned with its own type, so create and add fit in one expression.
        mainScene::_this->addChild(node, 5000);
        return node;
    }
};

TEST_F(HudWidgetsTest, FontTypesCarryTheirColourAndBaseScale) {
    struct Case {
        int type;
        Color3B colour;
        float base;
    } cases[] = {{1, {10, 10, 10}, 0.6f},     {2, {240, 240, 240}, 0.36f}, {3, {240, 240, 240}, 3.0f},
                 {4, {240, 240, 240}, 0.72f}, {5, {250, 130, 0}, 0.3f},    {6, {240, 240, 240}, 0.8f},
                 {7, {251, 134, 13}, 0.34f},  {9, {255, 255, 255}, 1.0f}};
    for (const Case& c : cases) {
        uiFontLabel* label = add(uiFontLabel::create(c.type));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getColor(), c.colour) << c.type;
        EXPECT_FLOAT_EQ(label->getBaseScale(), c.base);
        EXPECT_FLOAT_EQ(label->getScale(), 1.f) << "without the base factor";
        // The qualified call goes past the label's own getter to the scale really applied. For
        // type 2 a setScale(0.5) gives 0.36 * 0.5 = 0.18 there, while the label's own scale leaves
        // out the base factor.
        EXPECT_FLOAT_EQ(label->Node::getScaleX(), c.base);
        label->setScale(0.5f);
        EXPECT_FLOAT_EQ(label->Node::getScaleX(), c.base * 0.5f);
        label->setString("123");
        // The label reports its size after scaling, and the Node version reports it before. Layout
        // code has to know which one it reads.
        EXPECT_FLOAT_EQ(label->getContentSize().width, label->Node::getContentSize().width * c.base * 0.5f);
    }
}

TEST_F(HudWidgetsTest, SetNumberRollsInEighteenStepsAndLandsOnTheTarget) {
    uiFontLabel* label = add(uiFontLabel::create(4));
    label->setNumber(0, false);
    label->setNumber(1800, true);
    // The list starts with the text right after setNumber(), because the first step is shown
    // without waiting for a frame.
    std::vector<std::string> shown{label->getString()};
    // The limit of 40 ends the loop if a roll never stops, and the check after it then fails.
    for (int i = 0; i < 40 && label->isRolling(); ++i) {
        step(1, 0.01f);
        shown.push_back(label->getString());
    }
    EXPECT_FALSE(label->isRolling());
    EXPECT_EQ(shown.front(), "100") << "the first step at once";
    // Each step adds 1800 / 18 = 100.
    EXPECT_EQ(shown[1], "200");
    EXPECT_EQ(shown.back(), "1,800");
    // One value shown at once plus 17 timed ones.
    EXPECT_EQ(shown.size(), 18u) << "18 steps of 0.01 s";
    // Downwards: it rolls down and stops at the target.
    label->setNumber(1000, true);
    // 800 / 18 is 44.44, and 1800 - 44.44 = 1755.56 loses its fraction.
    EXPECT_EQ(label->getString(), "1,755") << "1800 - 800 / 18, truncated";
    step(30, 0.01f);
    EXPECT_EQ(label->getString(), "1,000");
    // A new value stops the running roll.
    label->setNumber(5000, true);
    // Two steps leave the roll to 5000 unfinished. If setNumber(7, false) did not cancel it, the
    // 30 steps below would overwrite the 7.
    step(2, 0.01f);
    label->setNumber(7, false);
    step(30, 0.01f);
    EXPECT_EQ(label->getString(), "7");
    label->setCommaFlag(false);
    label->setNumber(1234567, false);
    EXPECT_EQ(label->getString(), "1234567");
}

// Every roll lands on its target exactly (a float step does not add up to it for large
// values) and every shown value keeps the separators, on the way up and down.
TEST_F(HudWidgetsTest, EveryRollLandsOnItsTargetWithSeparators) {
    const struct {
        // The pairs include differences smaller than 18, where a step is less than 1, rolls
        // downwards, and a target beyond 32 bits.
        std::uint64_t from, to;
    } cases[] = {{0, 1800}, {0, 1234567}, {999, 1000}, {5000, 3}, {0, 17}, {18, 0}, {7, 9876543210ull}};
    for (bool comma : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << (comma ? "" : " plain"));
            uiFontLabel* label = add(uiFontLabel::create(4));
            label->setCommaFlag(comma);
            label->setNumber(c.from, false);
            label->setNumber(c.to, true);
            std::vector<std::string> shown{label->getString()};
            for (int i = 0; i < 40 && label->isRolling(); ++i) {
                step(1, 0.01f);
                shown.push_back(label->getString());
            }
            EXPECT_FALSE(label->isRolling());
            // An upper bound, where the test above asks for exactly 18 values from 0 to 1800.
            EXPECT_LE(shown.size(), 18u);
            EXPECT_EQ(label->getNumber(), c.to);
            EXPECT_EQ(shown.back(), comma ? StrUtil::toNumberCommaVal(c.to) : std::to_string(c.to));
            // Starts at the old number, so the first value shown is also checked for moving the
            // right way.
            std::uint64_t last = c.from;
            for (const std::string& text : shown) {
                std::string digits;
                for (char ch : text)
                    if (ch != ',') digits += ch;
                // ASSERT, because std::stoull throws on an empty string.
                ASSERT_FALSE(digits.empty());
                const std::uint64_t v = std::stoull(digits);
                // Formatting the parsed number again must give the same text, which catches a
                // missing or misplaced comma in the middle of a roll.
                EXPECT_EQ(text, comma ? StrUtil::toNumberCommaVal(v) : digits);
                // Values may repeat but not turn back or pass the target. From 5000 to 3 each one
                // must lie between 3 and the one before.
                EXPECT_TRUE(c.to >= c.from ? v >= last && v <= c.to : v <= last && v >= c.to) << text;
                last = v;
            }
        }
    }
}

// The speed is one of the player's settings: a tap stores it at once, and the next start
// plays at it.
TEST_F(HudWidgetsTest, TheChosenSpeedSurvivesARestart) {
    speedLabel* speed = add(speedLabel::create());
    speed->setPosition(600, 600);
    step();
    // A point in the switch's own coordinates, turned into world coordinates for the tap.
    const Vec2 at = speed->convertToWorldSpace(Vec2(140, 110));
    tap(at, at);
    ASSERT_DOUBLE_EQ(gm()->getPlaySpeed(), 1.5);
    EXPECT_EQ(_adsManager::getInstance()->fullAdsRequests(), 0) << "no network: no interstitial asked";
    // A restart: the settings are read back from the file.
    gm()->resetSettingsToDefaults();
    ASSERT_DOUBLE_EQ(gm()->getPlaySpeed(), 1.0);
    privateInfo().load();
    EXPECT_DOUBLE_EQ(gm()->getPlaySpeed(), 1.5);
    EXPECT_FLOAT_EQ(speedLabel::getDur(0.3f), 0.2f);
    speedLabel* again = add(speedLabel::create());
    // A newly made switch applies the loaded speed to the physics world, which runs at twice the
    // play speed: 2 * 1.5 = 3.
    EXPECT_FLOAT_EQ(physicsManager::getInstance()->getWorld()->getSpeed(), 3.f);
    EXPECT_NE(again->getText()->getString().find("x1.5"), std::string::npos);
}

TEST_F(HudWidgetsTest, ScaleForWidthFitsAndIsKeptBySetString) {
    uiFontLabel* label = add(uiFontLabel::create(3));
    // Sets the widest size and the largest scale before there is any text, so the fit has to be
    // worked out again at each setString().
    label->setScaleForWidth(600, 1.0f);
    label->setString("1");
    EXPECT_FLOAT_EQ(label->getScale(), 1.f) << "short text: the maximum";
    label->setString("123456789012");
    EXPECT_NEAR(label->getContentSize().width, 600, 0.5) << "long text: fitted";
    EXPECT_LT(label->getScale(), 1.f);
}

TEST_F(HudWidgetsTest, TheSpeedSwitchCyclesAndDrivesDurationsAndThePhysics) {
    speedLabel* speed = add(speedLabel::create());
    PhysicsWorld* world = physicsManager::getInstance()->getWorld();
    EXPECT_FLOAT_EQ(world->getSpeed(), 2.f);
    EXPECT_FLOAT_EQ(speedLabel::getDur(0.3f), 0.3f);
    // The order of the presses from 1.0, ending where it began, so the arrow checks below start at
    // 1.0 again.
    const double cycle[] = {1.5, 2.0, 1.0};
    for (double want : cycle) {
        speed->speedUp();
        EXPECT_DOUBLE_EQ(gm()->getPlaySpeed(), want);
        EXPECT_FLOAT_EQ(world->getSpeed(), float(2 * want));
        // Durations shrink as the speed grows: 0.3 becomes 0.2 at 1.5 and 0.15 at 2.0.
        EXPECT_FLOAT_EQ(speedLabel::getDur(0.3f), float(0.3 / want));
    }
    // The arrows: every 0.5 s at 1.0, every 0.167 s at 2.0.
    const int lit = speed->getLitArrow();
    // 31 frames are just over half a second, enough for one move at 1.0. The modulo covers the
    // wrap from the last of five arrows to the first.
    step(31);
    EXPECT_EQ(speed->getLitArrow(), (lit + 1) % 5);
    speed->speedUp();
    speed->speedUp(); // 2.0
    step(31);         // the pending 0.5 s move happens, then faster ones
    const int at = speed->getLitArrow();
    // 21 frames are 0.35 s, time for two moves of 0.167 s and not for a third.
    step(21);
    EXPECT_EQ(speed->getLitArrow(), (at + 2) % 5);
    // A speed of 0 would mean dividing by zero, so getDur() has to return the duration as it was
    // given.
    gm()->setPlaySpeed(0);
    EXPECT_FLOAT_EQ(speedLabel::getDur(0.3f), 0.3f) << "a broken speed leaves durations alone";
}

TEST_F(HudWidgetsTest, TheBestLineShowsOnlyWhatIsAboveZeroAndBlinksANewBest) {
    highScoreLabel* best = add(highScoreLabel::create());
    EXPECT_FLOAT_EQ(best->getContentSize().width, 0) << "nothing yet";
    EXPECT_FALSE(best->getBestText()->isVisible());
    EXPECT_FALSE(best->getPerfectText()->isVisible());
    best->chkScore(12345);
    EXPECT_EQ(gm()->getHighScore(), 12345u);
    EXPECT_EQ(gm()->bestChangedFlag, 1);
    EXPECT_EQ(best->getBestText()->getString(), LocalizeManager::getInstance()->getString("TEXT_BEST") + ":12,345");
    EXPECT_TRUE(best->getBestText()->isVisible());
    EXPECT_GT(best->getContentSize().width, 0);
    // Cleared by hand, so the next check shows that a lower score does not set it again.
    gm()->bestChangedFlag = 0;
    best->chkScore(100);
    EXPECT_EQ(gm()->getHighScore(), 12345u) << "not a best";
    EXPECT_EQ(gm()->bestChangedFlag, 0);
    best->chkPerfect(3);
    EXPECT_EQ(best->getPerfectText()->getString(), "(P:3)");
    EXPECT_EQ(gm()->getHighPerfect(), 3u);
    // The perfect text is placed at the line's content width, right behind the best text.
    EXPECT_FLOAT_EQ(best->getPerfectText()->getPositionX(), best->getContentSize().width);
}

TEST_F(HudWidgetsTest, TheJewelCounterShowsThePlayersJewelsOrAFixedValue) {
    gm()->setJewelCnt(1234);
    // With -1 the label shows the count kept in gm(), while the 25 further down is shown as given,
    // whatever the player owns.
    jewelLabel* own = add(jewelLabel::create(-1, false));
    EXPECT_EQ(own->getNumberLabel()->getString(), "1,234");
    gm()->setJewelCnt(7);
    // Reads the count again after it was changed in gm().
    own->refresh();
    EXPECT_EQ(own->getNumberLabel()->getString(), "7");
    EXPECT_FLOAT_EQ(own->getNumberLabel()->getPositionX(), 0) << "the pair ends at the position";
    jewelLabel* price = add(jewelLabel::create(25, true));
    EXPECT_EQ(price->getNumberLabel()->getString(), "25");
    EXPECT_GT(price->getNumberLabel()->getPositionX(), 0) << "a fixed value is centred";
    EXPECT_EQ(price->getNumberLabel()->getColor(), Color3B(20, 20, 20));
    jewelShopBtn* plain = add(jewelShopBtn::create(false));
    EXPECT_FLOAT_EQ(plain->getScale(), 0.56f);
    EXPECT_EQ(plain->getContentSize(), Size(200, 100));
}

TEST_F(HudWidgetsTest, TheBombChanceButtonShowsItsCountAndEnablesOnlyWithAChance) {
    chanceLabel* button = add(chanceLabel::create());
    // Creating the button also registers it in a static pointer, through which other code can
    // reach it.
    EXPECT_EQ(chanceLabel::_this, button);
    ASSERT_NE(button->getBomb(), nullptr);
    ASSERT_NE(button->getBomb()->getBadge(), nullptr);
    button->setChanceCnt(3, true);
    EXPECT_TRUE(button->isChanceEnabled());
    EXPECT_EQ(button->getBomb()->getBadge()->getCountLabel()->getString(), "3");
    EXPECT_FALSE(button->setEnable(false));
    button->setChanceCnt(0, false);
    EXPECT_FALSE(button->isChanceEnabled()) << "no chance and no video to offer";
    // The video icon takes the place of the count at 0, even though the button is disabled here.
    EXPECT_TRUE(button->getBomb()->getBadge()->getVideoIcon()->isVisible());
    button->setChanceCnt(1500, false);
    // The badge shows at most 999, however many chances there are.
    EXPECT_EQ(button->getBomb()->getBadge()->getCountLabel()->getString(), "999");
    button->removeFromParent();
    // Gives the scene a frame to let go of the removed button. The static pointer must be null
    // afterwards, or it would point to a destroyed object.
    step();
    EXPECT_EQ(chanceLabel::_this, nullptr);
}

// Localised texts are data: only the first integer conversion takes the value.
TEST_F(HudWidgetsTest, ACountGoesIntoTheFirstIntegerConversionOfAText) {
    // The value goes into the first integer conversion, whatever its length or sign letter, and %%
    // becomes a single %. Other conversions stay as text: "%u / %d" gives "3 / %d" and "%s x%d"
    // gives "%s x3". Passed to printf with one integer, such patterns would be undefined
    // behaviour.
    struct Case {
        const char* pattern;
        const char* shown;
    } cases[] = {
        {"Score x%d", "Score x3"},      {"x%lld!", "x3!"},   {"%u / %d", "3 / %d"},
        {"100%% x%i", "100% x3"},       {"%s x%d", "%s x3"}, {"no number", "no number"},
        {"ends with %", "ends with %"}, {"%ld%%", "3%"},     {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gameHud::formatCount(c.pattern, 3), c.shown) << c.pattern;
    // No separators are added to large counts here, unlike in the number label.
    EXPECT_EQ(gameHud::formatCount("x%lld", 100000), "x100000");
}

} // namespace

namespace {

// The perfect banner in each of a few languages: the title and the multiplier filled into the
// localised pattern, never a key or a bare placeholder.
TEST_F(HudWidgetsTest, ThePerfectBannerShowsItsTextsWithTheMultiplier) {
    LocalizeManager* texts = LocalizeManager::getInstance();
    gameCustomizeInfo().init();
    for (PelrikLanguageType language : {PelrikLanguageType::English, PelrikLanguageType::Korean,
                                        PelrikLanguageType::Russian, PelrikLanguageType::Japanese}) {
        // Selected before the HUD is built, so that its texts are looked up in this language.
        texts->setSelectLanguage(language);
        // A new HUD on a new field for each language, so no label from the language before is left
        // on it.
        gameHud hud;
        Node* field = add(Node::create());
        ASSERT_TRUE(hud.build(field, GameManager::getInstance()->getWinSize(), Vec2(320, 1000)));
        Node* banner = hud.addPerfectBanner(7);
        ASSERT_NE(banner, nullptr);
        std::vector<std::string> shown;
        // Collects the banner's labels in child order: the title comes first and the multiplier
        // second.
        for (Node* child : banner->getChildren())
            if (auto* label = dynamic_cast<Label*>(child)) shown.push_back(label->getString());
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0], texts->getString("TEXT_PERFECT2") + " !!");
        EXPECT_EQ(shown[1], LocalizeManager::formatNumber(texts->getString("TEXT_SCORE_XN"), 7));
        for (const std::string& text : shown) {
            // A key in the shown text would mean that the lookup found no translation, and a %
            // that the pattern was never filled in.
            EXPECT_EQ(text.find("TEXT_"), std::string::npos) << text;
            EXPECT_EQ(text.find('%'), std::string::npos) << text;
        }
        EXPECT_NE(shown[1].find('7'), std::string::npos) << shown[1];
        // Removed before the next round, so that the fields do not pile up in the scene.
        field->removeFromParent();
    }
}

} // namespace
