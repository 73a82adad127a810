// The aim guide's dot stream, the help arrow and the first-play tutorial.
#include "_common/LocalizeManager.h"
#include "_common/widgets/spriteButton.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/flow/privateInfo.h"
#include "game/spGuideArrow.h"
#include "game/spHelpArrow.h"
#include "game/spHelpDesc.h"
#include "game/ui/chanceLabel.h"
#include "tests/game/GameFieldFixture.h"
#include <algorithm>
#include <vector>

using namespace qx;

namespace {

// Drives the aiming and first-play helpers of the field in a running scene. The guide tests build
// a spGuideArrow and measure its child dots, while the tutorial tests start a game and look at
// what the field created. The flag isFirstHelpClose() links the latter: while it is false a new
// game shows the tutorial, and once OK has set it the game shows the help arrow instead. restart()
// reads that flag back from the settings file, so what a test expects after it must have been
// saved before.
class GuidesTest : public GameFieldTest {
protected:
    // A player who has not closed the tutorial yet starts a new game.
    void startFirstGame() {
        // Must come before startGame(), where the choice between tutorial and help arrow depends
        // on this flag.
        gm()->setFirstHelpClose(false);
        runMainScene();
        gm()->startGame(-1, "");
        ASSERT_NE(field(), nullptr);
        // Waits with a limit, so a field that never gets to aiming fails the test and does not
        // hang it.
        ASSERT_TRUE(runUntil([] { return field()->isAiming(); }, 600));
    }
    void tapAt(const Vec2& at) { tap(at, at); }
    Vec2 okPosition() {
        spriteButton* ok = field()->getHelpDesc()->getOkButton();
        // The button's position is relative to its parent, while a tap needs world coordinates, so
        // the parent does the conversion.
        return ok->getParent()->convertToWorldSpace(ok->getPosition());
    }
    // A new run of the program on the same data folder: the settings file read again.
    void restart() {
        // The order matters: the game scene is left first and the steps let the change happen.
        // Then the singletons are reset, and the file is read last, since a later reset would wipe
        // the loaded values.
        gm()->changeScene(SCENE_MAIN, false);
        step(2);
        mainScene::resetForTesting();
        gm()->resetForTesting();
        privateInfo().load();
        runMainScene();
    }
    static std::vector<Node*> dots(Node* arrow) {
        // Returns a copy of the child list, which a caller may sort without touching the node. The
        // pointers own nothing.
        return std::vector<Node*>(arrow->getChildren().begin(), arrow->getChildren().end());
    }
};

TEST_F(GuidesTest, TheGuideStartsWithFourteenEvenlySpacedShrinkingDots) {
    runMainScene();
    // This guide is never added to a scene, so the RefPtr keeps it alive. No frame runs either, so
    // the dots are still at their first places.
    RefPtr<spGuideArrow> arrow(spGuideArrow::create());
    const std::vector<Node*> d = dots(arrow.get());
    ASSERT_EQ(d.size(), 14u);
    for (std::size_t i = 0; i < d.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(d[i]->getPositionX(), 0);
        // Dot 1 stands at 21.43 and dot 13 at 278.57. The scale falls from 0.12 at the bottom to
        // about 0.027 at the top.
        EXPECT_NEAR(d[i]->getPositionY(), 300.f * float(i) / 14.f, 1e-3);
        EXPECT_NEAR(d[i]->getScale(), (14.f - float(i)) / 14.f * 0.1f + 0.02f, 1e-5);
        EXPECT_EQ(d[i]->getLocalZOrder(), 10);
        EXPECT_EQ(static_cast<Sprite*>(d[i])->getColor(), Color3B(255, 255, 160));
    }
    EXPECT_NEAR(d.back()->getScale(), 0.0271f, 1e-4);
}

TEST_F(GuidesTest, AtAnyPlaySpeedTheDotsKeepTheirSpacingAndTravelFasterWithTheSpeed) {
    runMainScene();
    for (float speed : {1.f, 2.f}) {
        SCOPED_TRACE(speed);
        gm()->setPlaySpeed(speed);
        RefPtr<spGuideArrow> arrow(spGuideArrow::create());
        mainScene::_this->addChild(arrow.get());
        step(240); // long enough for every first dot to be gone
        std::vector<Node*> d = dots(arrow.get());
        // Sorted from the top down, since the order of the children need not be the order of their
        // heights.
        std::sort(d.begin(), d.end(), [](Node* a, Node* b) { return a->getPositionY() > b->getPositionY(); });
        // One dot more or less than 14 is allowed, because dots leave at the top and start at the
        // bottom at different moments.
        ASSERT_GE(d.size(), 13u);
        ASSERT_LE(d.size(), 15u);
        // The even gap is 21.43. The tolerance covers dots that can start only on a frame: at play
        // speed 2 one frame moves them 2 points.
        for (std::size_t i = 1; i < d.size(); ++i)
            EXPECT_NEAR(d[i - 1]->getPositionY() - d[i]->getPositionY(), 300.f / 14.f, 2.5f) << i;
        // 300 points in 5 s at play speed 1: 60 points a second, 120 at play speed 2.
        Node* watched = d[d.size() / 2];
        // Holds the dot in case the guide drops it during the next steps, so reading it afterwards
        // stays valid. A dot from the middle has room for the 30 or 60 points it travels.
        RefPtr<Node> keep(watched);
        const float y0 = watched->getPositionY();
        step(30);
        EXPECT_NEAR(watched->getPositionY() - y0, 0.5f * 60.f * speed, 1.f);
        EXPECT_LT(watched->getScale(), 0.12f);
        // Takes the guide out of the scene, so that the next speed is measured with a single guide
        // running.
        arrow->removeFromParent();
    }
}

TEST_F(GuidesTest, ANewPlayersFirstGameShowsTheTutorialOverTheTopControls) {
    startFirstGame();
    spHelpDesc* tutorial = field()->getHelpDesc();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_EQ(tutorial->getLocalZOrder(), 200000);
    EXPECT_EQ(field()->getHelpArrow(), nullptr);
    EXPECT_FALSE(gm()->isFirstHelpClose()) << "stored only when closed";
    const float W = gm()->getWinSize().width, H = gm()->getWinSize().height;

    // Four lit ellipses over the menu and jewels, the best and score, the bomb chance, the speed.
    const struct {
        Vec2 at;
        float heightFactor;
    } holes[] = {{{60, H - 50}, 0.7f}, {{W / 2, H - 50}, 1.f}, {{W - 60, H - 50}, 0.6f}, {{W - 60, H - 170}, 0.6f}};
    Node* stencil = tutorial->getStencil();
    ASSERT_NE(stencil, nullptr);
    ASSERT_EQ(stencil->getChildrenCount(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        Node* hole = stencil->getChildren()[i];
        EXPECT_EQ(hole->getPosition(), holes[i].at) << i;
        EXPECT_FLOAT_EQ(hole->getScaleX(), 1.8f) << i;
        // The height factor flattens the ellipse: the first hole is 1.8 wide and 1.8 * 0.7 = 1.26
        // high in scale.
        EXPECT_FLOAT_EQ(hole->getScaleY(), 1.8f * holes[i].heightFactor) << i;
    }
    // The notes, each beginning at the end of its guide line.
    const struct {
        Vec2 at;
        const char* key;
    } notes[] = {{{100, H - 590}, "MSG_HELP_05"},
                 {{W / 2 - 150, H - 500}, "MSG_HELP_02"},
                 {{W / 2 - 10, H - 390}, "MSG_HELP_01"},
                 {{W / 2 + 110, H - 280}, "MSG_HELP_04"}};
    std::vector<Label*> labels;
    // The labels are collected in child order, and index i then pairs each one with its row in
    // notes.
    for (Node* child : tutorial->getChildren())
        if (auto* label = dynamic_cast<Label*>(child)) labels.push_back(label);
    ASSERT_EQ(labels.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(labels[i]->getPosition(), notes[i].at) << i;
        EXPECT_EQ(labels[i]->getString(), LocalizeManager::getInstance()->getString(notes[i].key)) << i;
        EXPECT_EQ(labels[i]->getAnchorPoint(), Vec2(0, 0.5f)) << i;
    }
    // Every guide line is two strokes ending 4 points short of its note; the last stroke of
    // each is horizontal and 36 long.
    std::vector<Sprite*> strokes;
    // The z order of 100 separates the strokes of the guide lines from the tutorial's other
    // sprites.
    for (Node* child : tutorial->getChildren())
        if (auto* s = dynamic_cast<Sprite*>(child); s && child->getLocalZOrder() == 100) strokes.push_back(s);
    ASSERT_EQ(strokes.size(), 8u);
    for (std::size_t i = 0; i < 4; ++i) {
        Sprite* across = strokes[2 * i + 1];
        // The 40 is the stroke's length of 36 plus the gap of 4. For the first note, at x = 100,
        // the stroke runs from 60 to 96.
        EXPECT_EQ(across->getPosition(), notes[i].at - Vec2(40, 0)) << i;
        EXPECT_FLOAT_EQ(across->getRotation(), 90) << i;
        // Lengths are checked as scale times 11, so 36 points need a scaleY of about 3.27. The
        // rotation of 90 lays that long side flat.
        EXPECT_NEAR(across->getScaleY() * 11, 36, 1e-3) << i;
        EXPECT_NEAR(across->getScaleX() * 11, 2, 1e-4) << i;
    }
    EXPECT_EQ(tutorial->getOkButton()->getPosition(), Vec2(W / 2, 180));
}

TEST_F(GuidesTest, WhileTheTutorialIsShownTouchesMissingOkDoNothing) {
    startFirstGame();
    const Vec2 L = field()->getLaunchPoint();
    // Taken before the touches, so a chance spent by one of them would show as a difference.
    const std::uint64_t chances = field()->getBombs().getBombChances();
    for (const Vec2& at : {L + Vec2(0, -300), field()->getHud().getChanceButton()->getPosition(), Vec2(320, 60)})
        tapAt(at);
    // A drag as well as taps, since aiming is done by dragging and a release would shoot.
    tap(L + Vec2(-100, -200), L + Vec2(100, -400));
    EXPECT_TRUE(field()->isAiming()) << "no volley";
    EXPECT_EQ(field()->getBombs().getBombChances(), chances) << "no bomb";
    EXPECT_NE(field()->getHelpDesc(), nullptr);
    EXPECT_EQ(gm()->getCurScene(), SCENE_GAME);
}

TEST_F(GuidesTest, OkShowsTheHelpArrowAndTheTutorialNeverComesBackEvenAfterARestart) {
    startFirstGame();
    // Counted before the tap, so that sounds played earlier do not satisfy the check.
    const int effects = SoundManager::getInstance()->effectsPlayed();
    tapAt(okPosition());
    step(); // effects play on the main thread's next frame
    EXPECT_EQ(field()->getHelpDesc(), nullptr);
    EXPECT_NE(field()->getHelpArrow(), nullptr);
    EXPECT_EQ(field()->getHelpArrow()->getLocalZOrder(), 200000);
    EXPECT_GT(SoundManager::getInstance()->effectsPlayed(), effects);
    EXPECT_EQ(SoundManager::getInstance()->lastEffect(), 500);
    EXPECT_TRUE(gm()->isFirstHelpClose());
    // The field takes touches now: the first drag removes the help arrow, a release shoots.
    shoot(field()->getLaunchPoint() + Vec2(0, -300));
    EXPECT_EQ(field()->getHelpArrow(), nullptr);
    EXPECT_FALSE(field()->isAiming());

    // Nothing in this test saves explicitly, so the flag can be true after this only if play
    // itself stored it.
    restart();
    EXPECT_TRUE(gm()->isFirstHelpClose()) << "stored with the settings";
    gm()->startGame(-1, "");
    ASSERT_NE(field(), nullptr);
    EXPECT_EQ(field()->getHelpDesc(), nullptr);
    EXPECT_NE(field()->getHelpArrow(), nullptr);
}

TEST_F(GuidesTest, ATutorialNotClosedWithOkIsShownAgain) {
    startFirstGame();
    ASSERT_NE(field()->getHelpDesc(), nullptr);
    // Writes the settings while the tutorial is still open. The flag must go into the file as
    // false, or the tutorial would be lost to a player who never pressed OK.
    gm()->saveAllData(); // a turn end or another screen saving the settings meanwhile
    restart();
    EXPECT_FALSE(gm()->isFirstHelpClose());
    gm()->startGame(-1, "");
    ASSERT_NE(field(), nullptr);
    EXPECT_NE(field()->getHelpDesc(), nullptr);
    EXPECT_EQ(field()->getHelpArrow(), nullptr);
}

} // namespace
