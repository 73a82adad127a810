// Stepping (sub-steps, speed factor), velocity limits, mass, and how bodies and nodes follow
// each other through parents that are moved, turned and scaled.
#include "engine/base/RefPtr.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"
#include <cmath>
#include <ostream>

using namespace qx;

namespace {

class World : public test::EngineTest {
protected:
    PhysicsWorld* start(Vec2 gravity = {0, -300}) {
        scene = Scene::createWithPhysics();
        scene->getPhysicsWorld()->setGravity(gravity);
        Engine::getInstance()->runWithScene(scene);
        return scene->getPhysicsWorld();
    }
    Node* addBody(Node* parent, PhysicsBody* body, Vec2 at) {
        Node* n = Node::create();
        n->setPosition(at);
        n->setPhysicsBody(body);
        parent->addChild(n);
        return n;
    }
    RefPtr<Scene> scene;
};

// --- sub-steps and speed -------------------------------------------------------------------------

struct SubStepCase {
    const char* name;
    float dt, speed, maxSubStep;
    int expected;
};
std::ostream& operator<<(std::ostream& os, const SubStepCase& c) { return os << c.name; }

class SubSteps : public World, public ::testing::WithParamInterface<SubStepCase> {};

TEST_P(SubSteps, SplitTheSimulatedTimeIntoEqualStepsOfAtMostTheLimit) {
    const SubStepCase& c = GetParam();
    PhysicsWorld* w = start({0, 0});
    w->setSpeed(c.speed);
    w->setMaxSubStep(c.maxSubStep);
    Node* ball = addBody(scene, PhysicsBody::createCircle(5), {0, 0});
    ball->getPhysicsBody()->setVelocity({60, 0});
    step(1, c.dt);
    EXPECT_EQ(w->getLastSubStepCount(), c.expected);
    // Without gravity the ball covers speed * simulated time, capped at the sub-steps run.
    const double simulated = std::min(double(c.dt) * c.speed, double(w->getMaxSubSteps()) * c.maxSubStep);
    EXPECT_NEAR(ball->getPositionX(), 60 * simulated, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Table, SubSteps,
                         ::testing::Values(SubStepCase{"Frame60Speed1", 1 / 60.f, 1, 1 / 120.f, 2},
                                           SubStepCase{"Frame60Speed2", 1 / 60.f, 2, 1 / 120.f, 4},
                                           SubStepCase{"Frame60SpeedHalf", 1 / 60.f, 0.5f, 1 / 120.f, 1},
                                           SubStepCase{"Frame30Speed2", 1 / 30.f, 2, 1 / 120.f, 8},
                                           SubStepCase{"Frame60Speed2Limit60", 1 / 60.f, 2, 1 / 60.f, 2},
                                           SubStepCase{"OddFrame", 0.021f, 1, 1 / 120.f, 3},
                                           SubStepCase{"Paused", 1 / 60.f, 0, 1 / 120.f, 0},
                                           SubStepCase{"StallIsCapped", 1.f, 1, 1 / 120.f, 32}),
                         [](const auto& info) { return std::string(info.param.name); });

// Bodies whose speed is bounded (a velocity limit) set the sub-steps by how far they may move:
// half their radius per sub-step by default, and a node-driven body half the smallest radius.
struct TravelCase {
    const char* name;
    enum Body { Ball, NoLimit, TurningBox, BoxNoTurn, BoxFreeTurn, None } body;
    float radius, limit, speed;
    float kinematicPointsPerFrame; // a block moved by hand every frame
    float maxTravel;
    int expected;
};
std::ostream& operator<<(std::ostream& os, const TravelCase& c) { return os << c.name; }

class TravelSubSteps : public World, public ::testing::WithParamInterface<TravelCase> {};

TEST_P(TravelSubSteps, AreAsFewAsKeepEveryBodyWithinItsShareOfARadius) {
    const TravelCase& c = GetParam();
    PhysicsWorld* w = start({0, 0});
    w->setSpeed(c.speed);
    w->setMaxTravel(c.maxTravel);
    EXPECT_FLOAT_EQ(w->getMaxSubStep(), 1 / 120.f) << "the time limit is the default one";
    PhysicsBody* body = nullptr;
    switch (c.body) {
    case TravelCase::Ball:
    case TravelCase::NoLimit:
        body = PhysicsBody::createCircle(c.radius);
        break;
    case TravelCase::TurningBox:
    case TravelCase::BoxNoTurn:
    case TravelCase::BoxFreeTurn:
        body = PhysicsBody::createBox(Size(2 * c.radius, 2 * c.radius));
        break;
    case TravelCase::None:
        break;
    }
    if (body) {
        if (c.body != TravelCase::NoLimit) body->setVelocityLimit(c.limit);
        if (c.body == TravelCase::TurningBox) body->setAngularVelocityLimit(2);
        if (c.body == TravelCase::BoxNoTurn) body->setRotationEnable(false);
        body->setVelocity({c.limit, 0});
        addBody(scene, body, {100, 500});
    }
    PhysicsBody* block = PhysicsBody::createBox(Size(40, 40));
    block->setDynamic(false);
    Node* blockNode = addBody(scene, block, {300, 300});
    step(1); // placed
    blockNode->setPosition(blockNode->getPosition() + Vec2(c.kinematicPointsPerFrame, 0));
    step(1);
    EXPECT_EQ(w->getLastSubStepCount(), c.expected);
}

// At speed 4 (play speed 2) a frame is 4/60 simulated seconds.
INSTANTIATE_TEST_SUITE_P(Table, TravelSubSteps,
                         ::testing::Values(
                             // 600 x 4/60 = 40 points against 11.5: 4 (the time limit alone gives 8).
                             TravelCase{"GameBallPlaySpeed2", TravelCase::Ball, 23, 600, 4, 0, 0.5f, 4},
                             TravelCase{"GameBallPlaySpeed1", TravelCase::Ball, 23, 600, 2, 0, 0.5f, 2},
                             TravelCase{"JewelPlaySpeed2", TravelCase::Ball, 12, 300, 4, 0, 0.5f, 4},
                             TravelCase{"QuarterRadius", TravelCase::Ball, 23, 600, 4, 0, 0.25f, 7},
                             TravelCase{"TravelRuleOff", TravelCase::Ball, 23, 600, 4, 0, 0, 8},
                             TravelCase{"NoVelocityLimit", TravelCase::NoLimit, 23, 600, 4, 0, 0.5f, 8},
                             TravelCase{"NothingDynamic", TravelCase::None, 23, 600, 4, 0, 0.5f, 1},
                             // 30 points of the block against 11.5 outweigh the slow ball's 1/60 x 60 = 1 point.
                             TravelCase{"AFastBlock", TravelCase::Ball, 23, 60, 1, 30, 0.5f, 3},
                             // A box's corners move with its turn: (1200 + 2 x 20 sqrt 2) / 60 = 20.9 against 10.
                             TravelCase{"TurningBox", TravelCase::TurningBox, 20, 1200, 1, 0, 0.5f, 3},
                             TravelCase{"BoxThatNeverTurns", TravelCase::BoxNoTurn, 20, 1200, 1, 0, 0.5f, 2},
                             TravelCase{"BoxWithoutAnAngularLimit", TravelCase::BoxFreeTurn, 20, 60, 1, 0, 0.5f, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever the crowd does, a ball with a velocity limit never moves more than its share of
// its radius in a sub-step, and the same world runs the same way twice.
TEST_F(World, ABoundedBallNeverMovesMoreThanItsShareOfItsRadiusPerSubStepAndRunsRepeat) {
    auto run = [&](std::vector<Vec2>* positions) {
        PhysicsWorld* w = start({0, -300});
        w->setSpeed(4);
        Node* walls = Node::create();
        walls->setPhysicsBody(PhysicsBody::createEdgeBox(Size(400, 400), PhysicsMaterial(1, 1, 0.5f), 20));
        walls->setPosition(320, 568);
        scene->addChild(walls);
        PhysicsBody* paddle = PhysicsBody::createBox(Size(120, 20));
        paddle->setDynamic(false);
        Node* paddleNode = addBody(scene, paddle, {320, 450});
        std::vector<PhysicsBody*> balls;
        for (int i = 0; i < 120; ++i) {
            PhysicsBody* b = PhysicsBody::createCircle(12, PhysicsMaterial(1, 1, 0.5f));
            const float a = float(i) * 2.39996f;
            b->setVelocityLimit(600);
            b->setVelocity({600 * std::cos(a), 600 * std::sin(a)});
            addBody(scene, b, {150 + float(i % 12) * 28, 400 + float(i / 12) * 30});
            balls.push_back(b);
        }
        double worst = 0; // points per sub-step, in radii
        for (int frame = 0; frame < 180; ++frame) {
            std::vector<Vec2> before;
            for (PhysicsBody* b : balls)
                before.push_back(b->getNode()->getPosition());
            paddleNode->setPosition(320 + 100 * std::sin(float(frame) * 0.3f), 450);
            step();
            const int count = w->getLastSubStepCount();
            for (std::size_t i = 0; i < balls.size(); ++i)
                worst = std::max(worst, double((balls[i]->getNode()->getPosition() - before[i]).length()) / count / 12);
        }
        for (PhysicsBody* b : balls)
            positions->push_back(b->getPosition());
        Engine::getInstance()->reset();
        return worst;
    };
    std::vector<Vec2> first, second;
    const double worst = run(&first);
    run(&second);
    EXPECT_LE(worst, 0.5 + 1e-3);
    EXPECT_GT(worst, 0.3) << "the balls did move fast";
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i], second[i]) << "ball " << i;
    }
}

TEST_F(World, SpeedFactorTwoRunsTwiceTheSimulatedTime) {
    struct Result {
        float y, vy;
    };
    auto fall = [&](float speed, int frames) {
        PhysicsWorld* w = start({0, -300});
        w->setSpeed(speed);
        Node* ball = addBody(scene, PhysicsBody::createCircle(5), {100, 1000});
        step(frames);
        Result r{ball->getPositionY(), ball->getPhysicsBody()->getVelocity().y};
        Engine::getInstance()->reset();
        return r;
    };
    const Result fast = fall(2, 30), slow = fall(1, 60), short_ = fall(1, 30);
    // One simulated second either way: v = g t exactly, and the same sub-steps in between.
    EXPECT_NEAR(fast.vy, -300, 1e-2);
    EXPECT_NEAR(slow.vy, -300, 1e-2);
    EXPECT_NEAR(fast.y, slow.y, 1e-2);
    EXPECT_NEAR(short_.vy, -150, 1e-2);
    // Chipmunk moves with the velocity before the kick: 120 steps of 1/120 s fall g h^2 k(k-1)/2.
    EXPECT_NEAR(fast.y, 1000 - 300.0 / (120 * 120) * 120 * 119 / 2, 1e-2);
}

// The step-end hook runs once per step that simulates time, after the last sub-step; a node it
// moves takes its dynamic body along before the frame ends, keeping the velocity.
TEST_F(World, TheStepEndHookRunsOncePerStepAndANodeItMovesTakesItsBodyAlong) {
    PhysicsWorld* w = start({0, 0});
    Node* layer = Node::create();
    layer->setPosition(100, 0);
    scene->addChild(layer);
    Node* ball = addBody(layer, PhysicsBody::createCircle(5), {0, 0});
    PhysicsBody* body = ball->getPhysicsBody();
    body->setVelocityLimit(600);
    body->setVelocity({600, 0});
    int calls = 0;
    float seenX = 0;
    bool move = false;
    w->setStepEndHook([&] {
        ++calls;
        seenX = body->getPosition().x;
        if (move) ball->setPosition(ball->getPositionX(), 50); // the layer's space
        return move;
    });
    step(1, 1.f / 60);
    ASSERT_GT(w->getLastSubStepCount(), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(seenX, 110, 1e-3) << "the hook sees the whole step";
    w->setSpeed(0);
    step(1, 1.f / 60);
    EXPECT_EQ(calls, 1) << "a paused world simulates nothing";
    w->setSpeed(1);
    move = true;
    step(1, 1.f / 60);
    EXPECT_EQ(calls, 2);
    EXPECT_NEAR(body->getPosition().y, 50, 1e-3);
    EXPECT_NEAR(body->getPosition().x, 120, 1e-3);
    EXPECT_NEAR(body->getVelocity().x, 600, 1e-3);
    EXPECT_NEAR(ball->getPositionY(), 50, 1e-3);
    w->setStepEndHook(nullptr);
    step(1, 1.f / 60);
    EXPECT_EQ(calls, 2);
}

// --- velocity limits -------------------------------------------------------------------------------

TEST_F(World, VelocityLimitsHoldAtTheEndOfEveryFrameAlsoAfterContacts) {
    // A box crowded with fast elastic balls that hit each other and the walls.
    auto run = [&](bool limited) {
        PhysicsWorld* w = start({0, -300});
        w->setSpeed(2);
        Node* walls = Node::create();
        walls->setPhysicsBody(PhysicsBody::createEdgeBox(Size(400, 400), PhysicsMaterial(1, 1, 0.5f), 20));
        walls->setPosition(320, 568);
        scene->addChild(walls);
        std::vector<PhysicsBody*> balls;
        for (int i = 0; i < 120; ++i) {
            const float x = 150 + (i % 12) * 28.f, y = 400 + (i / 12) * 30.f;
            PhysicsBody* b = PhysicsBody::createCircle(12, PhysicsMaterial(1, 1, 0.5f));
            const float a = i * 2.39996f;
            b->setVelocity({1500 * std::cos(a), 1500 * std::sin(a)});
            if (limited) {
                b->setVelocityLimit(600);
                b->setAngularVelocityLimit(4);
            }
            addBody(scene, b, {x, y});
            balls.push_back(b);
        }
        float worstSpeed = 0, worstSpin = 0;
        for (int frame = 0; frame < 180; ++frame) {
            step();
            for (PhysicsBody* b : balls) {
                worstSpeed = std::max(worstSpeed, b->getVelocity().length());
                worstSpin = std::max(worstSpin, std::fabs(b->getAngularVelocity()));
            }
        }
        Engine::getInstance()->reset();
        return std::pair(worstSpeed, worstSpin);
    };
    const auto [freeSpeed, freeSpin] = run(false);
    const auto [speed, spin] = run(true);
    // The crowd does drive balls well past the caps...
    EXPECT_GT(freeSpeed, 900);
    EXPECT_GT(freeSpin, 8);
    // ...but a limited ball never ends a frame above them.
    EXPECT_LE(speed, 600 * (1 + 1e-5));
    EXPECT_LE(spin, 4 * (1 + 1e-5));
    EXPECT_GT(speed, 590); // the limit clamps, it does not stop the balls
}

TEST_F(World, SetVelocityIsClampedAtOnce) {
    PhysicsBody* b = PhysicsBody::createCircle(5);
    b->setVelocityLimit(100);
    b->setVelocity({300, 400});
    EXPECT_NEAR(b->getVelocity().x, 60, 1e-3);
    EXPECT_NEAR(b->getVelocity().y, 80, 1e-3);
}

// --- mass ------------------------------------------------------------------------------------------

TEST_F(World, MassAndMomentComeFromDensityAndArea) {
    PhysicsBody* box = PhysicsBody::createBox(Size(100, 50), PhysicsMaterial(2, 0, 0));
    EXPECT_FLOAT_EQ(box->getMass(), 2 * 100 * 50);
    EXPECT_FLOAT_EQ(box->getMoment(), 10000 * (100 * 100 + 50 * 50) / 12.f);

    // Two equal circles 100 apart: the centre of gravity between them, moment by parallel axes.
    PhysicsBody* pair = PhysicsBody::createCircle(10, PhysicsMaterial(1, 0, 0), {-50, 0});
    pair->addShape(PhysicsShape::createCircle(10, PhysicsMaterial(1, 0, 0), {50, 0}));
    const float m = kPi * 100;
    EXPECT_NEAR(pair->getMass(), 2 * m, 1e-2);
    EXPECT_NEAR(pair->getMoment(), 2 * (m * 100 / 2 + m * 2500), 1);

    // Nothing to weigh: mass 1 rather than a body Chipmunk cannot simulate.
    PhysicsBody* light = PhysicsBody::createCircle(10, PhysicsMaterial(0, 0, 0));
    EXPECT_FLOAT_EQ(light->getMass(), 1);
    EXPECT_GT(light->getMoment(), 0);
    light->setMass(4);
    EXPECT_FLOAT_EQ(light->getMass(), 4);
    EXPECT_FLOAT_EQ(light->getMoment(), 4 * 100 / 2.f);

    // A body without mass still falls and spins in a world.
    PhysicsWorld* w = start();
    Node* n = addBody(scene, PhysicsBody::create(), {100, 500});
    n->getPhysicsBody()->setAngularVelocity(1);
    step(10);
    EXPECT_LT(n->getPositionY(), 500);
    (void)w;
}

TEST_F(World, InvalidShapesAreRefusedWithAnError) {
    test::LogCapture log;
    const Vec2 line[3] = {{0, 0}, {1, 1}, {2, 2}};
    EXPECT_EQ(PhysicsBody::createCircle(0), nullptr);
    EXPECT_EQ(PhysicsBody::createCircle(NAN), nullptr);
    EXPECT_EQ(PhysicsBody::createBox(Size(-1, 10)), nullptr);
    EXPECT_EQ(PhysicsBody::createPolygon(line, 3), nullptr);
    EXPECT_EQ(PhysicsBody::createPolygon(line, 2), nullptr);
    EXPECT_EQ(PhysicsBody::createPolygon(nullptr, 3), nullptr);
    EXPECT_EQ(PhysicsBody::createCircle(5, PhysicsMaterial(-1, 0, 0)), nullptr);
    EXPECT_EQ(log.lines().size(), 7u);
    EXPECT_TRUE(log.contains("[physics]"));
}

// --- bodies and nodes ------------------------------------------------------------------------------

TEST_F(World, DynamicBodyWritesItsPoseIntoANodeOfAMovedTurnedScaledParent) {
    start({0, -100});
    Node* layer = Node::create();
    layer->setPosition(100, 50);
    layer->setScale(2);
    layer->setRotation(30);
    scene->addChild(layer);
    Node* ball = addBody(layer, PhysicsBody::createCircle(10), {50, 100});
    PhysicsBody* body = ball->getPhysicsBody();
    body->setAngularVelocity(2);
    const Vec2 startWorld = layer->convertToWorldSpace({50, 100});
    step();
    // The body started where the node was in the scene and falls in the scene's space.
    const Vec2 p = body->getPosition();
    EXPECT_NEAR(p.x, startWorld.x, 1e-3);
    EXPECT_LT(p.y, startWorld.y);
    auto expectNodeOnBody = [&] {
        const Vec2 nodeWorld = layer->convertToWorldSpace(ball->getPosition());
        EXPECT_NEAR(nodeWorld.x, body->getPosition().x, 1e-2);
        EXPECT_NEAR(nodeWorld.y, body->getPosition().y, 1e-2);
        // Rotations add up through the parent.
        EXPECT_NEAR(ball->getRotation() + layer->getRotation(), body->getRotation(), 1e-2);
    };
    expectNodeOnBody();
    EXPECT_LT(body->getRotation(), 30); // counter-clockwise spin: the clockwise angle drops

    // Moving the parent does not move the body: the node's local position makes up for it.
    const Vec2 before = body->getPosition();
    const Vec2 v = body->getVelocity();
    layer->setPosition(300, 80);
    step();
    EXPECT_NEAR(body->getPosition().x, before.x + v.x / 60, 1e-2);
    expectNodeOnBody();

    // Moving the node does: the body jumps there and keeps its velocity.
    ball->setPosition(10, 10);
    const Vec2 target = layer->convertToWorldSpace({10, 10});
    const Vec2 vBefore = body->getVelocity();
    step();
    EXPECT_NEAR(body->getPosition().x, target.x + vBefore.x / 60, 0.5);
    EXPECT_NEAR(body->getPosition().y, target.y + vBefore.y / 60, 0.5);
    expectNodeOnBody();
}

TEST_F(World, KinematicBodyFollowsItsNodeWithAVelocityAndItsScale) {
    PhysicsWorld* w = start({0, 0});
    Node* layer = Node::create();
    layer->setPosition(100, 100);
    scene->addChild(layer);
    PhysicsBody* body = PhysicsBody::createBox(Size(100, 100));
    body->setDynamic(false);
    Node* block = addBody(layer, body, {200, 300});
    step();
    EXPECT_EQ(body->getPosition(), Vec2(300, 400));
    EXPECT_EQ(body->getVelocity(), Vec2(0, 0));

    block->setPosition(210, 300);
    step();
    EXPECT_NEAR(body->getVelocity().x, 10 * 60, 1e-2); // displacement / simulated time
    EXPECT_NEAR(body->getPosition().x, 310, 1e-3);
    step();
    EXPECT_NEAR(body->getVelocity().x, 0, 1e-3);

    // The shape follows the node's world scale: a ray from above finds the top edge.
    auto topAt = [&](float x) {
        PhysicsRayCastInfo hit;
        return w->rayCastFirst({x, 1000}, {x, 0}, &hit) ? hit.point.y : -1.f;
    };
    EXPECT_NEAR(topAt(310), 450, 1e-3);
    EXPECT_EQ(topAt(390), -1.f);
    layer->setScale(2); // the block is now at (520, 700), 200 x 200
    step();
    EXPECT_NEAR(topAt(600), 800, 1e-3);
    EXPECT_EQ(topAt(630), -1.f);
    block->setScale(0.5f, 1.f); // 100 wide, 200 high
    step();
    EXPECT_NEAR(topAt(565), 800, 1e-3);
    EXPECT_EQ(topAt(575), -1.f);
}

TEST_F(World, ScaledPolygonFollowsTheNodeScaleAlsoMirrored) {
    PhysicsWorld* w = start({0, 0});
    // A right triangle with its long side towards +x: the top edge falls from (0, 100) to (100, 0).
    const Vec2 tri[3] = {{0, 0}, {100, 0}, {0, 100}};
    PhysicsBody* body = PhysicsBody::createPolygon(tri, 3);
    body->setDynamic(false);
    Node* node = addBody(scene, body, {300, 300});
    auto topAt = [&](float x) {
        PhysicsRayCastInfo hit;
        return w->rayCastFirst({x, 1000}, {x, 0}, &hit) ? hit.point.y : -1.f;
    };
    step();
    EXPECT_NEAR(topAt(325), 375, 1e-2);
    node->setScale(2);
    step();
    EXPECT_NEAR(topAt(350), 450, 1e-2);
    node->setScaleX(-2); // mirrored: the triangle now points to -x
    step();
    EXPECT_NEAR(topAt(250), 450, 1e-2);
    EXPECT_EQ(topAt(350), -1.f);
}

} // namespace
