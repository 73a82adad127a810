// Contact listeners: removal of bodies and nodes from inside the step, begin/separate pairs,
// priorities, and bodies entering and leaving the world with their nodes.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Engine.h"
#include "engine/core/EventDispatcher.h"
#include "engine/physics/EventListenerPhysicsContact.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"
#include <algorithm>
#include <string>
#include <vector>

using namespace qx;

namespace {

// Separate bits, so they can serve as masks. A ball lists only the block bit and a block only the
// ball bit, which keeps the contacts in these tests to ball and block pairs.
constexpr std::uint32_t kBall = 1, kBlock = 2;

// Each test runs in an engine whose scene has a physics world with gravity pulling down. Most of
// them drop a ball onto a fixed block, register a contact listener with the dispatcher, step some
// frames, and compare what the callback saw with the state afterwards.
class Contacts : public test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::createWithPhysics();
        world()->setGravity({0, -600});
        Engine::getInstance()->runWithScene(scene);
        // One frame, so that the scene is running by the time a test adds nodes: a body is in the
        // world only while its node is in the running scene.
        step();
    }
    PhysicsWorld* world() { return scene->getPhysicsWorld(); }
    EventDispatcher* dispatcher() { return Engine::getInstance()->getEventDispatcher(); }

    // The returned pointer does not own the node. The scene holds it, so a test that removes the
    // ball and goes on using it needs a RefPtr of its own.
    Node* addBall(Vec2 at, float radius = 20) {
        Node* n = Node::create();
        n->setPosition(at);
        PhysicsBody* b = PhysicsBody::createCircle(radius, PhysicsMaterial(1, 0.5f, 0));
        b->setCategoryBitmask(kBall);
        b->setCollisionBitmask(kBlock);
        b->setContactTestBitmask(kBlock);
        n->setPhysicsBody(b);
        scene->addChild(n);
        return n;
    }
    Node* addBlock(Vec2 at, Size size = Size(100, 100)) {
        Node* n = Node::create();
        n->setPosition(at);
        PhysicsBody* b = PhysicsBody::createBox(size, PhysicsMaterial(1, 1, 0));
        // Not dynamic, so gravity and hits leave it in place. A default block at y 150 keeps its
        // top at 150 + 50 = 200, which the tests rely on.
        b->setDynamic(false);
        b->setCategoryBitmask(kBlock);
        b->setCollisionBitmask(kBall);
        b->setContactTestBitmask(kBall);
        n->setPhysicsBody(b);
        scene->addChild(n);
        return n;
    }
    // A contact may carry a null node, so both pointers are checked before a tag is read.
    static bool hasTag(const PhysicsContact& c, int tag) {
        return (c.getNodeA() && c.getNodeA()->getTag() == tag) || (c.getNodeB() && c.getNodeB()->getTag() == tag);
    }
    // Returns the node opposite the tagged one, whichever way round the pair is reported. If
    // neither node has the tag the result is node A, so the caller must have tagged one of the
    // two.
    static Node* other(const PhysicsContact& c, int tag) {
        return c.getNodeA() && c.getNodeA()->getTag() == tag ? c.getNodeB() : c.getNodeA();
    }
    // Searches the world's own list, so it can be checked independently of what the body reports
    // through getWorld().
    bool inWorld(PhysicsBody* b) {
        const auto& all = world()->getAllBodies();
        return std::find(all.begin(), all.end(), b) != all.end();
    }

    // Keeps the scene and its world alive after another scene has replaced it, which some tests
    // need for their last checks.
    RefPtr<Scene> scene;
};

TEST_F(Contacts, BeginRemovingTheBlockAndItsNodeIsCarriedOutAfterTheSubStep) {
    Node* ball = addBall({320, 300});
    ball->setTag(1);
    Node* block = addBlock({320, 150});
    block->setTag(2);
    PhysicsBody* blockBody = block->getPhysicsBody();
    AutoreleasePool::drain(); // only the tree holds the nodes now
    // Taken after the drain, so that nodes waiting in the pool cannot blur the count. One fewer at
    // the end then means that the block's node was really destroyed.
    const std::size_t nodesBefore = Node::liveNodeCount();

    int begins = 0, separates = 0;
    bool nodeAliveInside = false, lockedInside = false;
    auto* l = EventListenerPhysicsContact::create();
    l->onContactBegin = [&](PhysicsContact& c) {
        ++begins;
        lockedInside = world()->isLocked();
        Node* hit = other(c, 1);
        EXPECT_EQ(hit, block);
        hit->removeFromParent();
        // Out of the world at once for the game, still alive until the sub-step ends.
        EXPECT_EQ(blockBody->getWorld(), nullptr);
        nodeAliveInside = hit->getPhysicsBody() == blockBody;
        return true;
    };
    l->onContactSeparate = [&](PhysicsContact&) { ++separates; };
    dispatcher()->addEventListenerWithFixedPriority(l, 1);

    step(120);
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(separates, 1); // the removal ends the reported contact
    EXPECT_TRUE(lockedInside);
    EXPECT_TRUE(nodeAliveInside);
    EXPECT_EQ(Node::liveNodeCount(), nodesBefore - 1);
    EXPECT_EQ(world()->getAllBodies().size(), 1u);
    // Nothing holds the ball up any more.
    EXPECT_LT(ball->getPositionY(), 0);
}

TEST_F(Contacts, BallTouchingTwoBlocksInOneStepIsRemovedOnce) {
    // The ball drops into the gap between two blocks and lands on both edges at once.
    Node* ball = addBall({320, 260}, 30);
    ball->setTag(1);
    addBlock({250, 150});
    addBlock({390, 150});
    PhysicsBody* body = ball->getPhysicsBody();
    // The callback takes the ball out of the tree, but the callback and the checks after the step
    // still use the ball and its body.
    RefPtr<Node> keep = ball;
    int begins = 0, reportsAfterRemoval = 0;
    auto* l = EventListenerPhysicsContact::create();
    l->onContactBegin = [&](PhysicsContact& c) {
        if (!hasTag(c, 1)) return true;
        ++begins;
        // The first report finds the ball still in the tree and removes it. The second finds no
        // parent, so two begins leave this count at 1.
        if (!ball->getParent()) ++reportsAfterRemoval;
        // Both calls run again on the second report, when the ball has no parent and its body is
        // already on its way out, so they have to put up with being repeated.
        ball->removeFromParent();
        body->removeFromWorld();
        return false;
    };
    dispatcher()->addEventListenerWithFixedPriority(l, 1);
    step(120);
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(reportsAfterRemoval, 1); // both contacts began in the same sub-step
    EXPECT_EQ(ball->getParent(), nullptr);
    EXPECT_FALSE(inWorld(body));
    EXPECT_EQ(world()->getAllBodies().size(), 2u);
}

TEST_F(Contacts, NodeAddedInsideTheStepEntersAfterItAtItsPlace) {
    Node* ball = addBall({320, 300});
    ball->setTag(1);
    addBlock({320, 150});
    Node* spawned = nullptr;
    auto* l = EventListenerPhysicsContact::create();
    l->onContactBegin = [&](PhysicsContact&) {
        // Added once only, however often the first ball bounces. The place is well away from the
        // other ball and the block, so nothing but gravity moves it.
        if (!spawned) spawned = addBall({100, 900});
        return true;
    };
    dispatcher()->addEventListenerWithFixedPriority(l, 1);
    // Enough frames for the first contact and part of the spawned ball's fall, but few enough that
    // it is still above 500 at the end.
    step(40);
    ASSERT_NE(spawned, nullptr);
    EXPECT_TRUE(inWorld(spawned->getPhysicsBody()));
    EXPECT_FLOAT_EQ(spawned->getPositionX(), 100);
    EXPECT_LT(spawned->getPositionY(), 900); // it falls from where it was put
    EXPECT_GT(spawned->getPositionY(), 500);
}

TEST_F(Contacts, RemovingAShapeInsideTheStepWaitsForTheSubStep) {
    Node* ball = addBall({320, 300});
    ball->setTag(1);
    Node* block = addBlock({320, 150});
    PhysicsBody* body = block->getPhysicsBody();
    // The body gives the shape up during the step, so the test needs its own hold to look at the
    // shape later and reuse it.
    RefPtr<PhysicsShape> shape = body->getFirstShape();
    auto* l = EventListenerPhysicsContact::create();
    l->onContactBegin = [&](PhysicsContact&) {
        body->removeShape(shape);
        EXPECT_TRUE(body->getShapes().empty());
        EXPECT_EQ(shape->getBody(), body); // until it has left the space
        // Refusing this contact lets the ball into the block. Once the shape has left the space
        // there is nothing to stop it, so it ends below zero.
        return false;
    };
    dispatcher()->addEventListenerWithFixedPriority(l, 1);
    step(120);
    EXPECT_EQ(shape->getBody(), nullptr);
    EXPECT_LT(ball->getPositionY(), 0);
    // The shape can go onto another body.
    PhysicsBody* other = PhysicsBody::create();
    EXPECT_EQ(other->addShape(shape), shape.get());
}

TEST_F(Contacts, ListenersRunByPriorityAndAnyRefusalWins) {
    Node* front = Node::create();
    Node* back = Node::create();
    scene->addChild(back, 0);
    // The higher z order puts this node in front, and listeners tied to the scene graph are heard
    // from front to back.
    scene->addChild(front, 1);
    std::vector<std::string> order;
    auto make = [&](const std::string& name, bool accept) {
        auto* l = EventListenerPhysicsContact::create();
        // name and accept are captured by value because make() has long returned when the contact
        // is reported; order outlives the step and is shared by reference.
        l->onContactBegin = [&order, name, accept](PhysicsContact&) {
            order.push_back(name);
            return accept;
        };
        return l;
    };
    // Registered in a different order from the one expected, so the result can only come from the
    // priorities: negative fixed, then scene graph, then positive fixed.
    dispatcher()->addEventListenerWithFixedPriority(make("late", true), 5);
    dispatcher()->addEventListenerWithSceneGraphPriority(make("back", false), back);
    dispatcher()->addEventListenerWithSceneGraphPriority(make("front", true), front);
    dispatcher()->addEventListenerWithFixedPriority(make("early", true), -5);
    Node* ball = addBall({320, 300});
    addBlock({320, 150});
    step(120);
    // Four entries also mean a single begin. The refused ball falls through the block and does not
    // come back for another.
    EXPECT_EQ(order, (std::vector<std::string>{"early", "front", "back", "late"}));
    EXPECT_LT(ball->getPositionY(), 0); // "back" refused the collision
}

TEST_F(Contacts, StopPropagationHidesTheContactFromLaterListeners) {
    std::vector<std::string> order;
    auto* first = EventListenerPhysicsContact::create();
    first->onContactBegin = [&](PhysicsContact& c) {
        order.push_back("first");
        c.stopPropagation();
        return true;
    };
    auto* second = EventListenerPhysicsContact::create();
    second->onContactBegin = [&](PhysicsContact&) {
        order.push_back("second");
        // Would refuse the collision if it were asked, so the ball coming to rest on the block is
        // a second sign that this listener was skipped.
        return false;
    };
    dispatcher()->addEventListenerWithFixedPriority(first, 1);
    dispatcher()->addEventListenerWithFixedPriority(second, 2);
    Node* ball = addBall({320, 300});
    addBlock({320, 150});
    step(120);
    // The ball bounces a few times; the second listener never hears of it.
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(std::count(order.begin(), order.end(), "second"), 0);
    // At rest the ball's centre is near 220, the block's top at 200 plus the radius of 20. A ball
    // that had passed through would be far below 150.
    EXPECT_GT(ball->getPositionY(), 150); // resting on the block
}

TEST_F(Contacts, ContactCarriesPointAndNormalFromAToB) {
    Node* ball = addBall({320, 300});
    ball->setTag(1);
    addBlock({320, 150});
    int seen = 0;
    auto* l = EventListenerPhysicsContact::create();
    l->onContactBegin = [&](PhysicsContact& c) {
        // Only the first landing is measured; the others are accepted so that the ball keeps
        // colliding as usual.
        if (++seen > 1) return true; // later bounces land slower
        EXPECT_EQ(c.getEventCode(), PhysicsContact::EventCode::Begin);
        EXPECT_GE(c.getPointCount(), 1);
        EXPECT_NEAR(c.getPoint().x, 320, 1);
        EXPECT_NEAR(c.getPoint().y, 200, 2); // the block's top
        // Either body may be reported as A, so the expected sign of the normal depends on which
        // one it is.
        const bool ballIsA = c.getNodeA() == ball;
        // From A to B: downwards when the ball is A.
        EXPECT_NEAR(c.getNormal().y, ballIsA ? -1 : 1, 1e-3);
        return true;
    };
    dispatcher()->addEventListenerWithFixedPriority(l, 1);
    step(120);
    EXPECT_GE(seen, 1);
}

TEST_F(Contacts, BodyIsInTheWorldWhileItsNodeIsInTheRunningPhysicsScene) {
    PhysicsBody* body = PhysicsBody::createCircle(10);
    // The node leaves the tree several times below and is put back, so the test holds it itself;
    // the node in turn holds the body.
    RefPtr<Node> node = Node::create();
    node->setPhysicsBody(body);
    EXPECT_EQ(node->getPhysicsBody(), body);
    EXPECT_EQ(body->getNode(), node.get());
    EXPECT_FALSE(inWorld(body));

    Node* layer = Node::create();
    layer->addChild(node);
    EXPECT_FALSE(inWorld(body)); // not in a running scene yet
    scene->addChild(layer);
    EXPECT_TRUE(inWorld(body));
    EXPECT_EQ(body->getWorld(), world());

    node->removeFromParentAndCleanup(false);
    EXPECT_FALSE(inWorld(body));
    EXPECT_EQ(body->getWorld(), nullptr);
    layer->addChild(node);
    EXPECT_TRUE(inWorld(body));
    // Taking the body out by hand leaves its node in the tree. The body goes back in when the node
    // next leaves and enters again.
    body->removeFromWorld();
    EXPECT_FALSE(inWorld(body));
    node->removeFromParentAndCleanup(false);
    layer->addChild(node);
    EXPECT_TRUE(inWorld(body));

    // Detaching takes it out; a body belongs to one node.
    node->setPhysicsBody(nullptr);
    EXPECT_FALSE(inWorld(body));
    EXPECT_EQ(body->getNode(), nullptr);

    // A scene without physics has no world to enter.
    Scene* plain = Scene::create();
    EXPECT_EQ(plain->getPhysicsWorld(), nullptr);
    Node* elsewhere = Node::create();
    PhysicsBody* other = PhysicsBody::createCircle(10);
    elsewhere->setPhysicsBody(other);
    plain->addChild(elsewhere);
    // world() still means the old scene's world in the checks below, since the fixture keeps
    // pointing to that scene.
    Engine::getInstance()->replaceScene(plain);
    step();
    EXPECT_EQ(other->getWorld(), nullptr);
    EXPECT_TRUE(world()->getAllBodies().empty()); // the old scene left: its bodies too
}

TEST_F(Contacts, DestroyedNodeTakesItsBodyOutOfTheWorld) {
    const std::size_t refsBefore = Ref::liveCount();
    {
        // Held here so that the body outlives its node and can still be asked about its node and
        // world afterwards.
        RefPtr<PhysicsBody> body = PhysicsBody::createCircle(10);
        Node* node = Node::create();
        node->setPhysicsBody(body);
        scene->addChild(node);
        EXPECT_TRUE(inWorld(body));
        node->removeFromParent();
        // The tree has let go of the node by now, so draining the pool releases the last hold and
        // destroys it.
        AutoreleasePool::drain();
        EXPECT_EQ(body->getNode(), nullptr);
        EXPECT_FALSE(inWorld(body));
    }
    // Comes after the inner scope has dropped its hold on the body, so an object that is still
    // counted below has been leaked.
    AutoreleasePool::drain();
    EXPECT_EQ(Ref::liveCount(), refsBefore);
}

TEST_F(Contacts, ReplacingTheSceneInsideACallbackIsSafe) {
    addBall({320, 300});
    addBlock({320, 150});
    bool replaced = false;
    auto* l = EventListenerPhysicsContact::create();
    l->onContactBegin = [&](PhysicsContact&) {
        // Asked for from inside the step of the old scene's own world. The flag keeps later
        // contacts from asking for yet another scene.
        if (!replaced) Engine::getInstance()->replaceScene(Scene::createWithPhysics());
        replaced = true;
        return true;
    };
    dispatcher()->addEventListenerWithFixedPriority(l, 1);
    step(120);
    EXPECT_TRUE(replaced);
    EXPECT_NE(Engine::getInstance()->getRunningScene(), scene);
}

} // namespace
