/*
 * Checks who hears a touch, a key or a custom event, and in what order. The fixture puts an empty
 * scene on the engine and runs a frame; tests then hang listeners on nodes or give them fixed
 * priorities. Listeners write their name and the phase to a shared log, so one comparison shows
 * who was called, who was skipped and in what order. Direct dispatch calls deliver at once, while
 * input queued on the engine needs a step first.
 */
#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"
#include "engine/core/View.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/support/TestSupport.h"
#include <string>
#include <vector>

using namespace qx;

namespace {

class TouchRules : public test::EngineTest {
protected:
    // The base class sets up first because the engine is used right after. The step runs a frame
    // with the new scene before a test adds nodes to it.
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        Engine::getInstance()->runWithScene(scene);
        step();
    }
    EventDispatcher* dispatcher() { return Engine::getInstance()->getEventDispatcher(); }

    // A listener on node that records its name and claims (or not) the touch.
    EventListenerTouchOneByOne* listen(Node* node, const std::string& name, bool claim, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // Name and claim are captured by value, since the callback runs long after this call has
        // returned; the log is reached through the fixture.
        l->onTouchBegan = [=, this](Touch*, Event*) {
            log.push_back(name + ":began");
            return claim;
        };
        l->onTouchMoved = [=, this](Touch*, Event*) { log.push_back(name + ":moved"); };
        l->onTouchEnded = [=, this](Touch*, Event*) { log.push_back(name + ":ended"); };
        // Without a node the listener comes back unregistered and hears nothing until the caller
        // adds it with a fixed priority.
        if (node) dispatcher()->addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }
    // One whole touch. The shared id 1 ties the three calls together, so a listener that claims
    // the began gets three log entries and one that refuses gets one.
    void tap() {
        dispatcher()->dispatchTouchBegan(1, {10, 10});
        dispatcher()->dispatchTouchMoved(1, {12, 10});
        dispatcher()->dispatchTouchEnded(1, {12, 10});
    }
    // Among siblings a higher z is in front; with equal z the one added later is.
    Node* add(Node* parent, int z) {
        Node* n = Node::create();
        parent->addChild(n, z);
        return n;
    }

    Scene* scene = nullptr;
    std::vector<std::string> log;
};

// The child has z -1, so it lies behind its own parent and the order is front, child, back. The
// front node claims and swallows, so the other two do not even get a began.
TEST_F(TouchRules, FrontMostNodeFirstAndSwallowStopsLowerListeners) {
    Node* back = add(scene, 0);
    Node* front = add(scene, 1);
    Node* frontChild = add(front, -1); // drawn before front, after back
    listen(back, "back", true, false);
    listen(front, "front", true, true);
    listen(frontChild, "child", true, false);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"front:began", "front:moved", "front:ended"}));
}

// Listeners are added in a mixed order, so the expected log can't come from registration order.
// Nodes are asked in reverse drawing order, but the two listeners on the parent keep the order in
// which they were added. Nobody claims, so the touch passes through the whole tree.
TEST_F(TouchRules, DeepTreesGoFrontMostFirstWithANodesListenersInTheirOrder) {
    // Drawn: below2, below1, parent, grandchild, above, sibling; the detached branch not at all.
    Node* parent = add(scene, 0);
    Node* sibling = add(scene, 0);
    Node* above = add(parent, 1);
    Node* below1 = add(parent, -1);
    Node* below2 = add(parent, -2);
    Node* grandchild = add(above, -1);
    Node* detached = Node::create();
    Node* detachedChild = add(detached, 0);
    listen(below2, "below2", false, false);
    listen(parent, "parent1", false, false);
    listen(grandchild, "grandchild", false, false);
    listen(detachedChild, "detached", false, false);
    listen(sibling, "sibling", false, false);
    listen(below1, "below1", false, false);
    listen(above, "above", false, false);
    listen(parent, "parent2", false, false);
    dispatcher()->dispatchTouchBegan(1, {0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"sibling:began", "above:began", "grandchild:began", "parent1:began",
                                             "parent2:began", "below1:began", "below2:began"}));
}

TEST_F(TouchRules, NonClaimingListenersSeeBeganOnlyAndLetTheTouchPass) {
    Node* a = add(scene, 0);
    Node* b = add(scene, 0); // inserted later: in front of a
    listen(a, "a", true, false);
    listen(b, "b", false, true); // swallows, but does not claim: nothing to swallow
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"b:began", "a:began", "a:moved", "a:ended"}));
}

// Each phase goes to both claimants, front one first, before the next phase starts.
TEST_F(TouchRules, ClaimingWithoutSwallowSharesTheTouch) {
    Node* a = add(scene, 0);
    Node* b = add(scene, 5);
    listen(a, "a", true, false);
    listen(b, "b", true, false);
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"b:began", "a:began", "b:moved", "a:moved", "b:ended", "a:ended"}));
}

// Negative priorities run before the scene graph and positive ones after it, in ascending order:
// -9, -3, graph, 5. They are registered as 5, -3, -9, graph, so only the numbers can give this
// result.
TEST_F(TouchRules, FixedPrioritiesSurroundTheSceneGraph) {
    Node* n = add(scene, 0);
    auto* late = listen(nullptr, "fixed+5", true, false);
    auto* early = listen(nullptr, "fixed-3", true, false);
    auto* earliest = listen(nullptr, "fixed-9", true, false);
    dispatcher()->addEventListenerWithFixedPriority(late, 5);
    dispatcher()->addEventListenerWithFixedPriority(early, -3);
    dispatcher()->addEventListenerWithFixedPriority(earliest, -9);
    listen(n, "graph", true, false);
    dispatcher()->dispatchTouchBegan(1, {0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"fixed-9:began", "fixed-3:began", "graph:began", "fixed+5:began"}));
}

// Every listener here claims and swallows, and the paused (z 3) and disabled (z 2) nodes lie in
// front of the live one (z 1). If either were asked, it would take the touch and the live entries
// would be missing.
TEST_F(TouchRules, PausedDetachedAndDisabledListenersAreSkipped) {
    Node* paused = add(scene, 3);
    Node* detached = Node::create(); // never added to the scene
    Node* live = add(scene, 1);
    Node* disabled = add(scene, 2);
    listen(paused, "paused", true, true);
    listen(detached, "detached", true, true);
    listen(disabled, "disabled", true, true)->setEnabled(false);
    listen(live, "live", true, true);
    paused->pause();
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"live:began", "live:moved", "live:ended"}));
}

TEST_F(TouchRules, ReorderingChangesPriority) {
    Node* a = add(scene, 0);
    Node* b = add(scene, 0);
    listen(a, "a", true, true);
    listen(b, "b", true, true);
    // Until now b is in front, being added later. The new z must count without registering the
    // listeners again.
    scene->reorderChild(a, 10);
    dispatcher()->dispatchTouchBegan(1, {0, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"a:began"}));
}

TEST_F(TouchRules, RemovingTheNodeInsideItsCallbackIsSafe) {
    Node* a = add(scene, 0);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) { return true; };
    l->onTouchEnded = [&](Touch*, Event* e) {
        log.push_back("ended");
        e->getCurrentTarget()->removeFromParent(); // destroys the node and its listener
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, a);
    step(); // the autorelease pool lets go: only the scene holds the node
    // Counted after the step, so that the pool's own releases don't blur the difference of one
    // expected below.
    std::size_t before = Node::liveNodeCount();
    tap();
    EXPECT_EQ(log, (std::vector<std::string>{"ended"}));
    // No step lies between the tap and this check: the node must be gone once dispatching returns,
    // not a frame later.
    EXPECT_EQ(Node::liveNodeCount(), before - 1);
    EXPECT_EQ(dispatcher()->listenerCount(), 0u);
    tap(); // nothing left to deliver to
    EXPECT_EQ(log.size(), 1u);
}

// Touch 1 is refused and touch 2 claimed, so only touch 2 is followed. Its start stays at x 2
// although it ends at x 6; the cast to int makes the text "2" instead of "2.000000".
TEST_F(TouchRules, MovesAndEndsGoOnlyToTheClaimantsOfThatTouch) {
    Node* a = add(scene, 0);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) { return t->getId() == 2; };
    l->onTouchMoved = [&](Touch* t, Event*) { log.push_back("moved" + std::to_string(t->getId())); };
    l->onTouchEnded = [&](Touch* t, Event*) {
        log.push_back("ended" + std::to_string(t->getId()) + " from " + std::to_string(int(t->getStartLocation().x)));
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, a);
    dispatcher()->dispatchTouchBegan(1, {1, 0});
    dispatcher()->dispatchTouchBegan(2, {2, 0});
    dispatcher()->dispatchTouchMoved(1, {5, 0});
    dispatcher()->dispatchTouchMoved(2, {6, 0});
    dispatcher()->dispatchTouchEnded(1, {5, 0});
    dispatcher()->dispatchTouchEnded(2, {6, 0});
    EXPECT_EQ(log, (std::vector<std::string>{"moved2", "ended2 from 2"}));
}

TEST_F(TouchRules, EngineConvertsQueuedWindowTouchesToDesignPoints) {
    Engine* e = Engine::getInstance();
    e->getView()->setFrameSize(Size(320, 568)); // half size: 2 design points per pixel
    Node* n = add(scene, 0);
    // A value the touch can't produce, so the check before the step shows that the callback has
    // not run yet.
    Vec2 got{-1, -1};
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch* t, Event*) {
        got = t->getLocation();
        return true;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(l, n);
    e->queueTouchBegan(7, {10, 568}); // bottom-left area of the window
    EXPECT_EQ(got, Vec2(-1, -1)) << "input waits for the next frame";
    step();
    // x is 10 * 2 = 20. Window y counts down from the top, so 568 is the bottom edge and becomes
    // design y 0.
    EXPECT_FLOAT_EQ(got.x, 20.f);
    EXPECT_FLOAT_EQ(got.y, 0.f);
}

class KeyRules : public TouchRules {};

TEST_F(KeyRules, BackKeyGoesByPriorityUntilStopped) {
    Node* lower = add(scene, 0);
    Node* upper = add(scene, 1);
    auto keyListener = [&](const std::string& name, bool stop) {
        auto* k = EventListenerKeyboard::create();
        // The inner lambda copies name and stop, which are gone once keyListener returns.
        k->onKeyReleased = [=, this](KeyCode key, Event* e) {
            log.push_back(name + (key == KeyCode::Back ? ":back" : ":other"));
            if (stop) e->stopPropagation();
        };
        return k;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(keyListener("lower", false), lower);
    dispatcher()->addEventListenerWithSceneGraphPriority(keyListener("upper", false), upper);
    // Priority 1 comes after the graph, so this stop has nobody left to cut off.
    dispatcher()->addEventListenerWithFixedPriority(keyListener("fixed", true), 1);
    Engine::getInstance()->queueKeyReleased(KeyCode::Back);
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"upper:back", "lower:back", "fixed:back"}));
    log.clear();
    // The three earlier listeners are still registered; priority -1 runs before them, and its stop
    // keeps the key from them all.
    dispatcher()->addEventListenerWithFixedPriority(keyListener("first", true), -1);
    dispatcher()->dispatchKeyReleased(KeyCode::Back);
    EXPECT_EQ(log, (std::vector<std::string>{"first:back"}));
}

TEST_F(KeyRules, CustomEventsReachTheirNameOnly) {
    int a = 0, b = 0;
    // The user data is an untyped pointer, so sender and listener must agree on int. A local
    // variable will do, as the dispatch has delivered by the time it returns.
    dispatcher()->addCustomEventListener("a", [&](Event* e) { a += *static_cast<int*>(e->getUserData()); });
    dispatcher()->addCustomEventListener("b", [&](Event*) { ++b; });
    int three = 3;
    dispatcher()->dispatchCustomEvent("a", &three);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 0);
    dispatcher()->removeCustomEventListeners("a");
    dispatcher()->dispatchCustomEvent("a", &three);
    // Still 3: a listener that had stayed would have made it 6.
    EXPECT_EQ(a, 3);
}

} // namespace
