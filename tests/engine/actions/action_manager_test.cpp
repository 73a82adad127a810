// ActionManager through nodes: tags, start order, pausing, and removals of actions and of
// targets while the actions run (under ASan these also prove there is no use after free).
#include "ActionTestFixture.h"
#include "engine/actions/Blink.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/Sequence.h"

namespace qx::test {
namespace {

// Runs actions on nodes and compares positions, rotations, reference counts and callback flags
// after a fixed number of frames. Actions wait in the manager after runAction until run() steps
// the engine, mostly by 0.1 s, and the first such frame already counts: a MoveBy of 100 over 1 s
// stands at 20 after two. The callbacks capture the tests' locals by reference and fire inside
// run(), so those locals must outlive the frames. Lifetime checks rest on a frame's end draining
// the autorelease pool. tagged() returns the action it was given, so it can wrap a create call
// inside runAction.
Action* tagged(Action* action, int tag) {
    action->setTag(tag);
    return action;
}

// The move stops after two frames, at 100 * 0.2 = 20, while the rotation goes on for all five and
// reaches 100 * 0.5 = 50.
TEST_F(ActionTest, StopByTagStopsOnlyThatAction) {
    Node* node = addNode();
    node->runAction(tagged(MoveBy::create(1.f, Vec2(100, 0)), 1));
    node->runAction(tagged(RotateBy::create(1.f, 100.f), 2));
    run(2, 0.1f);
    node->stopActionByTag(1);
    EXPECT_EQ(node->getActionByTag(1), nullptr);
    EXPECT_NE(node->getActionByTag(2), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    run(3, 0.1f);
    EXPECT_NEAR(node->getPositionX(), 20.f, 1e-3f);
    EXPECT_NEAR(node->getRotation(), 50.f, 1e-3f);
}

TEST_F(ActionTest, StopByTagTakesTheFirstStopAllByTagTakesEvery) {
    Node* node = addNode();
    Node* other = addNode();
    Action* first = node->runAction(tagged(DelayTime::create(1.f), 7));
    node->runAction(tagged(DelayTime::create(1.f), 7));
    node->runAction(tagged(DelayTime::create(1.f), 7));
    node->runAction(tagged(DelayTime::create(1.f), 8));
    other->runAction(tagged(DelayTime::create(1.f), 7));
    EXPECT_EQ(node->getActionByTag(7), first);
    // Four actions run on the node, three of them with tag 7. This call removes one and leaves 3;
    // stopAllActionsByTag then takes the other two and leaves the one with tag 8.
    node->stopActionByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    node->stopAllActionsByTag(7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_NE(node->getActionByTag(8), nullptr);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u); // another target's tags are its own
}

// A relative move adds its own step to wherever the node is, so neither overwrites the other. From
// (10, 10), half a second gives 10 + 50 in x and the whole 50 in y; afterwards x alone goes on to
// 110.
TEST_F(ActionTest, TwoRelativeMovesOnOneTargetAddUp) {
    Node* node = addNode(Vec2(10, 10));
    node->runAction(MoveBy::create(1.f, Vec2(100, 0)));
    node->runAction(MoveBy::create(0.5f, Vec2(0, 50)));
    run(5, 0.1f);
    EXPECT_NEAR(node->getPositionX(), 60.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 60.f, 1e-3f);
    run(5, 0.1f);
    EXPECT_NEAR(node->getPositionX(), 110.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 60.f, 1e-3f);
}

TEST_F(ActionTest, ActionsOfOneTargetRunInStartOrder) {
    // MoveTo started after a MoveBy sets the position last in every frame: it wins.
    Node* a = addNode();
    a->runAction(MoveBy::create(1.f, Vec2(100, 0)));
    a->runAction(MoveTo::create(1.f, Vec2(0, 200)));
    for (int i = 1; i <= 10; ++i) {
        run(1, 0.1f);
        EXPECT_NEAR(a->getPositionX(), 0.f, 1e-3f) << "frame " << frame;
        EXPECT_NEAR(a->getPositionY(), 20.f * i, 1e-3f) << "frame " << frame;
    }
    EXPECT_EQ(a->getPosition(), Vec2(0, 200));

    // The other way round the MoveBy adds its last step on top of the MoveTo.
    Node* b = addNode();
    b->runAction(MoveTo::create(1.f, Vec2(0, 200)));
    b->runAction(MoveBy::create(1.f, Vec2(100, 0)));
    // In each frame the MoveTo puts x back to 0 and the MoveBy then adds that frame's 100 * 0.1.
    // The steps never pile up, so x ends at 10 and not at 100.
    run(10, 0.1f);
    EXPECT_NEAR(b->getPositionX(), 10.f, 1e-3f);
    EXPECT_NEAR(b->getPositionY(), 200.f, 1e-3f);
}

TEST_F(ActionTest, RunningActionRetainsItsTargetUntilItsLastActionEnds) {
    Node* node = addNode();
    AutoreleasePool::drain();              // drop the pool's hold from create
    EXPECT_EQ(node->referenceCount(), 1u); // the scene
    node->runAction(MoveBy::create(0.2f, Vec2(1, 0)));
    node->runAction(MoveBy::create(0.4f, Vec2(1, 0)));
    // Two actions add one reference, not two: the hold is per target. It therefore outlasts the
    // 0.2 s move and goes when the 0.4 s one ends, in the fourth frame.
    EXPECT_EQ(node->referenceCount(), 2u);
    run(2, 0.1f);
    EXPECT_EQ(node->referenceCount(), 2u);
    run(2, 0.1f);
    EXPECT_EQ(node->referenceCount(), 1u);
    EXPECT_EQ(actions()->getNumberOfRunningActions(), 0u);
}

// The move and the call both fall in frame 2. The second CallFunc takes no time and would fire in
// that same frame, so laterCall shows that the sequence checks for a stop between its steps, not
// just between frames.
TEST_F(ActionTest, CallFuncStoppingItsOwnSequenceEndsItThere) {
    Node* node = addNode();
    bool laterCall = false;
    node->runAction(
        Sequence::create({MoveBy::create(0.2f, Vec2(10, 0)), CallFunc::create([&] { node->stopAllActions(); }),
                          CallFunc::create([&] { laterCall = true; }), MoveBy::create(0.2f, Vec2(10, 0))}));
    run(5, 0.1f);
    EXPECT_FALSE(laterCall);
    EXPECT_EQ(node->getPositionX(), 10.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->referenceCount(), 1u);
}

TEST_F(ActionTest, CallFuncStoppingItsActionByPointerEndsIt) {
    Node* node = addNode();
    int calls = 0;
    Action* forever = nullptr;
    // The lambda reads forever through a reference. That works because the call first fires in a
    // frame, after runAction has returned and the pointer is set.
    forever = node->runAction(RepeatForever::create(CallFunc::create([&] {
        if (++calls == 2) node->stopAction(forever);
    })));
    run(5, 0.1f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, CallFuncRestartingItsOwnSequence) {
    // The sequence is stopped and run again from inside its own call: the old run must not go
    // on, the new one starts from the next frame.
    Node* node = addNode();
    std::vector<int> fired;
    Sequence* seq = nullptr;
    seq = Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] {
                               fired.push_back(frame);
                               // The first two calls restart the sequence and the third lets it go
                               // on. With a 0.2 s delay each run needs two frames: a restart in
                               // frame 2 counts frames 3 and 4, the next one 5 and 6.
                               if (fired.size() < 3) {
                                   node->stopAllActions();
                                   node->runAction(seq);
                               }
                           }),
                           MoveBy::create(0.f, Vec2(1, 0)));
    node->runAction(seq);
    run(10, 0.1f);
    EXPECT_EQ(fired, (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(node->getPositionX(), 1.f); // only the last run got past its call
}

// Frame 1 moves the first node to 10 * 0.1 = 1, then the call stops both neighbours, so the third
// node is never stepped. The manager must cope with removals on either side of the target it is
// stepping.
TEST_F(ActionTest, CallFuncStoppingActionsOfOtherTargets) {
    Node* first = addNode(); // stepped before the others (first action started first)
    Node* second = addNode();
    Node* third = addNode();
    first->runAction(MoveBy::create(1.f, Vec2(10, 0)));
    second->runAction(CallFunc::create([&] {
        first->stopAllActions(); // already stepped this frame
        third->stopAllActions(); // not yet stepped this frame
    }));
    third->runAction(MoveBy::create(1.f, Vec2(10, 0)));
    run(3, 0.1f);
    EXPECT_NEAR(first->getPositionX(), 1.f, 1e-4f);
    EXPECT_EQ(third->getPositionX(), 0.f);
    EXPECT_EQ(actions()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, TargetRemovedWithCleanupByAnotherNodeDiesAfterTheFrame) {
    auto destroyed = TrackedNode::makeFlag();
    Node* victim = TrackedNode::create(destroyed);
    scene->addChild(victim);
    Node* killer = addNode();
    // The killer's action is started before the victim's, so in frame 2 the removal comes before
    // the victim's own step. The stopped action must then be skipped.
    killer->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] {
                                           victim->removeFromParent();
                                           // Still alive: its stopped action holds it until the frame's actions end.
                                           EXPECT_FALSE(*destroyed);
                                           EXPECT_EQ(victim->getParent(), nullptr);
                                       })));
    victim->runAction(MoveBy::create(1.f, Vec2(100, 0)));
    run(1, 0.1f);
    EXPECT_NEAR(victim->getPositionX(), 10.f, 1e-3f);
    run(1, 0.1f);
    EXPECT_TRUE(*destroyed);
    EXPECT_EQ(actions()->getNumberOfRunningActions(), 0u);
}

// The removal drops the scene's reference and stops the very sequence that is making the call.
// Something must still hold the node until the callback returns, and let go by the end of the
// frame.
TEST_F(ActionTest, TargetRemovingItselfInItsOwnCallFuncStaysUsableInIt) {
    auto destroyed = TrackedNode::makeFlag();
    bool laterCall = false;
    Node* node = TrackedNode::create(destroyed);
    scene->addChild(node);
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                         node->removeFromParent();
                                         node->setPosition(5, 5); // must still be a live node
                                         EXPECT_FALSE(*destroyed);
                                     }),
                                     CallFunc::create([&] { laterCall = true; })));
    run(1, 0.1f);
    EXPECT_TRUE(*destroyed);
    EXPECT_FALSE(laterCall); // the cleanup stopped the rest of the sequence
}

TEST_F(ActionTest, TargetRemovedWithoutCleanupKeepsItsPausedActionsAndResumesWhenReadded) {
    auto destroyed = TrackedNode::makeFlag();
    Node* node = TrackedNode::create(destroyed);
    scene->addChild(node);
    node->runAction(MoveBy::create(0.5f, Vec2(50, 0)));
    run(2, 0.1f);
    // Without cleanup the actions are paused and not stopped, so the manager's reference stays and
    // becomes the node's only owner.
    node->removeFromParentAndCleanup(false);
    EXPECT_FALSE(*destroyed); // held by its running action alone
    EXPECT_EQ(node->referenceCount(), 1u);
    run(3, 0.1f);
    EXPECT_NEAR(node->getPositionX(), 20.f, 1e-3f); // paused while out of the scene
    scene->addChild(node);
    // The move had used 0.2 s of its 0.5 s, and the three frames outside the scene did not count.
    // The remaining 0.3 s end it exactly at 50.
    run(3, 0.1f);
    EXPECT_EQ(node->getPositionX(), 50.f);
    EXPECT_EQ(node->referenceCount(), 1u); // the action released it when it ended
    EXPECT_FALSE(*destroyed);
    // No action holds the node any more, so the scene's reference is the last one and the node
    // dies at once, without waiting for a frame to end.
    node->removeFromParent();
    EXPECT_TRUE(*destroyed);
}

TEST_F(ActionTest, StoppingTheActionsOfAnOrphanOutsideTheFrameKeepsItAliveToTheFrameEnd) {
    auto destroyed = TrackedNode::makeFlag();
    Node* node = TrackedNode::create(destroyed);
    scene->addChild(node);
    node->runAction(MoveBy::create(1.f, Vec2(50, 0)));
    node->removeFromParentAndCleanup(false);
    node->stopAllActions(); // game code may touch the node right after this
    node->setPosition(1, 1);
    EXPECT_FALSE(*destroyed);
    // No frame is stepped in this test, so draining the pool by hand takes the place of the
    // frame's end.
    AutoreleasePool::drain();
    EXPECT_TRUE(*destroyed);
}

// The default RemoveSelf cleans up as well, which stops the sequence it belongs to; the CallFunc
// behind it is not reached even though it would be due in the same frame.
TEST_F(ActionTest, RemoveSelfRemovesTheTargetOnItsFrame) {
    auto destroyed = TrackedNode::makeFlag();
    bool laterCall = false;
    Node* node = TrackedNode::create(destroyed);
    scene->addChild(node);
    node->runAction(
        Sequence::create(DelayTime::create(0.3f), RemoveSelf::create(), CallFunc::create([&] { laterCall = true; })));
    run(2, 0.1f);
    EXPECT_EQ(scene->getChildrenCount(), 1u);
    EXPECT_FALSE(*destroyed);
    run(1, 0.1f);
    EXPECT_TRUE(*destroyed);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_FALSE(laterCall);
}

// Without cleanup nothing stops the sequence, and a node outside the scene has its actions paused.
// RemoveSelf is the last step here, so the sequence still completes in that frame and releases the
// node; otherwise the paused action would keep it alive.
TEST_F(ActionTest, RemoveSelfWithoutCleanupAtTheEndReleasesTheNode) {
    auto destroyed = TrackedNode::makeFlag();
    Node* node = TrackedNode::create(destroyed);
    scene->addChild(node);
    node->runAction(Sequence::create(MoveBy::create(0.2f, Vec2(1, 0)), RemoveSelf::create(false)));
    run(2, 0.1f);
    EXPECT_TRUE(*destroyed);
    EXPECT_EQ(actions()->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, PauseAndResumeANodesActions) {
    Node* node = addNode();
    Node* other = addNode();
    node->runAction(MoveBy::create(0.5f, Vec2(50, 0)));
    other->runAction(MoveBy::create(0.5f, Vec2(50, 0)));
    run(2, 0.1f);
    node->pause();
    run(2, 0.1f);
    EXPECT_NEAR(node->getPositionX(), 20.f, 1e-3f);
    EXPECT_NEAR(other->getPositionX(), 40.f, 1e-3f);
    // Actions started on a paused node wait too.
    node->runAction(MoveBy::create(0.1f, Vec2(0, 10)));
    run(1, 0.1f);
    EXPECT_EQ(node->getPositionY(), 0.f);
    // Paused time is not made up. The first move continues from 20 and reaches 40 two frames
    // later, while the move started during the pause runs its whole 0.1 s after the resume.
    node->resume();
    run(2, 0.1f);
    EXPECT_NEAR(node->getPositionX(), 40.f, 1e-3f);
    EXPECT_EQ(node->getPositionY(), 10.f);
    run(1, 0.1f);
    EXPECT_EQ(node->getPositionX(), 50.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ActionOnANodeOutsideTheSceneWaitsUntilItEnters) {
    Node* node = Node::create();
    node->runAction(MoveBy::create(0.2f, Vec2(20, 0)));
    // The pool's hold from create ends with the first frame, so from then on the waiting action
    // keeps the node alive until it is added to the scene.
    run(3, 0.1f);
    EXPECT_EQ(node->getPositionX(), 0.f);
    scene->addChild(node);
    run(1, 0.1f);
    EXPECT_NEAR(node->getPositionX(), 10.f, 1e-3f);
}

// Two blinks in 1 s last 0.5 s each, hidden for the first 0.25 s, so 0.1 s falls in a hidden part.
// Stopping there must not leave the node invisible.
TEST_F(ActionTest, BlinkStoppedEarlyRestoresVisibility) {
    Node* node = addNode();
    node->runAction(Blink::create(1.f, 2));
    run(1, 0.1f); // the first half of each blink is hidden
    ASSERT_FALSE(node->isVisible());
    node->stopAllActions();
    EXPECT_TRUE(node->isVisible());
}

// Targets run in the order of their first action; a target whose actions all ended starts
// anew at the back. Many targets stopping at once (outside the frame, then inside it) keep
// that order and release what only their actions held.
TEST_F(ActionTest, TargetsThatStopAndStartAgainRunInTheOrderOfTheirNewStart) {
    constexpr int kNodes = 100;
    std::vector<int> order;
    auto record = [&order](int i) {
        return RepeatForever::create(CallFunc::create([&order, i] { order.push_back(i); }));
    };
    std::vector<Node*> nodes;
    for (int i = 0; i < kNodes; ++i) {
        nodes.push_back(addNode());
        nodes.back()->runAction(record(i));
    }
    auto frameOrder = [&] {
        order.clear();
        run(1, 0.1f);
        return order;
    };
    auto range = [](int first, int last, int by) {
        std::vector<int> out;
        for (int i = first; by > 0 ? i <= last : i >= last; i += by)
            out.push_back(i);
        return out;
    };
    EXPECT_EQ(frameOrder(), range(0, kNodes - 1, 1));

    // All stop outside the frame, an orphan among them; they start again back to front.
    auto destroyed = TrackedNode::makeFlag();
    Node* orphan = TrackedNode::create(destroyed);
    scene->addChild(orphan);
    orphan->runAction(record(-1));
    orphan->removeFromParentAndCleanup(false);
    for (Node* n : nodes)
        n->stopAllActions();
    orphan->stopAllActions();
    for (int i = kNodes - 1; i >= 0; --i)
        nodes[std::size_t(i)]->runAction(record(i));
    EXPECT_EQ(actions()->getNumberOfRunningActions(), std::size_t(kNodes));
    EXPECT_EQ(frameOrder(), range(kNodes - 1, 0, -1));
    EXPECT_TRUE(*destroyed);

    // The even ones stop inside a frame (node 0 steps last), and start again after it: they
    // follow the odd ones.
    nodes[0]->runAction(CallFunc::create([&] {
        for (int i = 0; i < kNodes; i += 2)
            nodes[std::size_t(i)]->stopAllActions();
    }));
    run(1, 0.1f);
    EXPECT_EQ(actions()->getNumberOfRunningActions(), std::size_t(kNodes / 2));
    for (int i = 0; i < kNodes; i += 2)
        nodes[std::size_t(i)]->runAction(record(i));
    std::vector<int> expected = range(kNodes - 1, 1, -2);
    for (int i : range(0, kNodes - 2, 2))
        expected.push_back(i);
    EXPECT_EQ(frameOrder(), expected);
}

TEST_F(ActionTest, RemoveAllActionsStopsEveryTarget) {
    Node* a = addNode();
    Node* b = addNode();
    a->runAction(MoveBy::create(1.f, Vec2(10, 0)));
    b->runAction(RepeatForever::create(RotateBy::create(1.f, 10.f)));
    run(1, 0.1f);
    actions()->removeAllActions();
    EXPECT_EQ(actions()->getNumberOfRunningActions(), 0u);
    // One more frame shows that nothing is stepped after the removal: both values stay at the 10 *
    // 0.1 = 1 of the first frame.
    run(1, 0.1f);
    EXPECT_NEAR(a->getPositionX(), 1.f, 1e-4f);
    EXPECT_NEAR(b->getRotation(), 1.f, 1e-4f);
}

} // namespace
} // namespace qx::test
