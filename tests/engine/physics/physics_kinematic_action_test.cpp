// A block moved by an action pushes a ball: the kinematic body moves with the velocity that
// takes it to its node, so the contact gets the motion (a body that only jumped would leave
// the ball to be squeezed out slowly by the overlap correction).
#include "engine/actions/MoveBy.h"
#include "engine/actions/RotateBy.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"
#include <cmath>

using namespace qx;

namespace {

class KinematicAction : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::createWithPhysics();
        scene->getPhysicsWorld()->setGravity({0, 0});
        Engine::getInstance()->runWithScene(scene);
    }
    Node* add(PhysicsBody* body, Vec2 at) {
        Node* n = Node::create();
        n->setPosition(at);
        n->setPhysicsBody(body);
        scene->addChild(n);
        return n;
    }
    RefPtr<Scene> scene;
};

TEST_F(KinematicAction, MoveByPushesABallAtTheBlocksSpeed) {
    PhysicsBody* blockBody = PhysicsBody::createBox(Size(40, 200), PhysicsMaterial(1, 0, 0));
    blockBody->setDynamic(false);
    Node* block = add(blockBody, {100, 500});
    // Restitution 0 on the ball: it should take the block's speed, not bounce ahead of it.
    Node* ball = add(PhysicsBody::createCircle(20, PhysicsMaterial(1, 0, 0)), {200, 500});
    step();
    block->runAction(MoveBy::create(1.f, {300, 0})); // 300 points per second

    float worstLag = 0;
    for (int frame = 0; frame < 60; ++frame) {
        step();
        // The body is where its node is at the end of every frame.
        EXPECT_NEAR(blockBody->getPosition().x, block->getPositionX(), 1e-2);
        if (frame > 20) worstLag = std::max(worstLag, block->getPositionX() + 20 + 20 - ball->getPositionX());
    }
    const float vBall = ball->getPhysicsBody()->getVelocity().x;
    // Picked up at about 0.27 s, then carried along at the block's 300 points/s.
    EXPECT_NEAR(block->getPositionX(), 400, 1e-3);
    EXPECT_NEAR(vBall, 300, 30);
    EXPECT_GT(ball->getPositionX(), block->getPositionX() + 38);
    EXPECT_LT(worstLag, 3.f); // never pushed into the block by more than the slop

    // The action is over: the block stops and so does the push.
    step(30);
    EXPECT_NEAR(blockBody->getVelocity().x, 0, 1e-3);
}

TEST_F(KinematicAction, RotateByTurnsTheBodyAndSweepsABall) {
    // A paddle 200 long turning about its centre hits a ball near its tip.
    PhysicsBody* paddle = PhysicsBody::createBox(Size(200, 20), PhysicsMaterial(1, 1, 0));
    paddle->setDynamic(false);
    Node* node = add(paddle, {320, 500});
    Node* ball = add(PhysicsBody::createCircle(10, PhysicsMaterial(1, 1, 0)), {400, 540});
    step();
    node->runAction(RotateBy::create(0.5f, -90)); // counter-clockwise, pi rad/s
    step(30);
    EXPECT_NEAR(paddle->getRotation(), -90, 1e-2);
    // Struck by a tip moving at about pi * 80 points/s, the ball flies off up and to the left.
    const Vec2 v = ball->getPhysicsBody()->getVelocity();
    EXPECT_GT(v.length(), 150);
    EXPECT_LT(v.x, 0);
}

} // namespace
