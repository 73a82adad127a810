// Blocks and items: hits and breaks, turning shapes, diamonds and their jewels, the rise of all
// blocks, the danger row and its warning result, and the bomb's countdown.
#include "engine/base/AutoreleasePool.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/RadialProgress.h"
#include "game/spBlockBomb.h"
#include "game/spBlockBox.h"
#include "game/spBlockCircle.h"
#include "game/spBlockDiamond.h"
#include "game/spBlockMoreBall.h"
#include "game/spBlockTriangle.h"
#include "game/spDiamond.h"
#include "game/ui/chanceLabel.h"
#include "game/ui/speedLabel.h"
#include "game/ui/uiFontLabel.h"
#include "tests/game/GameFieldFixture.h"
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

using namespace qx;

namespace {

// Most tests here empty the field, put single blocks on it and call collision() themselves, so a
// hit lands in a known frame and its score, sound and return value can be read straight away.
// Frames are stepped only where an action, such as a bump, a ring, a rise or a countdown, has to
// play out.
class BlocksTest : public GameFieldTest {
protected:
    // A play field in its aiming phase with nothing on it.
    void emptyField() {
        startNewGame();
        clearBlocks();
    }
    void clearBlocks() {
        // The loop walks a copy, since a block that leaves the field also leaves _blockList, and
        // that would upset an iteration over the list itself.
        for (spBlockBase* b : std::vector<spBlockBase*>(spBlockBase::_blockList.begin(), spBlockBase::_blockList.end()))
            b->removeFromParent();
        // Blocks created since the last frame may still be referenced by the pool; draining it
        // lets them go now, so the next case does not find them.
        AutoreleasePool::drain();
    }
    // Hands the block back with its own type, so creating and adding fit in one expression. The
    // container keeps the block alive, so a test that looks at a block after it may have broken
    // takes a RefPtr of its own.
    template <class T> T* put(T* block) {
        field()->getBlockContainer()->addChild(block, 100);
        return block;
    }
    // The ball of a hit, standing where it touches; it has no body, so the hits below are
    // the test's own and no contact of the world adds to them.
    spBall* ballAt(Vec2 at) {
        // With false the ball is not counted: it stays out of _ballList, and removing it asks for
        // no turn end.
        spBall* ball = spBall::create(-1, false);
        ball->setPosition(at);
        field()->addChild(ball, 1200);
        return ball;
    }
    SoundManager* sound() { return playedSound(); }
    // Live nodes that the running scene does not reach (a radial progress owns its sprite).
    static std::size_t nodesOutsideTheScene() {
        // The result is useful only as a difference: a test takes it before and after, because
        // nodes held by the test itself or by others are counted too.
        std::size_t reached = 0;
        // A std::function, because the lambda has to call itself by name for the children.
        std::function<void(Node*)> walk = [&](Node* n) {
            ++reached;
            // The sprite is not among the children of its progress node, so the walk adds it by
            // hand; otherwise each radial progress in the scene would look like one stray node.
            if (auto* progress = dynamic_cast<RadialProgress*>(n); progress && progress->getSprite()) ++reached;
            for (Node* child : n->getChildren())
                walk(child);
        };
        walk(Engine::getInstance()->getRunningScene());
        return Node::liveNodeCount() - reached;
    }
};

TEST_F(BlocksTest, ACircleHitOnceByNumber) {
    emptyField();
    spBall* ball = ballAt(Vec2(320, 560));
    struct Case {
        int number;
        bool standsAfter;
        int effect;
    } cases[] = {{1, false, 504}, {2, true, 503}, {5, true, 503}};
    // collision() tells whether the block still stands. Number 1 falls to 0 and breaks, so it
    // returns false with effect 504; number 2 falls to 1 and stays, with effect 503.
    for (const Case& c : cases) {
        spBlockCircle* block = put(spBlockCircle::create(Vec2(320, 500), c.number, -1, -1, 0));
        // A block that breaks leaves its parent inside collision(); this reference keeps it
        // readable for the checks that follow.
        RefPtr<spBlockCircle> keep(block);
        // Read anew for each case, because the turn score adds up over all three.
        const int score = field()->getTurnScore();
        EXPECT_EQ(block->collision(ball), c.standsAfter) << c.number;
        EXPECT_EQ(field()->getTurnScore(), score + 1) << "one point for a hit or a break";
        EXPECT_EQ(sound()->lastEffect(), c.effect);
        EXPECT_EQ(block->isListed(), c.standsAfter);
        EXPECT_EQ(block->getParent() != nullptr, c.standsAfter);
        if (c.standsAfter) {
            EXPECT_EQ(block->getNumberLabel()->getString(), std::to_string(c.number - 1));
            step(1);
            EXPECT_EQ(block->getShape()->getColor(), Color3B::white()) << "the flash";
            // The ball stands at y 560 and the block at 500, so the push goes straight down.
            EXPECT_LT(block->getPositionY(), 500) << "pushed away from the ball above";
            // Together with the frame before, about 0.22 s: enough for flash, bump and swell to
            // finish.
            step(12);
            // The colour settles on the new number: a block of 5 ends in the colour of 4.
            EXPECT_EQ(block->getShape()->getColor(), GameManager::getNumberColor(c.number - 1));
            EXPECT_EQ(block->getPosition(), Vec2(320, 500)) << "back at its place after the bump";
            EXPECT_FLOAT_EQ(block->getScale(), 1.f);
            block->removeFromParent();
        }
    }
}

// The hit rings of a standing block: a ring per hit while hits are sparse, and at most
// kHitEdges evenly spaced ones however fast the hits come; none is kept once it has finished.
TEST_F(BlocksTest, HitsShowAFewEvenlySpacedRingsThatGrowAndFade) {
    emptyField();
    spBall* ball = ballAt(Vec2(320, 560));
    const float life = speedLabel::getDur(0.4f);
    // A life of 0.4 s gives 24 frames of 1/60 s; the second case then hits every 12 frames and the
    // third every 30.
    const int lifeFrames = int(std::lround(life / kFrame));
    ASSERT_GE(lifeFrames, 12);
    struct Case {
        const char* name;
        int everyFrames;
        std::size_t mostAlive;
    } cases[] = {
        {"a hit every frame", 1, spBlockBase::kHitEdges},
        {"hits a little apart", lifeFrames / 2, 2},
        {"hits further apart than a ring lives", lifeFrames + 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number must exceed the hits of a case, or the block would break and end it: with a
        // life of 24 frames, a hit in every frame makes 96 hits.
        spBlockCircle* block = put(spBlockCircle::create(Vec2(320, 500), 1000, -1, -1, 0));
        RefPtr<spBlockCircle> keep(block);
        step();
        // Taken before the first hit, so any ring that is later kept somewhere off the scene shows
        // up as a difference.
        const std::size_t outsideBefore = nodesOutsideTheScene();
        Node* container = field()->getBlockContainer();
        std::size_t mostAlive = 0;
        for (int frame = 0; frame < lifeFrames * 4; ++frame) {
            if (frame % c.everyFrames == 0) {
                ASSERT_TRUE(block->collision(ball));
            }
            step();
            std::size_t alive = 0;
            for (Node* n : container->getChildren()) {
                // The field was emptied and the ball hangs on the field itself, so whatever else
                // is in this container is a ring.
                if (n == block) continue;
                ++alive;
                EXPECT_GE(n->getScale(), 1.f);
                EXPECT_LE(n->getScale(), 1.8f + 1e-4f);
            }
            mostAlive = std::max(mostAlive, alive);
        }
        // Equality and not just an upper limit: too few rings is a failure as well, for instance
        // when two should overlap in the middle case and only one is ever seen.
        EXPECT_EQ(mostAlive, c.mostAlive);
        // The last ring may have started near the end of the loop, so it gets one whole life and a
        // frame more to finish.
        step(lifeFrames + 1);
        EXPECT_EQ(container->getChildrenCount(), 1u) << "every ring removed itself";
        EXPECT_EQ(nodesOutsideTheScene(), outsideBefore) << "and none is kept outside the scene";
        block->removeFromParent();
    }

    // One hit: the ring in the colour of the number before it, grown to 1.8 and faded out.
    spBlockCircle* block = put(spBlockCircle::create(Vec2(320, 500), 7, -1, -1, 0));
    RefPtr<spBlockCircle> keep(block);
    Node* container = field()->getBlockContainer();
    ASSERT_TRUE(block->collision(ball));
    ASSERT_EQ(container->getChildrenCount(), 2u);
    // The order of the two children depends on how the ring is added, so the test takes whichever
    // is not the block.
    Node* ring = container->getChildren()[0] == block ? container->getChildren()[1] : container->getChildren()[0];
    // The ring removes itself when it ends; holding it lets the test still ask for its parent
    // then.
    RefPtr<Node> held(ring);
    // The hit has already brought the number down to 6, but the ring shows the 7 it was hit at.
    EXPECT_EQ(ring->getColor(), GameManager::getNumberColor(7));
    step(lifeFrames / 2);
    // Halfway from 1 to 1.8 is 1.4, and half of 255 is about 128. The tolerances cover roughly one
    // frame: with 24 frames a step is 0.033 in scale and 10.6 in opacity.
    EXPECT_NEAR(ring->getScale(), 1.4f, 0.05f);
    EXPECT_NEAR(ring->getOpacity(), 128, 12);
    step(lifeFrames / 2 + 1);
    EXPECT_EQ(ring->getParent(), nullptr);
    // A break is shown by a picture of its own, also while a ring still runs.
    block->setNumber(2);
    // From 2 to 1 the block stands and gets a ring; the next hit takes it to 0 and breaks it while
    // that ring is still running.
    ASSERT_TRUE(block->collision(ball));
    step();
    EXPECT_FALSE(block->collision(ball));
    EXPECT_EQ(container->getChildrenCount(), 2u) << "the ring and the break's picture, the block gone";
}

TEST_F(BlocksTest, EveryNumberedBlockScoresItsStartingNumber) {
    emptyField();
    spBall* ball = ballAt(Vec2(320, 560));
    spBlockBox* box = put(spBlockBox::create(Vec2(320, 500), 6, -1, -1, 0));
    RefPtr<spBlockBox> keep(box);
    int hits = 0;
    // Counts only the hits the block survives: 6 goes down to 1 in five, and the sixth breaks it
    // and ends the loop. That last one scores too, hence 6 points for 5 counted hits.
    while (box->collision(ball))
        ++hits;
    EXPECT_EQ(hits, 5);
    EXPECT_EQ(field()->getTurnScore(), 6);
    EXPECT_EQ(box->getMaxValue(), 6) << "max value 0 or less takes the number";
}

TEST_F(BlocksTest, TurningShapesStartAtTheirAngleAndKeepTheNumberUpright) {
    emptyField();
    struct Case {
        spBlockBase* block;
        float sign;
    } cases[] = {
        {put(spBlockBox::create(Vec2(200, 500), 3, -1, 1, 30)), -1},
        {put(spBlockTriangle::create(Vec2(400, 500), 3, -1, 0, 30)), +1},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(c.block->getRotation(), 30);
        // The label turns against its block by the same angle, so the two rotations always have to
        // cancel out.
        EXPECT_FLOAT_EQ(c.block->getNumberLabel()->getRotation(), -30);
    }
    step(30); // 0.5 s at 50 degrees per second
    for (const Case& c : cases) {
        // Direction 1 ends near 30 - 25 = 5 degrees, direction 0 near 55. One frame turns 50 / 60
        // = 0.83 degrees, so the tolerance of 0.6 notices a single frame too many or too few.
        EXPECT_NEAR(c.block->getRotation(), 30 + c.sign * 25, 0.6) << "clockwise for direction 0";
        EXPECT_NEAR(c.block->getRotation() + c.block->getNumberLabel()->getRotation(), 0, 0.01) << "upright";
    }
    // A negative direction picks one of the two at random.
    std::set<int> seen;
    // The fixture seeds the random source, so these twenty picks come out the same in every run.
    for (int i = 0; i < 20; ++i)
        seen.insert(put(spBlockBox::create(Vec2(100, 300), 2, -1, -1, 0))->getRotateDir());
    EXPECT_EQ(seen, (std::set<int>{0, 1}));
}

TEST_F(BlocksTest, ADiamondThrowsAJewelOnEveryHitAndBreaksOnTheThird) {
    emptyField();
    spBall* ball = ballAt(Vec2(320, 560));
    spBlockDiamond* diamond = put(spBlockDiamond::create(Vec2(320, 500), 3, -1, -1, 0));
    RefPtr<spBlockDiamond> keep(diamond);
    EXPECT_FLOAT_EQ(diamond->getProgressRing()->getPercentage(), 100);
    const std::uint64_t jewels = gm()->getJewelCnt();
    EXPECT_TRUE(diamond->collision(ball));
    EXPECT_FLOAT_EQ(diamond->getProgressRing()->getPercentage(), 66) << "2 x 100 / 3, integer division";
    EXPECT_EQ(sound()->lastEffect(), 502);
    EXPECT_TRUE(diamond->collision(ball));
    EXPECT_FLOAT_EQ(diamond->getProgressRing()->getPercentage(), 33);
    EXPECT_FALSE(diamond->collision(ball));
    // The breaking hit throws a jewel as well, so three hits give three.
    EXPECT_EQ(gm()->getJewelCnt(), jewels + 3);
    EXPECT_EQ(field()->getTurnScore(), 0) << "items score nothing";
    int flying = 0;
    // Jewels are children of the field and not of the block container, so they fly on after their
    // diamond is gone.
    for (Node* child : field()->getChildren()) {
        auto* jewel = dynamic_cast<spDiamond*>(child);
        if (!jewel) continue;
        ++flying;
        // No frame has been stepped since the hits, so the jewels are still at 500 + 70 with the
        // velocity they were thrown with; a step would let the world change both.
        EXPECT_NEAR(jewel->getPositionY(), 570, 0.01) << "thrown from 70 above the diamond";
        const float vx = jewel->getPhysicsBody()->getVelocity().x;
        EXPECT_TRUE(std::fabs(vx) >= 6 && std::fabs(vx) <= 10) << vx;
        EXPECT_FLOAT_EQ(jewel->getPhysicsBody()->getVelocity().y, 200);
    }
    EXPECT_EQ(flying, 3);
}

TEST_F(BlocksTest, AThrownJewelsSideSpeedIsNeverBetweenMinusFiveAndFive) {
    std::set<float> seen;
    // The draws are passed in as plain numbers, so this needs neither a play field nor the random
    // source.
    for (std::uint32_t draw = 0; draw < 40; ++draw) {
        const float vx = spBlockDiamond::jewelSpeedX(draw);
        EXPECT_TRUE((vx >= -10 && vx <= -6) || (vx >= 6 && vx <= 10)) << draw;
        seen.insert(vx);
    }
    // The range check allows fractions, so the count of distinct values is what pins the speeds to
    // ten.
    EXPECT_EQ(seen.size(), 10u) << "-10..-6 and 6..10";
}

TEST_F(BlocksTest, AMoreBallBreaksAtOnceAndAddsABall) {
    emptyField();
    spBall* ball = ballAt(Vec2(320, 560));
    spBlockMoreBall* item = put(spBlockMoreBall::create(Vec2(320, 500), -1, -1, 0));
    RefPtr<spBlockMoreBall> keep(item);
    const int balls = field()->getGameRecord().ballCnt;
    EXPECT_FALSE(item->collision(ball));
    EXPECT_EQ(field()->getGameRecord().ballCnt, balls + 1);
    EXPECT_EQ(gm()->getHighBall(), std::uint64_t(balls + 1));
    EXPECT_EQ(gm()->bestChangedFlag, 1);
    // Nothing was shot in this test, so the list holds just the ball the item added.
    ASSERT_EQ(spBall::_ballList.size(), 1u) << "a counted ball";
    EXPECT_NEAR(spBall::_ballList.front()->getLaunchVelocity().length(), 600, 0.01);
}

TEST_F(BlocksTest, RemainingBlocksCountOnlyNumberedOnes) {
    emptyField();
    put(spBlockMoreBall::create(Vec2(320, 500), -1, -1, 0));
    put(spBlockDiamond::create(Vec2(200, 500), 3, -1, -1, 0));
    put(spBlockBomb::create(Vec2(100, 500), 1, -1, -1, 0));
    // Diamond and bomb are created with a number as well, yet they are items and must not count.
    EXPECT_EQ(spBlockBase::getRemainBlockCnt(), 0);
    put(spBlockTriangle::create(Vec2(400, 500), 3, -1, -1, 0));
    put(spBlockCircle::create(Vec2(500, 500), 3, -1, -1, 0));
    EXPECT_EQ(spBlockBase::getRemainBlockCnt(), 2);
}

TEST_F(BlocksTest, RisingWithDurationZeroPlacesEveryBlockAtOnceAndRemovesNothing) {
    emptyField();
    const float gap = _gf_block_move_gap;
    const float line = field()->getGameOverLine();
    spBlockCircle* low = put(spBlockCircle::create(Vec2(100, 300), 3, -1, -1, 0));
    // Starts 10 below the line and so ends gap - 10 above it, which is what makes the rise return
    // true.
    spBlockCircle* top = put(spBlockCircle::create(Vec2(200, line - 10), 3, -1, -1, 0));
    spBlockMoreBall* item = put(spBlockMoreBall::create(Vec2(300, line - 10), -1, -1, 0));
    EXPECT_TRUE(spBlockBase::moveAllBlocks(0, line)) << "a numbered block above the limit";
    EXPECT_EQ(low->getPosition(), Vec2(100, 300 + gap));
    EXPECT_EQ(low->getTargetPosition(), Vec2(100, 300 + gap));
    EXPECT_EQ(top->getPosition(), Vec2(200, line - 10 + gap));
    // A second of frames, so that a removal put off to the end of a move would show here.
    step(60);
    EXPECT_TRUE(top->isListed());
    EXPECT_TRUE(item->isListed()) << "nothing is removed without a move";
    // No block gets anywhere near this limit, so the answer is false; the call still lifts every
    // block once more.
    EXPECT_FALSE(spBlockBase::moveAllBlocks(0, 1e6f));
}

TEST_F(BlocksTest, ItemsRisenAboveTheLineGoAndBombsBecomeChances) {
    emptyField();
    const float line = field()->getGameOverLine();
    const float gap = _gf_block_move_gap;
    // Half a gap below the line before the rise and half a gap above it afterwards, so it is the
    // move itself that carries it across.
    spBlockMoreBall* item = put(spBlockMoreBall::create(Vec2(300, line - gap / 2), -1, -1, 0));
    spBlockBomb* bomb = put(spBlockBomb::create(Vec2(500, line - gap / 2), 1, -1, -1, 0));
    spBlockCircle* stays = put(spBlockCircle::create(Vec2(100, 300), 2, -1, -1, 0));
    RefPtr<spBlockMoreBall> keepItem(item);
    RefPtr<spBlockBomb> keepBomb(bomb);
    const std::uint64_t chances = field()->getBombs().getBombChances();
    EXPECT_FALSE(spBlockBase::moveAllBlocks(0.5f, line)) << "items do not end the game";
    EXPECT_TRUE(item->isListed()) << "still moving";
    // 30 frames make 0.5 s; the two extra ones let the action at the end of the move run.
    step(32); // the 0.5 s move
    EXPECT_EQ(item->getParent(), nullptr) << "removed at the end of its move";
    EXPECT_FALSE(item->isListed());
    EXPECT_FALSE(bomb->isListed());
    // The bomb is no longer a listed block but has moved from the block container to the field,
    // without a body, so no ball can hit it on its way.
    EXPECT_EQ(bomb->getParent(), field()) << "flying to the bomb-chance button";
    EXPECT_EQ(bomb->getPhysicsBody(), nullptr);
    step(25);
    EXPECT_EQ(bomb->getParent(), nullptr);
    // The chance is credited when the flight ends, and the button has to show the same count.
    EXPECT_EQ(field()->getBombs().getBombChances(), chances + 1);
    EXPECT_EQ(field()->getHud().getChanceButton()->getChanceCnt(), chances + 1);
    EXPECT_TRUE(stays->isListed());
}

TEST_F(BlocksTest, TheDangerRowWarningsAndTheirResult) {
    emptyField();
    const float base = field()->getDangerBase();
    const float W = gm()->getWinSize().width;
    struct Case {
        std::vector<std::pair<float, int>> warned; // x, number of blocks at the danger base
        int balls;
        // True when both sides are warned, or when a warned block is stronger than the balls: a 9
        // against 5 balls is, a 3 is not.
        bool result;
    } cases[] = {
        {{{W / 2 - 189, 3}}, 5, false},                  // left only, weak
        {{{W / 2 - 189, 9}}, 5, true},                   // the only one, but stronger than the balls
        {{{W / 2 + 189, 2}}, 5, false},                  // right only, weak
        {{{W / 2 - 189, 2}, {W / 2 + 189, 2}}, 5, true}, // both sides
        {{{W / 2, 2}, {W / 2 + 189, 2}}, 5, false},      // the middle is neither side
        {{}, 1, false},
    };
    for (const Case& c : cases) {
        clearBlocks();
        std::vector<spBlockBase*> warned;
        for (auto [x, number] : c.warned)
            warned.push_back(put(spBlockCircle::create(Vec2(x, base), number, -1, -1, 0)));
        // One point below the base, with a number far above the balls: if it were taken into the
        // row, the weak cases would turn true.
        spBlockBase* below = put(spBlockCircle::create(Vec2(W / 2, base - 1), 50, -1, -1, 0));
        spBlockBase* item = put(spBlockMoreBall::create(Vec2(100, base + 5), -1, -1, 0));
        EXPECT_EQ(spBlockBase::showAllLastBlockAnimation(c.balls), c.result) << c.warned.size() << " " << c.balls;
        for (spBlockBase* b : warned)
            EXPECT_TRUE(b->isInDangerRow());
        EXPECT_FALSE(below->isInDangerRow()) << "below the danger base";
        EXPECT_FALSE(item->isInDangerRow()) << "items are never warned";
    }
    // The warned block blinks and shakes about its place until the rise stops it.
    clearBlocks();
    spBlockBase* b = put(spBlockCircle::create(Vec2(W / 2 - 189, base), 3, -1, -1, 0));
    spBlockBase::showAllLastBlockAnimation(5);
    step(3);
    // The shake goes up to 1.5 along each axis, so the farthest point is the diagonal, about 2.12.
    EXPECT_LE(b->getPosition().distance(Vec2(W / 2 - 189, base)), 1.5f * std::sqrt(2.f) + 0.01f);
    EXPECT_NE(b->getPosition(), Vec2(W / 2 - 189, base));
    spBlockBase::moveAllBlocks(0, 1e6f);
    step(10);
    // The rise counts from the block's own place, not from where the shake had it at that moment;
    // a leftover offset would break the exact comparison.
    EXPECT_EQ(b->getPosition(), Vec2(W / 2 - 189, base + _gf_block_move_gap)) << "the shake has stopped";
}

TEST_F(BlocksTest, ItemsAboveTheLineAreClearedBeforeTheWarnings) {
    emptyField();
    const float line = field()->getGameOverLine();
    spBlockMoreBall* item = put(spBlockMoreBall::create(Vec2(100, line + 1), -1, -1, 0));
    spBlockBomb* bomb = put(spBlockBomb::create(Vec2(300, line + 1), 1, -1, -1, 0));
    spBlockDiamond* diamond = put(spBlockDiamond::create(Vec2(500, line + 1), 3, -1, -1, 0));
    // Cleared items lose their parent during the call, so these references keep them readable.
    RefPtr<Node> a(item), b(bomb), c(diamond);
    spBlockBase::showAllLastBlockAnimation(1);
    // Checked without stepping a frame: the clearing happens inside the call.
    EXPECT_FALSE(item->isListed());
    EXPECT_EQ(item->getParent(), nullptr);
    EXPECT_FALSE(diamond->isListed());
    EXPECT_TRUE(bomb->isListed()) << "bombs are collected by their rise, not cleared";
}

TEST_F(BlocksTest, ABombBreaksTheNumberedBlocksInReachWithACountdownThatScoresEveryPoint) {
    emptyField();
    spBall* ball = ballAt(Vec2(320, 660));
    spBlockBomb* bomb = put(spBlockBomb::create(Vec2(320, 600), 1, -1, -1, 0));
    spBlockCircle* nearA = put(spBlockCircle::create(Vec2(320 + 300, 600), 7, -1, -1, 0));
    spBlockCircle* nearB = put(spBlockCircle::create(Vec2(320, 600 - 200), 40, -1, -1, 0));
    // 320 away, just outside the reach of 306, while the two near ones are 300 and 200 away.
    spBlockCircle* far = put(spBlockCircle::create(Vec2(320, 600 - 320), 3, -1, -1, 0));
    spBlockMoreBall* item = put(spBlockMoreBall::create(Vec2(320 - 100, 600), -1, -1, 0));
    RefPtr<Node> keepA(nearA), keepB(nearB);
    const auto effects = sound()->effectsPlayed();
    EXPECT_FALSE(bomb->collision(ball));
    EXPECT_GE(sound()->effectsPlayed(), effects + 3) << "the blast, then a countdown tick of each block";
    EXPECT_EQ(sound()->lastEffect(), 512);
    EXPECT_EQ(field()->getBombs().getPendingAnimations(), 2) << "two blocks within 306";
    EXPECT_NE(field()->getBombs().getExplosion(), nullptr);
    EXPECT_FALSE(nearA->isListed());
    EXPECT_FALSE(nearB->isListed());
    // Losing the body or having it taken out of the world both count, since either way no ball can
    // touch the block any more.
    EXPECT_EQ(nearA->getPhysicsBody() == nullptr || nearA->getPhysicsBody()->getWorld() == nullptr, true);
    EXPECT_TRUE(far->isListed());
    EXPECT_TRUE(item->isListed()) << "items are not bombed";
    // While the countdown runs the turn end waits for it.
    field()->touchReadyWithDelay(0.1f);
    // The turn end was asked for but is held back: pending, and still armed until the last
    // countdown reports.
    EXPECT_TRUE(field()->isTurnEndPending());
    EXPECT_TRUE(field()->isTurnEndArmed());
    ASSERT_TRUE(runUntil([] { return field()->getBombs().getPendingAnimations() <= 0; }, 300));
    // The bomb itself adds nothing, so the sum is exactly the two numbers, 47.
    EXPECT_EQ(field()->getTurnScore(), 7 + 40) << "every point of both countdowns";
    EXPECT_FALSE(field()->isTurnEndArmed()) << "the pending turn end went on";
    EXPECT_EQ(nearA->getParent(), nullptr);
    EXPECT_EQ(nearB->getParent(), nullptr);
    EXPECT_EQ(field()->getBombs().getExplosion(), nullptr);
}

// However quickly hits follow each other, a bumped block stays within one push (20) of its
// target and is back on it once the hits stop.
TEST_F(BlocksTest, QuickHitsBumpABlockAtMostOnePushFromItsTarget) {
    emptyField();
    struct Case {
        const char* name;
        double speed;
        int everyFrames;
        bool alternate;
    } cases[] = {
        {"every frame from below", 1.0, 1, false},         {"every other frame from below", 1.0, 2, false},
        {"every frame, sides taking turns", 1.0, 1, true}, {"every frame at speed 2", 2.0, 1, false},
        {"every third frame at speed 1.5", 1.5, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearBlocks();
        gm()->setPlaySpeed(c.speed);
        const Vec2 target(320, 500);
        // A number no case can use up in 60 frames, so the block never breaks.
        spBlockCircle* block = put(spBlockCircle::create(target, 100000, -1, -1, 0));
        // The ball below pushes the block up and the one on the left pushes it to the right.
        spBall* below = ballAt(target + Vec2(0, -70));
        spBall* left = ballAt(target + Vec2(-70, 0));
        float farthest = 0, fastest = 0, shrink = 0;
        Vec2 last = block->getPosition();
        float lastScale = block->getScale();
        for (int frame = 0; frame < 60; ++frame) {
            // The condition groups as (alternate and odd frame) ? left : below, so cases without
            // alternation hit from below throughout.
            if (frame % c.everyFrames == 0) block->collision(c.alternate && frame % 2 ? left : below);
            step(1, kFrame);
            farthest = std::max(farthest, block->getPosition().distance(target));
            // The way covered in one frame. One push of 20 in 0.05 s is 400 points a second, so
            // 6.7 a frame at speed 1 and 13.3 at speed 2.
            fastest = std::max(fastest, block->getPosition().distance(last));
            last = block->getPosition();
            // Growing again after a hit: the swell is 0.1 s to 1.2, then back.
            if (frame % c.everyFrames == 0) shrink = std::max(shrink, lastScale - block->getScale());
            lastScale = block->getScale();
        }
        EXPECT_LE(farthest, 20.f + 0.01f);
        // No faster than a single bump (one push in 0.05 s at play speed 1).
        EXPECT_LE(fastest, 20.f / 0.05f * float(c.speed) * kFrame + 0.01f);
        EXPECT_LE(shrink, 0.f) << "a hit shrinks the block";
        // Without a lower limit a block that never moved would pass the checks above.
        EXPECT_GT(farthest, 5.f) << "the hits bump it";
        step(30, kFrame);
        EXPECT_LT(block->getPosition().distance(target), 0.01f) << "back on its row";
        // clearBlocks takes only blocks, so the balls of this case have to be removed here.
        below->removeFromParent();
        left->removeFromParent();
    }
    gm()->setPlaySpeed(1.0);
}

// A ball that sets a bomb off and, in the same step, touches a block the bomb counts down (the
// block's body leaves the world only after the step) leaves the countdown alone: the block
// still scores exactly its number and reports the end of its countdown once, so no turn end
// waits for ever. The other order (the block hit first) is the same turn.
TEST_F(BlocksTest, AHitInTheStepOfTheBombThatCountsABlockDownLeavesTheCountdownToReport) {
    emptyField();
    struct Case {
        int number;
        bool blockFirst;
    } cases[] = {{1, false}, {2, false}, {5, false}, {60, false}, {2, true}, {5, true}};
    // No case hits a block of 1 first: it would break on that hit and leave the bomb nothing to
    // count down.
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "number " << c.number << (c.blockFirst ? ", block first" : ""));
        clearBlocks();
        // Adding the negative of the score brings it back to 0, so each case can compare with its
        // own number.
        field()->addScore(-field()->getTurnScore());
        field()->bombs().setPendingAnimations(0);
        spBall* ball = ballAt(Vec2(320, 560));
        // 80 from the block, well within the bomb's reach.
        spBlockBomb* bomb = put(spBlockBomb::create(Vec2(280, 600), 1, -1, -1, 0));
        spBlockCircle* block = put(spBlockCircle::create(Vec2(360, 600), c.number, -1, -1, 0));
        RefPtr<Node> keep(block);
        if (c.blockFirst) block->collision(ball);
        bomb->collision(ball);
        // With the block hit first, the || skips the second collision, so the block is hit once in
        // every case.
        const bool standing = c.blockFirst || block->collision(ball);
        if (!c.blockFirst) {
            EXPECT_FALSE(standing) << "a block counting down does not stand";
        }
        // No turn end is asked for, so no safety clock runs: only the block's report drains it.
        ASSERT_TRUE(runUntil([] { return field()->getBombs().getPendingAnimations() == 0; }, 150));
        // With the block first, the points are shared: a 5 scores 1 for the hit and 4 in the
        // countdown.
        EXPECT_EQ(field()->getTurnScore(), c.number) << "every point once";
        EXPECT_EQ(block->getParent(), nullptr);
        step(90, kFrame);
        // A second report would have taken the count to -1 within these 90 frames.
        EXPECT_EQ(field()->getBombs().getPendingAnimations(), 0) << "and only once";
        ball->removeFromParent();
    }
}

TEST_F(BlocksTest, ABombedBlockScoresExactlyItsNumber) {
    emptyField();
    for (int number : {1, 7, 40, 91}) {
        clearBlocks();
        field()->addScore(-field()->getTurnScore());
        spBlockCircle* block = put(spBlockCircle::create(Vec2(320, 400), number, -1, -1, 0));
        RefPtr<Node> keep(block);
        // No bomb is involved here, so the count that the block's report takes down again is set
        // by hand.
        field()->bombs().setPendingAnimations(1);
        EXPECT_EQ(block->breakForce(), number);
        // Only the shape is hidden at once; the block stays on the field until its countdown has
        // run out.
        EXPECT_FALSE(block->getShape()->isVisible());
        ASSERT_TRUE(runUntil([&] { return block->getParent() == nullptr; }, 600)) << number;
        // Ticks of several points must not overshoot at the end: 91 has to give 91, not the next
        // multiple.
        EXPECT_EQ(field()->getTurnScore(), number) << number;
        EXPECT_LE(block->getCountdownInterval(), 0.15f + 1e-6f);
        if (number >= 50) {
            EXPECT_GT(block->getPointsPerHit(), 1) << "ticks of several points";
        }
    }
}

} // namespace
