// The game's physics world: its set-up, the materials and bits of every body of the game, and
// the contact dispatch (exact ball test, one block call per contact begin, breaks inside the step).
#include "engine/core/EventDispatcher.h"
#include "engine/physics/EventListenerPhysicsContact.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/spBlockBomb.h"
#include "game/spBlockBox.h"
#include "game/spBlockCircle.h"
#include "game/spBlockDiamond.h"
#include "game/spBlockMoreBall.h"
#include "game/spBlockTriangle.h"
#include "game/spDiamond.h"
#include "tests/game/GameFieldFixture.h"
#include <cmath>

using namespace qx;

namespace {

// Builds the game's physics world and reads its bodies back, then lets balls fly into blocks and
// compares what the game did with what the world reported. The bodies are told apart by category
// bits: 1 wall, 2 ball, 4 jewel, 8 block. Tests start with a main scene or a new game, because the
// helpers add their nodes to the running main scene and ask the manager for its world. In the
// contact tests a block's number stands for the hits it took, and a second listener supplies an
// independent count.
class PhysicsManagerTest : public GameFieldTest {
protected:
    PhysicsWorld* world() { return physicsManager::getInstance()->getWorld(); }
    Node* layer() { return mainScene::_this; }

    // A ball with its body (no growth), moving.
    spBall* addBall(Vec2 at, Vec2 velocity) {
        // The ball is created without a body, so it is placed and added to the scene first and
        // gets its body last. The velocity has to wait for makePhysicsBody, since it is set on
        // that body.
        spBall* ball = spBall::create(-1, false);
        ball->setPosition(at);
        layer()->addChild(ball, 1200);
        ball->makePhysicsBody();
        ball->getPhysicsBody()->setVelocity(velocity);
        return ball;
    }
    // Hands back the block it was given with its concrete type, so a test can create, add and keep
    // it in one expression. A block left out of the scene would have no part in the contacts.
    template <class T> T* addBlock(T* block) {
        layer()->addChild(block, 100);
        return block;
    }
    // Counts the ball-block begins the world reports, beside the game's own listener.
    int* countBegins() {
        // Contacts that begin before this call are not counted, so a test calls it before the ball
        // can reach a block. The counter is a member of the fixture, which keeps the returned
        // pointer valid for the whole test.
        auto* listener = EventListenerPhysicsContact::create();
        listener->onContactBegin = [this](PhysicsContact& c) {
            const auto a = c.getBodyA()->getCategoryBitmask(), b = c.getBodyB()->getCategoryBitmask();
            // Either body may come first in a contact, so both orders are tried. The ball is
            // matched by its whole category and the block by its bit alone: a body of category 3
            // is no ball here, although bit 2 is set in it.
            if ((a == 2 && (b & 8)) || (b == 2 && (a & 8))) ++begins;
            return true;
        };
        Engine::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
        return &begins;
    }
    int begins = 0;
};

TEST_F(PhysicsManagerTest, TheMainSceneWorldHasTheGamesGravityAndSpeed) {
    runMainScene();
    ASSERT_NE(world(), nullptr);
    EXPECT_EQ(world()->getGravity(), Vec2(0, -300));
    EXPECT_FLOAT_EQ(world()->getSpeed(), 2.f);
    EXPECT_EQ(physicsManager::getInstance()->getLayer(), mainScene::_this);
}

TEST_F(PhysicsManagerTest, MaterialsAreThoseOfTheTable) {
    struct Row {
        PhysicsMaterial material;
        float density, restitution, friction;
    } rows[] = {
        {physicsManager::getPhysicsMaterialWithWall(), 1.0f, 1.0f, 0.5f},
        {physicsManager::getPhysicsMaterialWithBall(), 10.0f, 0.8f, 1.0f},
        {physicsManager::getPhysicsMaterialWithBlock(), 1.0f, 0.8f, 0.0f},
        {physicsManager::getPhysicsMaterialWithJewel(), 1.0f, 0.3f, 1.0f},
    };
    for (const Row& r : rows) {
        EXPECT_FLOAT_EQ(r.material.density, r.density);
        EXPECT_FLOAT_EQ(r.material.restitution, r.restitution);
        EXPECT_FLOAT_EQ(r.material.friction, r.friction);
    }
}

TEST_F(PhysicsManagerTest, WallsAreStaticBoxesWithTheirInnerEdgesAtTheScreenBorders) {
    startNewGame();
    const float W = gm()->getWinSize().width, H = gm()->getWinSize().height;
    int walls = 0;
    // The start values lie far outside the screen on the wrong side, so an edge that no wall sets
    // fails its distance check below instead of passing by chance.
    float left = 1e9f, right = -1e9f, top = 1e9f;
    for (PhysicsBody* body : world()->getAllBodies()) {
        // The new game's blocks live in the same world, so only bodies of category 1 are measured.
        // Their masks are 14 = 2 + 4 + 8: balls, jewels and blocks, but not other walls.
        if (body->getCategoryBitmask() != 1) continue;
        ++walls;
        EXPECT_FALSE(body->isDynamic());
        EXPECT_EQ(body->getCollisionBitmask(), 14u);
        EXPECT_EQ(body->getContactTestBitmask(), 14u);
        EXPECT_EQ(body->getFirstShape()->getMaterial(), physicsManager::getPhysicsMaterialWithWall());
        const Vec2 c = body->getPosition();
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f;
        for (const Vec2& p : body->getFirstShape()->getPoints()) {
            // Shape points are relative to the body, so its position is added to get field
            // coordinates. Rotation is left out of the sum, which suits upright boxes.
            minX = std::min(minX, c.x + p.x);
            maxX = std::max(maxX, c.x + p.x);
            minY = std::min(minY, c.y + p.y);
        }
        // Each wall is recognised by where it lies: one that ends at x = 1 or less is the left,
        // one that starts at W - 1 or more is the right, and the remaining one is the top. The top
        // wall must therefore stretch past at least one of these limits at each end.
        if (maxX <= 1)
            left = maxX; // the left wall's inner edge
        else if (minX >= W - 1)
            right = minX; // the right wall's
        else
            top = minY; // the top wall's lower edge
    }
    EXPECT_EQ(walls, 3) << "left, right and top; no floor";
    EXPECT_NEAR(left, 0, 0.01);
    // The right wall's inner edge is expected one unit beyond the screen width, unlike the left
    // one, which sits at 0.
    EXPECT_NEAR(right, W + 1, 0.01);
    EXPECT_NEAR(top, H, 0.01);
}

TEST_F(PhysicsManagerTest, EveryBlockKindHasTheBodyOfTheTable) {
    runMainScene();
    const Vec2 at(320, 500);
    struct Row {
        spBlockBase* block;
        PhysicsShape::Kind kind;
        float radius; // circles
        std::size_t points;
    } rows[] = {
        {addBlock(spBlockCircle::create(at, 3, -1, -1, 0)), PhysicsShape::Kind::Circle, 50, 0},
        {addBlock(spBlockBox::create(at, 3, -1, -1, 0)), PhysicsShape::Kind::Box, 0, 4},
        {addBlock(spBlockTriangle::create(at, 3, -1, -1, 0)), PhysicsShape::Kind::Polygon, 0, 3},
        {addBlock(spBlockMoreBall::create(at, -1, -1, 0)), PhysicsShape::Kind::Circle, 30, 0},
        {addBlock(spBlockDiamond::create(at, 3, -1, -1, 0)), PhysicsShape::Kind::Circle, 40, 0},
        {addBlock(spBlockBomb::create(at, 1, -1, -1, 0)), PhysicsShape::Kind::Circle, 40, 0},
    };
    // All six blocks share one spot, which does not matter because no step is run. The masks are 6
    // = 2 + 4, so blocks meet balls and jewels but neither walls nor each other. Circles are
    // compared by radius and the other shapes by their number of corners.
    for (const Row& r : rows) {
        PhysicsBody* body = r.block->getPhysicsBody();
        ASSERT_NE(body, nullptr) << "kind " << r.block->getType();
        EXPECT_FALSE(body->isDynamic());
        EXPECT_FALSE(body->isGravityEnabled());
        EXPECT_EQ(body->getCategoryBitmask(), 8u);
        EXPECT_EQ(body->getCollisionBitmask(), 6u);
        EXPECT_EQ(body->getContactTestBitmask(), 6u);
        EXPECT_EQ(body->getFirstShape()->getMaterial(), physicsManager::getPhysicsMaterialWithBlock());
        EXPECT_EQ(body->getFirstShape()->getKind(), r.kind);
        if (r.kind == PhysicsShape::Kind::Circle)
            EXPECT_FLOAT_EQ(body->getFirstShape()->getRadius(), r.radius);
        else
            EXPECT_EQ(body->getFirstShape()->getPoints().size(), r.points);
    }
    // The box is 90 x 90; the triangle has the given corners and its node is scaled after.
    float extent = 0;
    // The points lie around the centre, so the largest x is half the side: 90 / 2 = 45.
    for (const Vec2& p : rows[1].block->getPhysicsBody()->getFirstShape()->getPoints())
        extent = std::max(extent, std::fabs(p.x));
    EXPECT_FLOAT_EQ(extent, 45.f);
    float top = 0;
    for (const Vec2& p : rows[2].block->getPhysicsBody()->getFirstShape()->getPoints())
        top = std::max(top, p.y);
    EXPECT_FLOAT_EQ(top, 69.f);
    // The corner at 69 was read from the shape and the scale from the node, so the two are checked
    // separately and the 69 does not include the scale.
    EXPECT_FLOAT_EQ(rows[2].block->getScale(), 0.9333333f);
    // The button's bomb has none.
    spBlockBomb* picture = addBlock(spBlockBomb::create(at, -1, -1, -1, 0));
    EXPECT_EQ(picture->getPhysicsBody(), nullptr);
    EXPECT_FALSE(picture->isListed());
}

TEST_F(PhysicsManagerTest, BallsAndJewelsAreDynamicWithTheirLimits) {
    runMainScene();
    spBall* ball = addBall(Vec2(320, 600), Vec2(0, 0));
    PhysicsBody* b = ball->getPhysicsBody();
    EXPECT_TRUE(b->isDynamic());
    EXPECT_EQ(b->getCategoryBitmask(), 2u);
    // 15 = 1 + 2 + 4 + 8, so a ball meets all four categories, other balls included. The jewel
    // below has the same masks.
    EXPECT_EQ(b->getCollisionBitmask(), 15u);
    EXPECT_EQ(b->getContactTestBitmask(), 15u);
    EXPECT_FLOAT_EQ(b->getVelocityLimit(), 600.f);
    EXPECT_FLOAT_EQ(b->getAngularVelocityLimit(), 45.f);
    EXPECT_FLOAT_EQ(b->getFirstShape()->getRadius(), 23.f);
    EXPECT_EQ(b->getFirstShape()->getMaterial(), physicsManager::getPhysicsMaterialWithBall());

    spDiamond* jewel = spDiamond::create();
    layer()->addChild(jewel);
    PhysicsBody* j = jewel->getPhysicsBody();
    EXPECT_TRUE(j->isDynamic());
    EXPECT_EQ(j->getCategoryBitmask(), 4u);
    EXPECT_EQ(j->getCollisionBitmask(), 15u);
    EXPECT_EQ(j->getContactTestBitmask(), 15u);
    EXPECT_FLOAT_EQ(j->getVelocityLimit(), 300.f);
    EXPECT_FLOAT_EQ(j->getFirstShape()->getRadius(), 12.f);
    EXPECT_EQ(j->getFirstShape()->getMaterial(), physicsManager::getPhysicsMaterialWithJewel());
}

TEST_F(PhysicsManagerTest, EachContactBeginIsOneBlockHit) {
    runMainScene();
    int* begins = countBegins();
    // The number 40 is high enough for the box to outlast the 240 steps. A break would end the
    // contacts and with them the comparison.
    spBlockBox* box = addBlock(spBlockBox::create(Vec2(320, 400), 40, -1, 0, 0));
    addBall(Vec2(320, 520), Vec2(0, -300));
    step(240);
    ASSERT_GT(*begins, 1) << "the ball keeps bouncing on the box";
    // The number of bounces is left open and only the agreement is checked: after 5 begins the box
    // must show 35. A contact that lasts several steps must count once, or the number would fall
    // faster than the begins rise.
    EXPECT_EQ(box->getNumber(), 40 - *begins);
}

TEST_F(PhysicsManagerTest, ABallTouchingTwoBlocksAtOnceLowersBothByOne) {
    runMainScene();
    // Two circles side by side with a gap narrower than the ball: it lands on both at once.
    spBlockCircle* left = addBlock(spBlockCircle::create(Vec2(320 - 60, 400), 9, -1, -1, 0));
    // The centres are 120 apart and the radii 50, which leaves a gap of 20 for a ball 46 wide.
    // Falling along x = 320, the ball is equally far from both and touches them together at a
    // distance of 50 + 23 = 73.
    spBlockCircle* right = addBlock(spBlockCircle::create(Vec2(320 + 60, 400), 9, -1, -1, 0));
    step(2);
    addBall(Vec2(320, 480), Vec2(0, -200));
    // The wait ends at the first step in which either number falls, so both checks below hold only
    // if the two hits came in that same step.
    ASSERT_TRUE(runUntil([&] { return left->getNumber() < 9 || right->getNumber() < 9; }, 120));
    EXPECT_EQ(left->getNumber(), 8);
    EXPECT_EQ(right->getNumber(), 8);
}

TEST_F(PhysicsManagerTest, OnlyABodyOfCategoryExactlyTwoIsABall) {
    runMainScene();
    spBlockCircle* block = addBlock(spBlockCircle::create(Vec2(320, 400), 5, -1, -1, 0));
    spBall* odd = addBall(Vec2(320, 500), Vec2(0, -300));
    // The category becomes 3. Bit 2 still matches the block's collision mask 6, so the ball
    // collides as before, while a comparison with exactly 2 fails.
    odd->getPhysicsBody()->setCategoryBitmask(2 | 1); // bit 2 set, but not a ball
    int* begins = countBegins();
    const float startY = odd->getPositionY();
    step(60);
    EXPECT_EQ(block->getNumber(), 5) << "no block hit";
    EXPECT_EQ(*begins, 0);
    // The block's top is at 400 + 50 = 450. A ball that had passed through would be below that by
    // now.
    EXPECT_GT(odd->getPositionY(), 400 + 50) << "it still collided and bounced";
    EXPECT_LT(odd->getPositionY(), startY + 200);
}

TEST_F(PhysicsManagerTest, BallsAndJewelsMeetWithoutABlockHit) {
    runMainScene();
    // This block stands far from the meeting point. Its unchanged number shows that a contact
    // between balls or jewels is not charged to some block.
    spBlockCircle* far = addBlock(spBlockCircle::create(Vec2(100, 100), 5, -1, -1, 0));
    spBall* a = addBall(Vec2(250, 600), Vec2(300, 0));
    spBall* b = addBall(Vec2(390, 600), Vec2(-300, 0));
    spDiamond* jewel = spDiamond::create();
    jewel->setPosition(320, 700);
    layer()->addChild(jewel);
    jewel->setForce(Vec2(0, -200));
    // Taken after the set-up, so that only sounds played during the steps count.
    const auto effects = playedSound()->effectsPlayed();
    step(12);
    EXPECT_LT(a->getPhysicsBody()->getVelocity().x, 0) << "the balls bounced off each other";
    EXPECT_GT(b->getPhysicsBody()->getVelocity().x, 0);
    EXPECT_EQ(far->getNumber(), 5);
    EXPECT_EQ(playedSound()->effectsPlayed(), effects) << "no hit sound";
}

TEST_F(PhysicsManagerTest, ABreakInsideTheStepTakesTheBlockOutAfterIt) {
    runMainScene();
    spBlockCircle* block = addBlock(spBlockCircle::create(Vec2(320, 400), 1, -1, -1, 0));
    // Breaking takes the block out of its parent, which may have held the last reference. This one
    // keeps the block, and the body read through it, alive for the checks after the break.
    RefPtr<spBlockCircle> keep(block);
    PhysicsBody* body = block->getPhysicsBody();
    spBall* ball = addBall(Vec2(320, 500), Vec2(0, -300));
    // The number is 1, so the first hit breaks the block. The condition is looked at between
    // steps, so the body must already have left the world when the wait returns.
    ASSERT_TRUE(runUntil([&] { return !block->isListed(); }, 120));
    EXPECT_EQ(block->getParent(), nullptr);
    EXPECT_EQ(body->getWorld(), nullptr);
    const auto& all = world()->getAllBodies();
    EXPECT_EQ(std::find(all.begin(), all.end(), body), all.end());
    EXPECT_EQ(lastEffect(), 504);
    // The ball bounced off it in the step that broke it, and flies on through where it stood.
    const float y = ball->getPositionY();
    step(30);
    EXPECT_NE(ball->getPositionY(), y);
}

} // namespace
