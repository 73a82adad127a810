// Balls: the launch, the minimum speed after a hit, the counted list and the one turn end it
// asks for, picture balls, the idle wobble, and balls squeezed by turning blocks.
#include "engine/base/AutoreleasePool.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "game/spBlockCircle.h"
#include "game/spBlockMoreBall.h"
#include "game/spBlockTriangle.h"
#include "game/spMoveTrace.h"
#include "game/ui/speedLabel.h"
#include "tests/game/GameFieldFixture.h"
#include <algorithm>
#include <cmath>
#include <functional>

using namespace qx;

namespace {

class BallTest : public GameFieldTest {};

TEST_F(BallTest, ALaunchGrowsFirstAndOnlyThenGetsItsBodyAndSpeed) {
    runMainScene();
    spBall* ball = spBall::create(-1, false);
    ball->setPosition(320, 900);
    mainScene::_this->addChild(ball);
    ball->setForce(Vec2(320 + 300, 900 - 400), false);
    EXPECT_FLOAT_EQ(ball->getScale(), 0.f);
    EXPECT_EQ(ball->getPhysicsBody(), nullptr) << "nothing to hit while it grows";
    EXPECT_NEAR(ball->getLaunchVelocity().length(), 400, 0.01);
    step(6); // 0.1 s of the 0.2 s growth
    EXPECT_EQ(ball->getPhysicsBody(), nullptr);
    EXPECT_GT(ball->getScale(), 0.f);
    step(7);
    ASSERT_NE(ball->getPhysicsBody(), nullptr);
    EXPECT_FLOAT_EQ(ball->getScale(), spBall::kScale);
    EXPECT_EQ(lastEffect(), 510);
    EXPECT_NE(ball->getTrace(), nullptr);
    const Vec2 v = ball->getPhysicsBody()->getVelocity();
    EXPECT_NEAR(std::atan2(v.y, v.x), std::atan2(-400.f, 300.f), 0.05) << "towards the target";

    spBall* fast = spBall::create(-1, true);
    fast->setPosition(100, 900);
    mainScene::_this->addChild(fast);
    fast->setForce(Vec2(0, 1000), true);
    EXPECT_NEAR(fast->getLaunchVelocity().length(), 600, 0.01);
}

// A hit scales the velocity up to a length of 250 and keeps its direction: (60, -80) is 100 long
// and becomes (150, -200). (-249, 0) lies just under the limit, (180, -240) is 300 long and stays,
// and a ball at rest stays at rest because it has no direction to scale.
TEST_F(BallTest, AHitRaisesASlowBallTo250AndLeavesAFastOneAlone) {
    runMainScene();
    struct Case {
        Vec2 velocity;
        float after;
    } cases[] = {{{60, -80}, 250}, {{0, -100}, 250}, {{180, -240}, 300}, {{-249, 0}, 250}, {{0, 0}, 0}};
    for (const Case& c : cases) {
        spBall* ball = spBall::create(-1, false);
        ball->setPosition(320, 600);
        mainScene::_this->addChild(ball);
        // Making the body directly skips the growth of a launch, so the velocity can be set at
        // once.
        ball->makePhysicsBody();
        ball->getPhysicsBody()->setVelocity(c.velocity);
        ball->resetVelocityByCollision();
        const Vec2 v = ball->getPhysicsBody()->getVelocity();
        EXPECT_NEAR(v.length(), c.after, 0.01) << c.velocity.x << "," << c.velocity.y;
        if (c.after > 0) {
            EXPECT_NEAR(v.normalized().dot(c.velocity.normalized()), 1, 1e-5) << "same direction";
        }
        ball->removeFromParent();
    }
}

TEST_F(BallTest, OnlyTheLastCountedBallEndsTheTurnAndOnlyOnce) {
    startNewGame();
    // Three counted balls of a volley in flight, the turn end not asked yet.
    spBall::_ballList.clear();
    // These references decide when each ball dies. A ball leaves the counted list when it is
    // destroyed, so each one below is removed from its parent and then let go here.
    std::vector<RefPtr<spBall>> balls;
    for (int i = 0; i < 3; ++i) {
        spBall* b = spBall::create(-1, true);
        b->setPosition(100 + 100 * i, 500);
        field()->addChild(b, 1200);
        balls.emplace_back(b);
    }
    ASSERT_EQ(spBall::_ballList.size(), 3u);
    field()->addChild(spBall::create(-1, false)); // a picture ball is never listed
    step();                                       // only the field holds them now
    EXPECT_EQ(spBall::_ballList.size(), 3u);
    ASSERT_TRUE(field()->isTurnEndArmed());
    // The scoring sequence runs as an action on the field, so one more than this count means that
    // the turn end was asked for exactly once.
    const std::size_t actions = field()->getNumberOfRunningActions();

    // The middle ball goes first, so the result does not rest on the balls leaving in list order.
    balls[1]->removeFromParent();
    balls[1] = nullptr;
    balls[0]->removeFromParent();
    balls[0] = nullptr;
    EXPECT_TRUE(field()->isTurnEndArmed()) << "balls are still in flight";
    EXPECT_EQ(field()->getNumberOfRunningActions(), actions);
    balls[2]->removeFromParent();
    balls[2] = nullptr;
    EXPECT_FALSE(field()->isTurnEndArmed()) << "the last one asked for the turn end";
    EXPECT_EQ(field()->getNumberOfRunningActions(), actions + 1) << "one scoring sequence";
    // A ball destroyed later (a more ball of the same turn) does not ask twice.
    spBall* late = spBall::create(-1, true);
    field()->addChild(late);
    // The drain drops the pool's reference and leaves the field as the only holder, so the removal
    // below destroys the ball at once.
    AutoreleasePool::drain();
    late->removeFromParent();
    EXPECT_EQ(field()->getNumberOfRunningActions(), actions + 1);
}

// A ball that comes no lower and hits no block is pushed after getDur(4) s and dropped after
// as long again, so the turn ends however it got stuck: here in a cup of bodies that are no
// blocks (of the jewels' category, as jewels wedged against a wall hold a ball). A ball that
// falls, or flies up high, is left alone.
TEST_F(BallTest, ABallThatMakesNoProgressIsPushedThenDroppedAndTheTurnEnds) {
    using Fixture = std::function<void(gameLayer*)>;
    const Fixture nothing = [](gameLayer*) {};
    const Fixture cup = [](gameLayer* f) {
        // Three static boxes of the jewels' category around (320, 500).
        const struct {
            Size size;
            Vec2 at;
        } sides[] = {{{120, 20}, {320, 460}}, {{20, 120}, {250, 510}}, {{20, 120}, {390, 510}}};
        for (const auto& side : sides) {
            Node* n = Node::create();
            n->setPosition(side.at);
            PhysicsBody* body = PhysicsBody::createBox(side.size, physicsManager::getPhysicsMaterialWithJewel());
            body->setDynamic(false);
            body->setCategoryBitmask(physicsManager::kCategoryJewel);
            body->setCollisionBitmask(physicsManager::kMaskMoving);
            body->setContactTestBitmask(physicsManager::kMaskMoving);
            n->setPhysicsBody(body);
            f->addChild(n, 10);
        }
    };
    struct Case {
        const char* name;
        Fixture fixture;
        Vec2 from, velocity;
        double speed;
        bool stuck;
    } cases[] = {
        {"in a cup", cup, {320, 560}, {0, 0}, 1.0, true},
        {"in a cup at speed 2", cup, {320, 560}, {0, 0}, 2.0, true},
        {"falling", nothing, {320, 900}, {0, 0}, 1.0, false},
        {"flying up from low", nothing, {320, 120}, {0, 600}, 1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gm()->setPlaySpeed(c.speed);
        startNewGame();
        for (spBlockBase* b : std::vector<spBlockBase*>(spBlockBase::_blockList.begin(), spBlockBase::_blockList.end()))
            b->removeFromParent();
        c.fixture(field());
        spBall* ball = spBall::create(-1, true);
        ball->setPosition(c.from);
        field()->addChild(ball, 1200);
        ball->makePhysicsBody();
        ball->getPhysicsBody()->setVelocity(c.velocity);
        bool nudged = false, dropped = false;
        int frames = 0;
        const float patience = speedLabel::getDur(spBall::kStillSeconds);
        const bool left = runUntil(
            [&] {
                if (spBall::_ballList.empty()) return true;
                nudged = nudged || ball->isNudged();
                dropped = dropped || ball->isDropped();
                ++frames;
                return false;
            },
            int((2 * patience + 5) * 60));
        EXPECT_TRUE(left) << "the ball left the field";
        EXPECT_EQ(nudged, c.stuck);
        EXPECT_EQ(dropped, c.stuck);
        if (c.stuck) {
            EXPECT_GE(frames, int(2 * patience * 60) - 2) << "not before it had its time";
        }
        EXPECT_FALSE(field()->isTurnEndArmed()) << "its leaving asked for the turn end";
        TearDown();
        SetUp();
    }
}

// A turning triangle in the edge column passes its tip a few points from the wall, less than a
// ball's width: a ball held there (here on a ledge of the jewels' category, as wedged jewels or
// other balls hold one) is pressed between the tip and the wall. It slips out along the wall
// instead of ending a frame with its centre inside the block, and never goes through the wall.
TEST_F(BallTest, ABallSqueezedBetweenATurningBlockAndAWallSlipsOutAlongTheWall) {
    struct Case {
        const char* name;
        bool right; // the wall the block stands at
        double speed;
    } cases[] = {
        {"triangle at the right wall", true, 1.0},
        {"triangle at the right wall at speed 2", true, 2.0},
        {"triangle at the left wall", false, 1.0},
        {"triangle at the left wall at speed 1.5", false, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gm()->setPlaySpeed(c.speed);
        startNewGame();
        for (spBlockBase* b : std::vector<spBlockBase*>(spBlockBase::_blockList.begin(), spBlockBase::_blockList.end()))
            b->removeFromParent();
        const float W = gm()->getWinSize().width, wallRight = W + 1;
        const float r = 50 * spBall::kScale;
        // The tip passes 5 points from the wall; it turns down on the wall's side.
        const float gap = 5, y = 600;
        const float reach = 69 * spBlockTriangle::kNodeScale; // of its tip from its centre
        const float blockX = c.right ? wallRight - reach - gap : reach + gap;
        const int dir = c.right ? 0 : 1;
        spBlockBase* block = spBlockTriangle::create({blockX, y}, 5000, -1, dir, 0);
        field()->getBlockContainer()->addChild(block, 100);
        const float ballX = c.right ? wallRight - r : r;
        Node* ledge = Node::create();
        ledge->setPosition({ballX, y - 30 - r - 10});
        PhysicsBody* ledgeBody = PhysicsBody::createBox({2 * r, 20}, physicsManager::getPhysicsMaterialWithJewel());
        ledgeBody->setDynamic(false);
        ledgeBody->setCategoryBitmask(physicsManager::kCategoryJewel);
        ledgeBody->setCollisionBitmask(physicsManager::kMaskMoving);
        ledge->setPhysicsBody(ledgeBody);
        field()->addChild(ledge, 10);
        spBall* ball = spBall::create(-1, true);
        const RefPtr<spBall> hold(ball); // it may fall out of the field once free
        ball->setPosition({ballX, y - 30});
        field()->addChild(ball, 1200);
        ball->makePhysicsBody();
        int insideFrames = 0, beyondWall = 0;
        float lowestClearance = INFINITY;
        const PhysicsShape* shape = block->getPhysicsBody()->getShapes().front();
        // Long enough for the tip to sweep past the ball at any of the speeds.
        for (int frame = 0; frame < 6 * 60 && !spBall::_ballList.empty(); ++frame) {
            step(1, kFrame);
            if (ball->isRemoved() || !ball->getPhysicsBody()) break;
            const Vec2 at = ball->getPhysicsBody()->getPosition();
            const float d = shape->distanceTo(at);
            lowestClearance = std::min(lowestClearance, d);
            if (d < 0) ++insideFrames;
            if (at.x < 0 || at.x > wallRight) ++beyondWall;
        }
        EXPECT_EQ(insideFrames, 0) << "closest " << lowestClearance;
        EXPECT_EQ(beyondWall, 0);
        // The tip did reach the ball (it touched the block; the margin of the spot it slips
        // to is half a point): it was pressed, not left alone.
        EXPECT_LT(lowestClearance, r + 1);
        TearDown();
        SetUp();
    }
}

// The rule on its own, one frame after a ball was put deep in a block (a circle of radius 50
// at rest): it moves out to where it lies clear, never beyond a wall, and no longer flies
// into the block; a ball that merely touches a block stays.
TEST_F(BallTest, ASqueezedBallMovesToTheNearestClearSpotInsideTheWalls) {
    startNewGame();
    for (spBlockBase* b : std::vector<spBlockBase*>(spBlockBase::_blockList.begin(), spBlockBase::_blockList.end()))
        b->removeFromParent();
    const float wallRight = gm()->getWinSize().width + 1, r = 50 * spBall::kScale;
    struct Case {
        const char* name;
        Vec2 block, ball, velocity;
        bool moves;
    } cases[] = {
        {"touching from above", {320, 500}, {320, 500 + 50 + r - 1}, {0, 0}, false},
        {"deep, in the open", {320, 500}, {330, 540}, {0, -300}, true},
        {"centre inside", {320, 500}, {300, 490}, {100, 0}, true},
        // Straight out would be through the wall: it slips along the wall instead.
        {"deep, against the right wall", {wallRight - 45, 500}, {wallRight - r, 520}, {300, -300}, true},
        {"deep, against the left wall", {45, 500}, {r, 480}, {-300, 300}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spBlockBase* block = spBlockCircle::create(c.block, 5000, -1, 0, 0);
        field()->getBlockContainer()->addChild(block, 100);
        step(1, kFrame); // the block's body takes its place
        spBall* ball = spBall::create(-1, true);
        const RefPtr<spBall> hold(ball);
        ball->setPosition(c.ball);
        field()->addChild(ball, 1200);
        ball->makePhysicsBody();
        PhysicsBody* body = ball->getPhysicsBody();
        body->setVelocity(c.velocity);
        step(1, kFrame);
        const Vec2 at = body->getPosition();
        const float clearance = at.distance(c.block) - 50;
        if (c.moves) {
            EXPECT_GE(clearance, r) << "at " << at.x << ", " << at.y;
            EXPECT_LE(at.distance(c.ball), 3 * r) << "not the nearest clear spot";
            EXPECT_GE(body->getVelocity().dot(at - c.block), 0) << "it still flies into the block";
        } else {
            EXPECT_LE(at.distance(c.ball), 1.f) << "a touching ball was moved";
        }
        EXPECT_GE(at.x, r - 0.5f);
        EXPECT_LE(at.x, wallRight - r + 0.5f);
        EXPECT_LT(ball->getPosition().distance(field()->convertToNodeSpace(at)), 1e-3f)
            << "the ball shows where its body is";
        ball->removeFromParent();
        block->removeFromParent();
        AutoreleasePool::drain();
    }
}

TEST_F(BallTest, APictureBallNeverAsksForATurnEnd) {
    startNewGame();
    spBall::_ballList.clear();
    spBall* picture = spBall::create(-1, false);
    field()->addChild(picture);
    picture->removeFromParent();
    EXPECT_TRUE(field()->isTurnEndArmed());
}

TEST_F(BallTest, AMoreBallLaunchedDuringTheVolleyJoinsTheList) {
    startNewGame();
    // Only a more ball on the field, straight below the launch point.
    for (spBlockBase* b : std::vector<spBlockBase*>(spBlockBase::_blockList.begin(), spBlockBase::_blockList.end()))
        b->removeFromParent();
    const Vec2 L = field()->getLaunchPoint();
    // The block shares the launch point's x, and the shot goes straight down at y 300, so the ball
    // must meet it at y 700 on its way.
    field()->getBlockContainer()->addChild(spBlockMoreBall::create(Vec2(L.x, 700), -1, -1, 0), 100);
    const int ballsBefore = field()->getGameRecord().ballCnt;
    shoot(Vec2(L.x, 300));
    ASSERT_TRUE(runUntil([&] { return field()->getGameRecord().ballCnt > ballsBefore; }, 240));
    EXPECT_EQ(spBall::_ballList.size(), 2u) << "the volley's ball and the new one";
    // The turn ends only when both have left.
    spBall* first = spBall::_ballList.front();
    ASSERT_TRUE(runUntil([&] { return spBall::_ballList.size() == 1; }, 600));
    // The first ball may be destroyed by now, so its pointer is only compared and never followed.
    EXPECT_NE(spBall::_ballList.front(), first);
    EXPECT_TRUE(field()->isTurnEndArmed()) << "the new ball is still flying";
    ASSERT_TRUE(runUntil([] { return spBall::_ballList.empty(); }, 1200));
    EXPECT_FALSE(field()->isTurnEndArmed());
}

TEST_F(BallTest, ABallBelowTheFieldRemovesItselfAndItsTrace) {
    runMainScene();
    spBall* ball = spBall::create(-1, false);
    ball->setPosition(320, 40);
    mainScene::_this->addChild(ball);
    ball->makePhysicsBody();
    ball->makeTrace();
    // At 300 units a second the ball falls 5 a frame. From y 40 it passes 0 after about 8 frames,
    // well within the 30 stepped below.
    ball->getPhysicsBody()->setVelocity(Vec2(0, -300));
    // The ball takes itself off the scene, which would destroy it. This reference keeps it alive
    // so that its state can be read afterwards.
    RefPtr<spBall> keep(ball);
    Node* trace = reinterpret_cast<Node*>(ball->getTrace());
    ASSERT_NE(trace->getParent(), nullptr);
    step(30);
    EXPECT_TRUE(ball->isRemoved());
    EXPECT_EQ(ball->getParent(), nullptr);
    EXPECT_EQ(ball->getTrace(), nullptr);
}

// Whoever else holds a trace (an effect, a test) may keep it past its ball's death: it must
// never read the dead ball, neither in updateUI nor when it is finally destroyed.
TEST_F(BallTest, ATraceHeldElsewhereOutlivesItsBallSafely) {
    runMainScene();
    struct Case {
        const char* name;
        bool fallsOut; // leaves the field by itself, or its parent removes it
    } cases[] = {{"falls out of the field", true}, {"removed by its parent", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spBall* ball = spBall::create(-1, true);
        ball->setPosition(320, c.fallsOut ? 40 : 600);
        mainScene::_this->addChild(ball);
        ball->makePhysicsBody();
        // This is the outside holder: the trace lives on after the ball and its parent have let go
        // of it.
        RefPtr<spMoveTrace> trace(ball->makeTrace());
        ASSERT_NE(trace, nullptr);
        ASSERT_NE(trace->getParent(), nullptr);
        EXPECT_TRUE(trace->isAttached());
        // These frames also let the pool release its reference to the ball, so that the scene is
        // the last holder when the ball is removed.
        step(2);
        if (c.fallsOut) {
            ball->getPhysicsBody()->setVelocity(Vec2(0, -300));
            // The ball was created as a counted one, so an empty list shows that it was destroyed
            // and not merely taken off the scene.
            ASSERT_TRUE(runUntil([] { return spBall::_ballList.empty(); }, 60)) << "the ball left and died";
            EXPECT_EQ(trace->getParent(), nullptr) << "it took its trace along";
        } else {
            ball->removeFromParent();
            ASSERT_TRUE(spBall::_ballList.empty()) << "the parent held the last reference";
            EXPECT_NE(trace->getParent(), nullptr) << "not removed inside the ball's destructor";
            step();
            EXPECT_EQ(trace->getParent(), nullptr) << "it left in the next frame";
        }
        EXPECT_FALSE(trace->isAttached());
        // With its ball gone, updateUI must add no record, so the count is taken just before the
        // call.
        const std::size_t records = trace->getRecordCount();
        trace->updateUI(kFrame);
        EXPECT_EQ(trace->getRecordCount(), records) << "nothing to follow";
        trace = nullptr; // destroyed here, long after its ball
    }
}

TEST_F(BallTest, SelfWaveTwiceKeepsTheFirstHome) {
    runMainScene();
    spBall* ball = spBall::create(-1, false);
    ball->setPosition(200, 300);
    mainScene::_this->addChild(ball);
    ball->selfWave(0.01f);
    step(20);
    EXPECT_NE(ball->getPosition(), Vec2(200, 300)) << "wobbling";
    // The ball is away from (200, 300) at this moment. If the second call took the current
    // position as home, each restart would move the ball a little further off.
    ball->selfWave(0);
    EXPECT_EQ(ball->getPosition(), Vec2(200, 300)) << "back at the first home";
    EXPECT_EQ(ball->getAnchorPoint(), Vec2(0.5f, 0.3f));
}

TEST_F(BallTest, AMissingSkinMakesNoBallButAListedOneIsStillUnlisted) {
    runMainScene();
    // The capture starts before create so that it catches the message about the missing frame.
    test::LogCapture log;
    spBall* none = spBall::create(999, true);
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(spBall::_ballList.empty()) << "the failed ball was destroyed and unlisted";
    EXPECT_TRUE(log.contains("ball999")) << "the missing frame is named";
}

} // namespace
