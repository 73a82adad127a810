// The two-way bitmask rules, checked by throwing two balls at each other: they bounce back
// when the pair collides and pass through when it does not; the listener counts reports.
#include "engine/core/Engine.h"
#include "engine/core/EventDispatcher.h"
#include "engine/physics/EventListenerPhysicsContact.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>

using namespace qx;

namespace {

struct Masks {
    std::uint32_t category, collision, test;
};

struct FilterCase {
    const char* name;
    Masks a, b;
    bool collide; // expected: they bounce
    bool report;  // expected: the listener hears the begin
    bool listenerAccepts = true;
};

std::ostream& operator<<(std::ostream& os, const FilterCase& c) { return os << c.name; }

constexpr std::uint32_t kAll = 0xFFFFFFFFu;

const FilterCase kCases[] = {
    {"DefaultsCollideWithoutReport", {kAll, kAll, 0}, {kAll, kAll, 0}, true, false},
    {"BothSidesAcceptCollide", {1, 2, 0}, {2, 1, 0}, true, false},
    {"SecondRefusesNoCollision", {1, 2, 0}, {2, 0, 0}, false, false},
    {"FirstRefusesNoCollision", {1, 0, 0}, {2, 1, 0}, false, false},
    {"AnyCommonBitCollides", {1 | 8, 2, 0}, {2, 8, 0}, true, false},
    // A contact is reported only when each shape tests the other's category.
    {"BothTestReportWithoutColliding", {1, 0, 2}, {2, 0, 1}, false, true},
    {"OnlyFirstTestsNoReport", {1, 0, 2}, {2, 0, 0}, false, false},
    {"OnlySecondTestsNoReport", {1, 0, 0}, {2, 0, 1}, false, false},
    {"TestOfAnotherCategoryDoesNotReport", {1, 0, 4}, {2, 0, 1}, false, false},
    {"CollideAndReport", {1, 2, 2}, {2, 1, 1}, true, true},
    {"CollideWithOneSidedTestNoReport", {1, 2, 2}, {2, 1, 0}, true, false},
    {"CollidingPairRefusedByListener", {1, 2, 2}, {2, 1, 1}, false, true, false},
    {"OneSidedCollisionWithReportPassesThrough", {1, 2, 2}, {2, 0, 1}, false, true},
    // The game's block and wall: the wall tests blocks, blocks do not test walls.
    {"BlockAndWallNeitherCollideNorReport", {1, 14, 14}, {8, 6, 6}, false, false},
    // Nothing can test a shape in no category.
    {"NoCategoryTesterIsNotReported", {0, 0, 2}, {2, 0, kAll}, false, false},
    {"NoCategoryShapeIsNotReported", {0, kAll, 0}, {2, kAll, kAll}, false, false},
};

// Each case runs twice: as written and with the roles of the two balls exchanged (which one
// enters the world first and which one comes from the left).
class Filter : public test::EngineTest, public ::testing::WithParamInterface<std::tuple<FilterCase, bool>> {
protected:
    struct Ball {
        Node* node;
        PhysicsBody* body;
    };

    Ball addBall(Scene* scene, const Masks& m, float x, float vx) {
        Node* node = Node::create();
        node->setPosition(x, 500);
        PhysicsBody* body = PhysicsBody::createCircle(10, PhysicsMaterial(1, 1, 0));
        body->setCategoryBitmask(m.category);
        body->setCollisionBitmask(m.collision);
        body->setContactTestBitmask(m.test);
        body->setVelocity({vx, 0});
        node->setPhysicsBody(body);
        scene->addChild(node);
        return {node, body};
    }
};

TEST_P(Filter, FollowsTheTwoWayRules) {
    // Named references, not a structured binding: the listener below captures c.
    const FilterCase& c = std::get<0>(GetParam());
    const bool swapped = std::get<1>(GetParam());
    Scene* scene = Scene::createWithPhysics();
    scene->getPhysicsWorld()->setGravity({0, 0});
    int reports = 0;
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactBegin = [&](PhysicsContact& contact) {
        ++reports;
        EXPECT_NE(contact.getNodeA(), contact.getNodeB());
        EXPECT_EQ(contact.getPointCount(), 1);
        EXPECT_NEAR(contact.getPoint().x, 320, 15);
        return c.listenerAccepts;
    };
    Engine::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);

    const Masks& first = swapped ? c.b : c.a;
    const Masks& second = swapped ? c.a : c.b;
    Ball left = addBall(scene, first, 270, 300);
    Ball right = addBall(scene, second, 370, -300);
    Engine::getInstance()->runWithScene(scene);
    step(30); // they meet after about 0.13 s

    EXPECT_EQ(reports, c.report ? 1 : 0);
    if (c.collide) {
        EXPECT_LT(left.body->getVelocity().x, -250);
        EXPECT_LT(left.node->getPositionX(), right.node->getPositionX());
    } else {
        EXPECT_FLOAT_EQ(left.body->getVelocity().x, 300);
        EXPECT_GT(left.node->getPositionX(), right.node->getPositionX() + 100);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Filter, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Swapped" : "");
                         });

// A mask change after both shapes are in the world widens the other shapes' Chipmunk masks too.
TEST_F(Filter, TesterAddedLaterStillHearsShapesThatCollideWithNothing) {
    Scene* scene = Scene::createWithPhysics();
    scene->getPhysicsWorld()->setGravity({0, 0});
    int reports = 0;
    auto* listener = EventListenerPhysicsContact::create();
    listener->onContactBegin = [&](PhysicsContact&) {
        ++reports;
        return true;
    };
    Engine::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    Ball quiet = addBall(scene, {2, 0, 1}, 370, -300);
    Ball tester = addBall(scene, {1, 0, 0}, 270, 300);
    Engine::getInstance()->runWithScene(scene);
    step();
    tester.body->setContactTestBitmask(2);
    step(30);
    EXPECT_EQ(reports, 1);
    EXPECT_GT(tester.node->getPositionX(), quiet.node->getPositionX());
}

} // namespace
