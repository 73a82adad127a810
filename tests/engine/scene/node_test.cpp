/*
 * Checks the scene-graph node: child order, ownership, enter and exit, timers, and the transforms
 * and colours a parent passes down. Tests that need running nodes hand a scene to the engine and
 * advance frames with step(), while the ownership tests compare the live-node count with a
 * baseline. Nodes start out held by the autorelease pool, so a test must drain the pool or run a
 * frame before a removal can destroy them. Where a node has to outlive its removal, a RefPtr holds
 * it.
 */
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"
#include <utility>
#include <vector>

using namespace qx;

namespace {

class NodeTree : public test::EngineTest {
protected:
    // Flattens the child list into tags, so that one comparison covers the whole order and a
    // failure prints it.
    static std::vector<int> tags(Node* parent) {
        std::vector<int> out;
        for (Node* c : parent->getChildren())
            out.push_back(c->getTag());
        return out;
    }
};

TEST_F(NodeTree, ChildrenOrderByLocalZThenInsertion) {
    Node* root = Node::create();
    // The arguments after the node are local z, then tag. The tags number the insertion order,
    // which shows how ties in z are settled.
    root->addChild(Node::create(), 2, 1);
    root->addChild(Node::create(), -1, 2);
    root->addChild(Node::create(), 2, 3);
    root->addChild(Node::create(), 0, 4);
    root->addChild(Node::create(), -1, 5);
    EXPECT_EQ(tags(root), (std::vector<int>{2, 5, 4, 1, 3}));
    // Reordering moves a node behind the others of its new z (it arrives last).
    root->reorderChild(root->getChildByTag(1), 0);
    // The list looks unchanged, yet tag 1 has moved: it was first of z 2 and is now last of z 0,
    // behind tag 4.
    EXPECT_EQ(tags(root), (std::vector<int>{2, 5, 4, 1, 3}));
    // Tag 4 already has z 0. Setting the same value still counts as a new arrival and puts it
    // behind tag 1.
    root->getChildByTag(4)->setLocalZOrder(0);
    EXPECT_EQ(tags(root), (std::vector<int>{2, 5, 1, 4, 3}));
}

TEST_F(NodeTree, RemovedNodeNobodyHoldsDiesAtOnceWithItsSubtree) {
    // Counts are compared with this baseline, because other nodes may be alive already.
    const std::size_t before = Node::liveNodeCount();
    RefPtr<Node> root = Node::create();
    Node* child = Node::create();
    child->addChild(Node::create());
    child->addChild(Node::create());
    root->addChild(child);
    AutoreleasePool::drain(); // only the tree holds them now
    EXPECT_EQ(Node::liveNodeCount(), before + 4);
    child->removeFromParent();
    // Removing the child takes its two children with it: of root, child and two grandchildren only
    // root is left.
    EXPECT_EQ(Node::liveNodeCount(), before + 1);
    root = nullptr;
    EXPECT_EQ(Node::liveNodeCount(), before);
}

TEST_F(NodeTree, NodeHeldElsewhereSurvivesRemovalAndCanBeReadded) {
    RefPtr<Node> a = Node::create(), b = Node::create();
    // This reference keeps the node alive between leaving one parent and joining the next, when no
    // tree owns it.
    RefPtr<Node> moving = Node::create();
    a->addChild(moving);
    moving->removeFromParentAndCleanup(false);
    b->addChild(moving);
    EXPECT_EQ(moving->getParent(), b.get());
    EXPECT_EQ(a->getChildrenCount(), 0u);
}

TEST_F(NodeTree, EnterAndExitFollowTheRunningScene) {
    Scene* scene = Scene::create();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    EXPECT_FALSE(child->isRunning());
    Engine::getInstance()->runWithScene(scene);
    step();
    EXPECT_TRUE(child->isRunning());
    Node* late = Node::create();
    parent->addChild(late);
    // No step() in between: a node added under a running parent is running as soon as addChild
    // returns.
    EXPECT_TRUE(late->isRunning());
    // Holds the parent, and through it both children, so that they can still be queried after the
    // removal.
    RefPtr<Node> keep = parent;
    parent->removeFromParent();
    EXPECT_FALSE(child->isRunning());
    EXPECT_FALSE(late->isRunning());
}

TEST_F(NodeTree, TimersRunOnlyWhileRunningAndNotPaused) {
    Scene* scene = Scene::create();
    Engine::getInstance()->runWithScene(scene);
    step();
    RefPtr<Node> n = Node::create();
    int ticks = 0;
    // An interval of 0 fires once per frame, so ticks can be compared directly with the number of
    // steps.
    n->schedule([&](float) { ++ticks; }, 0.f, "tick");
    step(3);
    EXPECT_EQ(ticks, 0) << "not in the scene yet";
    scene->addChild(n);
    step(3);
    // The timer set before entry starts now, and the three frames spent outside the scene are not
    // made up: 3 ticks, not 6.
    EXPECT_EQ(ticks, 3);
    n->pause();
    step(3);
    EXPECT_EQ(ticks, 3);
    n->resume();
    step(2);
    EXPECT_EQ(ticks, 5);
    n->removeFromParent(); // cleanup: the timer is gone
    scene->addChild(n);
    step(2);
    EXPECT_EQ(ticks, 5);
    EXPECT_FALSE(n->isScheduled("tick"));
}

TEST_F(NodeTree, DyingNodeLeavesNoTimerBehind) {
    Scene* scene = Scene::create();
    Engine::getInstance()->runWithScene(scene);
    step();
    int ticks = 0;
    {
        Node* n = Node::create();
        scene->addChild(n);
        n->schedule([&](float) { ++ticks; }, 0.f, "tick");
        n->scheduleUpdate();
        step();
        n->removeFromParentAndCleanup(false); // no cleanup: the destructor must unschedule
    }
    step(3);
    // The one tick comes from the step taken while the node was in the scene. A timer left behind
    // would add to it or call into a destroyed node.
    EXPECT_EQ(ticks, 1);
}

TEST_F(NodeTree, RemovingSiblingsFromAnUpdateIsSafe) {
    Scene* scene = Scene::create();
    Engine::getInstance()->runWithScene(scene);
    step();
    struct Killer : Node {
        Node* victim = nullptr;
        void update(float) override {
            if (victim) {
                victim->removeFromParent();
                // The pointer owns nothing and the victim may be gone after its removal, so it is
                // cleared at once.
                victim = nullptr;
            }
            // Comes last, because it may drop the final reference to this node; no member is
            // touched afterwards.
            removeFromParent();
        }
    };
    Node* victim = Node::create();
    scene->addChild(victim);
    auto* killer = new Killer();
    // Hands the reference from new to the pool, so that the scene becomes the only owner once the
    // pool drains.
    killer->autorelease();
    killer->victim = victim;
    scene->addChild(killer);
    killer->scheduleUpdate();
    const std::size_t before = Node::liveNodeCount();
    step();
    step();
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(Node::liveNodeCount(), before - 2);
}

TEST_F(NodeTree, AChildRemovingASiblingInItsCleanupOrDestructorIsSafe) {
    // Each node removes the sibling it names when it is cleaned up or destroyed.
    struct Remover : Node {
        Node* sibling = nullptr;
        bool inDestructor = false;
        void cleanup() override {
            Node::cleanup();
            // exchange clears the pointer before the call, so a nested or repeated cleanup finds
            // null and does not remove the sibling twice.
            if (!inDestructor && sibling) std::exchange(sibling, nullptr)->removeFromParent();
        }
        ~Remover() override {
            if (inDestructor && sibling) std::exchange(sibling, nullptr)->removeFromParent();
        }
    };
    const std::size_t before = Node::liveNodeCount();
    for (bool inDestructor : {false, true}) {
        RefPtr<Node> parent = Node::create();
        auto* first = new Remover();
        first->autorelease();
        Node* second = Node::create();
        Node* third = Node::create();
        parent->addChild(first);
        parent->addChild(second);
        parent->addChild(third);
        first->sibling = second;
        first->inDestructor = inDestructor;
        // Leaves the tree as the only owner of the children. With pool references remaining, the
        // destructors would not run inside this round.
        AutoreleasePool::drain();
        if (inDestructor)
            parent = nullptr; // the parent's destructor releases the children
        else
            first->removeFromParent(); // removal with cleanup
        if (parent) {
            // Only the cleanup round gets here: first is removed, its cleanup removes second, and
            // third stays.
            EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{third}));
        }
        parent = nullptr;
        EXPECT_EQ(Node::liveNodeCount(), before) << (inDestructor ? "destructor" : "cleanup");
    }
}

class NodeTransform : public test::EngineTest {};

TEST_F(NodeTransform, WorldAndNodeSpaceRoundTrip) {
    RefPtr<Node> parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2.f);
    Node* child = Node::create();
    child->setContentSize(Size(10, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    child->setPosition(10, 10);
    child->setRotation(90); // clockwise
    parent->addChild(child);
    // The child's centre (anchor) sits at parent (10,10) -> world (120,70).
    Vec2 centre = child->convertToWorldSpaceAR(Vec2(0, 0));
    // Parent position plus scaled child position: 100 + 2 * 10 = 120 and 50 + 2 * 10 = 70.
    EXPECT_NEAR(centre.x, 120, 1e-4);
    EXPECT_NEAR(centre.y, 70, 1e-4);
    // Clockwise: the node's +y axis points to world +x.
    Vec2 up = child->convertToWorldSpaceAR(Vec2(0, 1)) - centre;
    // One unit in the child is 2 in the world, through the parent's scale.
    EXPECT_NEAR(up.x, 2, 1e-4);
    EXPECT_NEAR(up.y, 0, 1e-4);
    Vec2 back = child->convertToNodeSpace(child->convertToWorldSpace(Vec2(3, 4)));
    EXPECT_NEAR(back.x, 3, 1e-4);
    EXPECT_NEAR(back.y, 4, 1e-4);
}

TEST_F(NodeTransform, BoundingBoxIsInParentSpace) {
    RefPtr<Node> n = Node::create();
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(200, 300);
    n->setScale(2.f, 1.f);
    // The scaled size is 200 x 50 around (200, 300), so the origin is 200 - 100 = 100 and 300 - 25
    // = 275.
    EXPECT_EQ(n->getBoundingBox(), Rect(100, 275, 200, 50));
    n->setRotation(90);
    // Scale applies before rotation, so the quarter turn swaps the scaled sides to 50 x 200.
    Rect r = n->getBoundingBox();
    EXPECT_NEAR(r.size.width, 50, 1e-3);
    EXPECT_NEAR(r.size.height, 200, 1e-3);
}

TEST_F(NodeTransform, OpacityAndColourCascadeOnlyWhereEnabled) {
    RefPtr<Node> root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    root->setOpacity(128);
    EXPECT_EQ(mid->getDisplayedOpacity(), 255) << "cascading is off by default";
    root->setCascadeOpacityEnabled(true);
    EXPECT_EQ(mid->getDisplayedOpacity(), 128);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 255) << "mid does not cascade";
    mid->setCascadeOpacityEnabled(true);
    mid->setOpacity(128);
    // Both levels multiply: 128 * 128 / 255 is about 64.
    EXPECT_EQ(leaf->getDisplayedOpacity(), 64);
    root->setCascadeColorEnabled(true);
    root->setColor(Color3B(255, 0, 128));
    EXPECT_EQ(mid->getDisplayedColor(), Color3B(255, 0, 128));
    // Colour has its own switch: mid cascades opacity by now but not colour, so the leaf stays
    // white.
    EXPECT_EQ(leaf->getDisplayedColor(), Color3B::white());
    // A child added later picks up what its parent cascades.
    Node* late = Node::create();
    root->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 128);
}

} // namespace
