// The play field: its geometry, aiming, the volley, the end of a turn with perfect turns and
// the multiplier, the rise and game over, and the screen-flow calls.
#include "_common/LocalizeManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/scene/Label.h"
#include "game/spBlockBomb.h"
#include "game/spBlockCircle.h"
#include "game/spBlockDiamond.h"
#include "game/spBlockMoreBall.h"
#include "game/spGuideArrow.h"
#include "game/ui/alertBox.h"
#include "game/ui/chanceLabel.h"
#include "game/ui/uiFontLabel.h"
#include "tests/game/GameFieldFixture.h"
#include <cmath>

using namespace qx;

namespace {

// Plays turns on a running field and checks its geometry, score, bombs and screen changes. A test
// starts a game, then either shoots with queued touches or calls touchReadyWithDelay to end a turn
// without a shot. The turn end settles score and streak at once, while the new row and the next
// aiming phase come with later steps, which finishTurn waits for. The lists of balls and blocks
// are static and outlive a field, so tests that need a known layout clear the blocks first.
class PlayFieldTest : public GameFieldTest {
protected:
    void clearBlocks() {
        // The loop runs over a copy, because a block that leaves its parent also leaves
        // _blockList, which would upset a loop over the list itself. Draining the pool afterwards
        // lets go of whatever it still holds before new blocks are put in.
        for (spBlockBase* b : std::vector<spBlockBase*>(spBlockBase::_blockList.begin(), spBlockBase::_blockList.end()))
            b->removeFromParent();
        AutoreleasePool::drain();
    }
    // Adds to the running field's block container and so needs a started game. The block comes
    // back with its own type for later checks.
    template <class T> T* put(T* block) {
        field()->getBlockContainer()->addChild(block, 100);
        return block;
    }
    // Counts direct children only; each match adds 1, since true converts to 1. The tests pick out
    // banners and score flies by their z order.
    int countChildren(const std::function<bool(Node*)>& what) {
        int n = 0;
        for (Node* child : field()->getChildren())
            n += what(child);
        return n;
    }
    Vec2 L() { return field()->getLaunchPoint(); }
    // Runs until the next aiming phase begins.
    bool finishTurn() {
        // The count of phases is compared rather than isAiming, because a turn ended by a direct
        // call may start while the field is still aiming, and isAiming would then be true at once.
        // Call this after the turn end has been started and before the next phase begins.
        const std::uint64_t phases = field()->getAimingPhases();
        return runUntil([phases] { return field()->getAimingPhases() > phases; }, 600);
    }
};

TEST_F(PlayFieldTest, TheRowGapFollowsTheScreenHeight) {
    // In the remarks below, f is the height less the bottom margin and r is f / 120, the number of
    // standard gaps that fit. For 1136 the margin is 110, so f = 1026 and r = 8.55, and the gap
    // becomes 1026 / 8.45 = 121.42.
    struct Case {
        float height, gap;
    } cases[] = {
        {960, 118.75f},  // f 855, r 7.125: f / 7.2
        {1136, 121.42f}, // f 1026, r 8.55: f / 8.45
        {1280, 138.46f}, // r 9.75: f / 8.45
        {1024, 122.68f}, // f 914, r 7.62: f / 7.45
        {1000, 120.f},   // r 7.42: stays 120
        {1060, 115.85f}, // r 7.92: f / 8.2
        {1082, 118.54f}, // r 8.1: f / 8.2
        {900, 118.75f},  // the bottom margin shrinks with the screen: f stays 855
    };
    // The expected gaps are rounded to two decimals, hence the tolerance of half a hundredth.
    for (const Case& c : cases)
        EXPECT_NEAR(rowGenerator::computeRowGap(c.height), c.gap, 0.005) << c.height;
}

TEST_F(PlayFieldTest, GeometryOfTheField) {
    startNewGame();
    const float H = gm()->getWinSize().height;
    EXPECT_EQ(L(), Vec2(320, H - 120));
    // On a screen 1136 high the launch point is at 1016, the margin is min(281, 110) = 110, the
    // game-over line is at 966, the danger base one gap lower at about 844.58, and new rows enter
    // at 50.
    EXPECT_FLOAT_EQ(field()->getBottomMargin(), std::min(H - 855, 110.f));
    EXPECT_NEAR(field()->getGameOverLine(), H - 170, 0.01);
    EXPECT_NEAR(field()->getDangerBase(), H - 170 - _gf_block_move_gap, 0.01);
    EXPECT_FLOAT_EQ(field()->getNewRowLine(), field()->getBottomMargin() - 60);
    EXPECT_FLOAT_EQ(_gf_block_move_gap, rowGenerator::computeRowGap(H));
    // The same screen again: the same gap (each field starts again from 120).
    const float gap = _gf_block_move_gap;
    // The gap is a global that outlives the field. A second game that worked from the adjusted
    // value instead of 120 would arrive at another r and perhaps another divisor.
    gm()->changeScene(SCENE_MAIN, false);
    gm()->startGame(-1, "");
    EXPECT_FLOAT_EQ(_gf_block_move_gap, gap);
}

TEST_F(PlayFieldTest, TheGuideAngleIsClampedToOneDegreeBelowTheHorizontal) {
    const Vec2 from(320, 1016);
    // Angles run clockwise from straight up: right is 90, down 180 and left 270. The horizontal
    // itself is therefore moved by one degree, to 91 or 269.
    EXPECT_FLOAT_EQ(gameLayer::guideAngle(from, from + Vec2(100, 0)), 91);
    EXPECT_FLOAT_EQ(gameLayer::guideAngle(from, from + Vec2(-100, 0)), 269);
    EXPECT_FLOAT_EQ(gameLayer::guideAngle(from, from + Vec2(0, -100)), 180);
    EXPECT_NEAR(gameLayer::guideAngle(from, from + Vec2(100, -100)), 135, 0.01);
    EXPECT_FLOAT_EQ(gameLayer::guideAngle(from, from + Vec2(100, 50)), 91) << "above is clamped too";
    // Through the touches: a drag just below the launch point on the left, then on the right
    // (a touch that began on the right would be the speed switch's).
    startNewGame();
    Engine* e = Engine::getInstance();
    // Half a unit below the launch height over 200 sideways is about 269.86 degrees, inside the
    // last degree, so the clamp gives 269. Touches are only queued here, and the step after each
    // one delivers it.
    e->queueTouchBegan(1, toWindow(L() + Vec2(-200, -0.5f)));
    step();
    EXPECT_FLOAT_EQ(field()->getGuideArrow()->getRotation(), 269);
    e->queueTouchMoved(1, toWindow(L() + Vec2(200, -0.5f)));
    step();
    EXPECT_FLOAT_EQ(field()->getGuideArrow()->getRotation(), 91);
    e->queueTouchMoved(1, toWindow(L() + Vec2(0, 100))); // above: ignored
    step();
    EXPECT_FLOAT_EQ(field()->getGuideArrow()->getRotation(), 91);
}

TEST_F(PlayFieldTest, AReleaseAtTheLaunchHeightLaunchesNothing) {
    startNewGame();
    // The second point is the release. With no height below the launch point there is no shot,
    // while one unit lower, as in the second tap, is enough. The 30 steps in between give an
    // unwanted launch time to show.
    tap(L() + Vec2(50, -200), L() + Vec2(50, 0));
    step(30);
    EXPECT_TRUE(field()->isAiming());
    EXPECT_TRUE(spBall::_ballList.empty());
    tap(L() + Vec2(50, -200), L() + Vec2(50, -1));
    EXPECT_FALSE(field()->isAiming());
    EXPECT_FALSE(field()->getWaitingBall()->isVisible());
}

TEST_F(PlayFieldTest, TheBallCountCountsDownAndHides) {
    gm()->setInitBallCnt(5);
    startNewGame();
    uiFontLabel* label = field()->getHud().getBallCntLabel();
    EXPECT_EQ(label->getString(), "x5");
    EXPECT_TRUE(label->isVisible());
    shoot(L() + Vec2(0, -300));
    // By the time shoot returns the first ball is already off the count, so the list starts with
    // x4. Later texts are added only when they change and while the label is visible, so whatever
    // it holds once hidden is not recorded.
    std::vector<std::string> seen{label->getString()};
    for (int i = 0; i < 120 && label->isVisible(); ++i) {
        step();
        if (label->isVisible() && label->getString() != seen.back()) seen.push_back(label->getString());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"x4", "x3", "x2", "x1"}));
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(field()->getBallsLeft(), 0);
}

TEST_F(PlayFieldTest, WithOneBallTheCountHidesAtTheLaunch) {
    startNewGame();
    EXPECT_TRUE(field()->getHud().getBallCntLabel()->isVisible());
    shoot(L() + Vec2(0, -300));
    EXPECT_FALSE(field()->getHud().getBallCntLabel()->isVisible());
}

TEST_F(PlayFieldTest, APerfectTurnWithOnlyItemsLeftMultipliesByTheRaisedCount) {
    startNewGame();
    struct Turn {
        // Each perfect turn raises the count first and then multiplies by count + 1: 10 x 2 = 20,
        // then 10 x 3 = 30 for a total of 50, then 0 x 4, which adds nothing.
        int points;
        std::uint64_t scoreAfter;
    } turns[] = {{10, 20}, {10, 20 + 30}, {0, 50}};
    for (const Turn& t : turns) {
        // The previous turn brought in a new row, whose numbered blocks would spoil the next
        // perfect turn. The two items put in afterwards do not count as blocks left.
        clearBlocks();
        put(spBlockMoreBall::create(Vec2(200, 400), -1, -1, 0));
        put(spBlockDiamond::create(Vec2(400, 400), 3, -1, -1, 0));
        if (t.points) field()->addScore(t.points);
        field()->touchReadyWithDelay(0.1f);
        EXPECT_EQ(field()->getGameRecord().score, t.scoreAfter) << "the multiplier is read after the count rose";
        const int banners = countChildren([](Node* n) { return n->getLocalZOrder() == 3000; });
        EXPECT_EQ(banners, 1) << "the perfect banner";
        // The turn end is disarmed until the next aiming phase, so the next round of this loop has
        // to wait for it.
        ASSERT_TRUE(finishTurn());
    }
    EXPECT_EQ(field()->getGameRecord().perfect, 3u);
    EXPECT_EQ(field()->getPerfectStreak(), 3);
    EXPECT_EQ(field()->getScoreMultiValue(), 4);
    EXPECT_TRUE(field()->getHud().getPerfectLabel()->isVisible());
    EXPECT_EQ(field()->getHud().getPerfectLabel()->getString(),
              LocalizeManager::getInstance()->getString("TEXT_PERFECT") + ": 3");
    // A turn with a numbered block left ends the streak and is not multiplied.
    put(spBlockCircle::create(Vec2(320, 400), 5, -1, -1, 0));
    field()->addScore(7);
    field()->touchReadyWithDelay(0.1f);
    // The multiplier comes from the perfect count of the whole game, not from the streak: the
    // streak falls to 0 in this turn, yet the points still count 7 x 4 = 28, which makes 78.
    EXPECT_EQ(field()->getGameRecord().score, 50u + 7 * 4) << "perfect count 3: x4";
    EXPECT_EQ(field()->getPerfectStreak(), 0);
    EXPECT_EQ(field()->getGameRecord().perfect, 3u);
}

TEST_F(PlayFieldTest, ATurnWithoutPointsShowsNoScoreFlyAndPlaysNoScoreSound) {
    startNewGame();
    put(spBlockCircle::create(Vec2(320, 400), 5, -1, -1, 0));
    // Sounds from the start of the game are dropped, so that lastEffect cannot report one of them.
    playedSound()->clearPlayedEffects();
    field()->touchReadyWithDelay(0.1f);
    EXPECT_EQ(countChildren([](Node* n) { return n->getLocalZOrder() == 10000; }), 0) << "no score fly";
    std::vector<int> effects;
    const std::uint64_t phases = field()->getAimingPhases();
    runUntil(
        [&] {
            // The last effect is noted at every check until the next aiming phase, because a look
            // at the end alone would miss a sound that was followed by another.
            effects.push_back(lastEffect());
            return field()->getAimingPhases() > phases;
        },
        300);
    EXPECT_EQ(std::count(effects.begin(), effects.end(), 507), 0);
    // With points there is one, and the score sound.
    field()->addScore(3);
    field()->touchReadyWithDelay(0.1f);
    EXPECT_EQ(countChildren([](Node* n) { return n->getLocalZOrder() == 10000; }), 1);
    EXPECT_TRUE(runUntil([] { return lastEffect() == 507; }, 60));
    EXPECT_TRUE(finishTurn());
    // Compared only after the turn has finished, when the label must have caught up with the
    // record.
    EXPECT_EQ(field()->getHud().getScoreLabel()->getNumber(), field()->getGameRecord().score);
}

TEST_F(PlayFieldTest, TheTurnEndRunsOncePerTurn) {
    startNewGame();
    field()->touchReadyWithDelay(0.1f);
    const std::size_t actions = field()->getNumberOfRunningActions();
    // Nothing has stepped since the first call, so an unchanged number of running actions means
    // the second call started nothing. Otherwise one turn could bring two rows.
    field()->touchReadyWithDelay(0.1f);
    EXPECT_EQ(field()->getNumberOfRunningActions(), actions) << "disarmed until the next aiming phase";
    const std::uint64_t step0 = field()->getGameRecord().step;
    ASSERT_TRUE(finishTurn());
    EXPECT_EQ(field()->getGameRecord().step, step0 + 1) << "one new row";
    EXPECT_TRUE(field()->isTurnEndArmed());
}

// The turn end that waits for bomb breaks starts the one-second safety clock itself: a break
// that never reports holds the turn one second, not for ever.
TEST_F(PlayFieldTest, ATurnEndWaitingForABreakThatNeverReportsGoesOnAfterTheSafetyClock) {
    startNewGame();
    // Pretends that one bomb break is still running. No real bomb exists, so nothing will report
    // its end.
    field()->bombs().setPendingAnimations(1);
    field()->touchReadyWithDelay(0.1f);
    ASSERT_TRUE(field()->isTurnEndPending());
    // 50 frames are about 0.83 s, still inside the second. The 30 allowed next reach about 1.33 s,
    // so the clock has to run out among them.
    step(50, kFrame);
    EXPECT_TRUE(field()->isTurnEndArmed()) << "still waiting before the clock ran out";
    ASSERT_TRUE(runUntil([] { return !field()->isTurnEndArmed(); }, 30)) << "the clock drained the count";
    EXPECT_EQ(field()->getBombs().getPendingAnimations(), 0);
    ASSERT_TRUE(finishTurn());
    // A report that comes after the clock drained the count belongs to no later bomb.
    field()->decWaitAnimation();
    EXPECT_EQ(field()->getBombs().getPendingAnimations(), 0);
}

// Until a tutorial has really been closed the setting that says so stays as it is.
TEST_F(PlayFieldTest, ANewGameLeavesTheFirstHelpSettingAlone) {
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        // On the second pass the first field is still there and is left before the setting
        // changes. The main scene is started only when there is none, which is the case on the
        // first pass.
        if (field()) gm()->changeScene(SCENE_MAIN, false);
        gm()->setFirstHelpClose(closed);
        if (!field() && !mainScene::_this) runMainScene();
        gm()->startGame(-1, "");
        ASSERT_NE(field(), nullptr);
        EXPECT_EQ(gm()->isFirstHelpClose(), closed);
        EXPECT_NE(field()->getHelpArrow(), nullptr);
    }
}

TEST_F(PlayFieldTest, ANumberedBlockRisingPastTheLineEndsTheGame) {
    startNewGame();
    // Both blocks start 10 below the line, so a single rise by one row gap carries them past it.
    // The shot is there to bring about the turn end that makes the rows rise.
    put(spBlockCircle::create(Vec2(100, field()->getGameOverLine() - 10), 9, -1, -1, 0));
    put(spBlockBomb::create(Vec2(540, field()->getGameOverLine() - 10), 1, -1, -1, 0));
    shoot(L() + Vec2(0, -300));
    ASSERT_TRUE(runUntil([] { return gm()->getCurScene() == SCENE_GAMEOVER; }, 1200));
    EXPECT_TRUE(field()->isGameOver());
    EXPECT_NE(field(), nullptr) << "the field stays under the game-over screen";
    EXPECT_FALSE(field()->isAiming());
    EXPECT_EQ(lastEffect(), 511);
}

TEST_F(PlayFieldTest, AContinuedGameDropsOneFreeBombAtItsFirstAimingPhase) {
    runMainScene();
    // The flag has to be set before the game starts, and it is back at 0 once the first aiming
    // phase has begun, so that later phases drop no further bomb.
    gm()->continuedGameFlag = 1;
    gm()->startGame(-1, "");
    ASSERT_TRUE(runUntil([] { return field()->isAiming(); }, 300));
    EXPECT_EQ(int(gm()->continuedGameFlag), 0);
    EXPECT_EQ(field()->getBombs().getBombChances(), 1u) << "free: the chance is kept";
    EXPECT_EQ(lastEffect(), 508);
    step(30);
    int bombs = 0;
    for (spBlockBase* b : spBlockBase::_blockList)
        bombs += b->getType() == spBlockBase::TYPE_BOMB;
    EXPECT_EQ(bombs, 1) << "landed over the top row";
}

TEST_F(PlayFieldTest, ADroppedBombLandsAboveTheTopRowAndReplacesANearItem) {
    startNewGame();
    clearBlocks();
    put(spBlockCircle::create(Vec2(260, 500), 4, -1, -1, 0));
    put(spBlockCircle::create(Vec2(380, 500), 4, -1, -1, 0));
    // The top row is at 500, so the bomb belongs one row gap above it. The items below lie 50 and
    // 150 from this point, one on each side of the limit of 90.
    const Vec2 target(320, 500 + _gf_block_move_gap);
    EXPECT_EQ(spBlockBase::getBombChancePos(), target);
    spBlockMoreBall* near = put(spBlockMoreBall::create(target + Vec2(50, 0), -1, -1, 0));
    spBlockDiamond* far = put(spBlockDiamond::create(target + Vec2(-150, 0), 3, -1, -1, 0));
    // Keeps the removed item alive, so its parent can still be asked for after the bomb has
    // landed.
    RefPtr<Node> keep(near);
    ASSERT_EQ(field()->getBombs().getBombChances(), 1u);
    field()->useBombChance(true);
    EXPECT_EQ(field()->getBombs().getBombChances(), 0u);
    EXPECT_FALSE(field()->getHud().getChanceButton()->isChanceEnabled());
    // 25 steps at 60 frames a second are about 0.42 s, enough for the bomb to arrive.
    step(25); // the 0.3 s flight
    EXPECT_EQ(near->getParent(), nullptr) << "the item within 90 made room";
    EXPECT_TRUE(far->isListed());
    int bombs = 0;
    for (spBlockBase* b : spBlockBase::_blockList)
        if (b->getType() == spBlockBase::TYPE_BOMB) {
            ++bombs;
            EXPECT_EQ(b->getPosition(), target);
            EXPECT_EQ(b->getNumber(), 1);
        }
    EXPECT_EQ(bombs, 1);
    field()->useBombChance(true); // no chance left: nothing at all
    step(25);
    // The first bomb still lies there, so the count must stay at 1: neither a second bomb nor the
    // loss of the first.
    EXPECT_EQ(std::count_if(spBlockBase::_blockList.begin(), spBlockBase::_blockList.end(),
                            [](spBlockBase* b) { return b->getType() == spBlockBase::TYPE_BOMB; }),
              1);
}

TEST_F(PlayFieldTest, TouchesAreIgnoredUnderAMessageBoxAndAPopupScreen) {
    startNewGame();
    alertBox::create("question", 160);
    // This tap would launch in a free field, as its repetition at the end of the test shows. A
    // field still aiming therefore means that the box held the touch back.
    tap(L() + Vec2(0, -200), L() + Vec2(0, -200));
    EXPECT_TRUE(field()->isAiming());
    alertBox::_this->onClose();
    step();
    gm()->pushScene(SCENE_MENU);
    EXPECT_TRUE(field()->isSelfPaused());
    // With null for both arguments the call can only return early: reading the touch would
    // dereference null.
    field()->onTouchEnded(nullptr, nullptr); // guarded before the touch is read
    EXPECT_TRUE(field()->isAiming());
    gm()->popScene();
    EXPECT_FALSE(field()->isSelfPaused());
    tap(L() + Vec2(0, -200), L() + Vec2(0, -200));
    EXPECT_FALSE(field()->isAiming());
}

TEST_F(PlayFieldTest, PausingFreezesTheFieldAndItsGuide) {
    startNewGame();
    spGuideArrow* guide = field()->getGuideArrow();
    field()->selfPause();
    EXPECT_TRUE(field()->isPaused());
    EXPECT_TRUE(guide->isPaused());
    std::vector<Vec2> before;
    // The dots move while the guide runs, so their positions show whether it stands still. The
    // first one is compared again after resuming, to prove that they were moving at all.
    for (Node* dot : guide->getChildren())
        before.push_back(dot->getPosition());
    step(30);
    std::vector<Vec2> after;
    for (Node* dot : guide->getChildren())
        after.push_back(dot->getPosition());
    EXPECT_EQ(before, after) << "the dots stand still";
    field()->selfResume();
    step(5);
    EXPECT_NE(guide->getChildren().front()->getPosition(), before.front());
    EXPECT_NE(field()->getWaitingBall(), nullptr) << "rebuilt";
}

TEST_F(PlayFieldTest, TheBackKeyOpensTheInGameMenu) {
    startNewGame();
    field()->onAndroidBackPress();
    EXPECT_EQ(gm()->getCurScene(), SCENE_MENU);
    EXPECT_EQ(lastEffect(), 500);
    EXPECT_TRUE(field()->isSelfPaused());
}

TEST_F(PlayFieldTest, AFieldRemovedMidTurnLeavesNothingListedForTheNextOne) {
    startNewGame();
    shoot(L() + Vec2(0, -300));
    step(20);
    // Makes sure a ball is in flight when the field goes, since otherwise the empty lists below
    // would prove nothing.
    ASSERT_FALSE(spBall::_ballList.empty());
    gm()->changeScene(SCENE_MAIN, false);
    EXPECT_EQ(field(), nullptr);
    EXPECT_TRUE(spBall::_ballList.empty());
    EXPECT_TRUE(spBlockBase::_blockList.empty());
    gm()->startGame(-1, "");
    ASSERT_TRUE(runUntil([] { return field()->isAiming(); }, 300));
    step(120); // the old field's last actions and balls are gone by now
    EXPECT_TRUE(field()->isAiming()) << "nothing of the old field ended a turn of the new one";
    // A turn end adds one to the step. The new game stands at 2 in its first aiming phase, and a
    // turn ended by leftovers of the old field would make it 3.
    EXPECT_EQ(field()->getGameRecord().step, 2u);
}

} // namespace
