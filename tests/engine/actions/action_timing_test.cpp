// Time semantics of actions under a fixed step: frames on which parts end and instant parts
// fire, overshoot carried between parts and repetitions, snapping to end values.
#include "ActionTestFixture.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/EaseIn.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include <functional>

namespace qx::test {
namespace {

struct CallFrameCase {
    const char* name;
    float moveSeconds;
    float dt;
    int expectedFrame; // the frame on which elapsed time first reaches moveSeconds
};

// GoogleTest finds this overload by argument-dependent lookup and uses it wherever it prints the
// parameter. A plain struct with no printer would show up in failure messages as raw bytes.
void PrintTo(const CallFrameCase& c, std::ostream* os) { *os << c.name; }

class CallFuncFrameTest : public ActionTest, public ::testing::WithParamInterface<CallFrameCase> {};

// Brackets the firing frame from both sides: everything up to the frame before must leave the
// callback uncalled, and one more step must both call it and end the sequence. A call that comes a
// frame early or a frame late therefore fails on a different line.
TEST_P(CallFuncFrameTest, CallFuncAfterAMoveFiresOnTheFrameTheMoveEnds) {
    const CallFrameCase& c = GetParam();
    Node* node = addNode();
    // Frames count from 1 here, so -1 can only mean that the callback has not run.
    int firedAt = -1;
    Vec2 positionWhenFired;
    node->runAction(Sequence::create(MoveTo::create(c.moveSeconds, Vec2(100, 50)), CallFunc::create([&] {
                                         firedAt = frame;
                                         positionWhenFired = node->getPosition();
                                     })));
    // With an expected frame of 1 this runs no frames at all. The two checks below then show that
    // runAction alone neither calls the function nor finishes the sequence, even when the move
    // lasts zero seconds.
    run(c.expectedFrame - 1, c.dt);
    EXPECT_EQ(firedAt, -1) << "fired early";
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    run(1, c.dt);
    EXPECT_EQ(firedAt, c.expectedFrame);
    // The move landed exactly on its end value before the call.
    EXPECT_EQ(positionWhenFired, Vec2(100, 50));
    // The call is the last part and takes no time, so the sequence has to be gone in the frame
    // that made the call, not one frame later.
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// The frame is the first whole number of steps that covers the move: steps of 0.3 s give 0.3, then
// 0.6, which passes 0.5 on frame 2. The lambda at the end builds the test names, so each name must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, CallFuncFrameTest,
                         ::testing::Values(CallFrameCase{"tenths", 0.5f, 0.1f, 5},
                                           CallFrameCase{"sixtieths", 0.5f, 1.f / 60.f, 30},
                                           // 10 x 0.7f adds up to a hair below 7.
                                           CallFrameCase{"float_sum_short_of_end", 7.f, 0.7f, 10},
                                           CallFrameCase{"step_passes_the_end", 0.5f, 0.3f, 2},
                                           CallFrameCase{"one_step_longer_than_all", 0.5f, 1.f, 1},
                                           CallFrameCase{"zero_duration_move", 0.f, 0.1f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Total time is what counts, not whole frames per part. At 0.9 s the MoveBy has had 0.4 s of its
// 0.5 s, so y is 80, and the fourth step reaches 1.2 s and is held at 100. If the second part
// began with a fresh frame instead, y would still be 0 after step two and 60 after step three.
TEST_F(ActionTest, OvershootOfAFinishedPartGoesToTheNextPart) {
    Node* node = addNode();
    node->runAction(Sequence::create(MoveTo::create(0.5f, Vec2(100, 0)), MoveBy::create(0.5f, Vec2(0, 100))));
    // 0.3 s steps: the MoveTo ends 0.1 s into the second step; the MoveBy gets that 0.1 s.
    const Vec2 expected[] = {{60, 0}, {100, 20}, {100, 80}, {100, 100}};
    for (const Vec2& e : expected) {
        run(1, 0.3f);
        EXPECT_NEAR(node->getPositionX(), e.x, 1e-3f) << "frame " << frame;
        EXPECT_NEAR(node->getPositionY(), e.y, 1e-3f) << "frame " << frame;
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Nine steps make 0.9 s, which puts the second part at 0.4 of 0.5 s and y at 80. The tenth must
// finish it although 0.1f has no exact binary value, so rounding in the summed time may not cost
// an extra frame.
TEST_F(ActionTest, TwoHalfSecondPartsEndAtExactlyOneSecond) {
    Node* node = addNode();
    node->runAction(Sequence::create(MoveTo::create(0.5f, Vec2(100, 0)), MoveBy::create(0.5f, Vec2(0, 100))));
    run(9, 0.1f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    EXPECT_NEAR(node->getPositionY(), 80.f, 1e-3f);
    run(1, 0.1f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getPosition(), Vec2(100, 100));
}

// The zero step starts the move without advancing it, and the next four must then count in full:
// 0.4 of 0.5 s gives 40. If starting the action swallowed the first real step, x would be 30 here
// and the move would end a frame late.
TEST_F(ActionTest, AFirstStepOfZeroShowsTheStartAndLosesNoTime) {
    Node* node = addNode();
    node->runAction(MoveBy::create(0.5f, Vec2(50, 0)));
    run(1, 0.f);
    EXPECT_EQ(node->getPositionX(), 0.f);
    run(4, 0.1f);
    EXPECT_NEAR(node->getPositionX(), 40.f, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    run(1, 0.1f);
    EXPECT_EQ(node->getPositionX(), 50.f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, InstantPartsBetweenDelaysFireOnTheirFrames) {
    Node* node = addNode();
    std::vector<int> fired;
    // Builds a new CallFunc at each use, so the sequence gets four separate actions that all write
    // to the same list.
    auto mark = [&] { return CallFunc::create([&] { fired.push_back(frame); }); };
    node->runAction(
        Sequence::create({mark(), DelayTime::create(0.25f), mark(), mark(), DelayTime::create(0.25f), mark()}));
    // The first mark is due at time zero and fires on the first step. The delays end at 0.25 s and
    // 0.5 s, which are frames 5 and 10, and the two adjacent marks share frame 5 because neither
    // takes time. The two frames beyond the end show that nothing fires again.
    run(12, 0.05f);
    EXPECT_EQ(fired, (std::vector<int>{1, 5, 5, 10}));
}

// At 0.4 s the first repetition is complete and the second has had 0.1 s, so x is 10 + 10/3 =
// 40/3. The last step reaches 1.0 s, past the 0.9 s total, and x stays at 30.
TEST_F(ActionTest, RepeatCarriesOvershootBetweenRepetitions) {
    Node* node = addNode();
    std::vector<int> ends;
    node->runAction(Repeat::create(
        Sequence::create(MoveBy::create(0.3f, Vec2(10, 0)), CallFunc::create([&] { ends.push_back(frame); })), 3));
    // 0.2 s steps over three 0.3 s repetitions: ends at 0.3, 0.6, 0.9 s.
    const float expectedX[] = {20.f / 3, 40.f / 3, 20.f, 80.f / 3, 30.f};
    for (float x : expectedX) {
        run(1, 0.2f);
        EXPECT_NEAR(node->getPositionX(), x, 1e-3f) << "frame " << frame;
    }
    // Dropping the leftover time would make every repetition take two whole steps and give 2, 4, 6
    // instead.
    EXPECT_EQ(ends, (std::vector<int>{2, 3, 5}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getPositionX(), 30.f);
}

// Due times are multiples of 0.25 s, each falling on the first frame that reaches it: 0.25 s on
// frame 3, 0.75 s on frame 8. Restarting on a frame boundary would give 3, 6, 9 and lose a little
// time on each round.
TEST_F(ActionTest, RepeatForeverCarriesOvershootAndCatchesUpOnLongFrames) {
    Node* node = addNode();
    std::vector<int> fired;
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { fired.push_back(frame); }))));
    run(10, 0.1f); // due at 0.25, 0.5, 0.75, 1.0
    EXPECT_EQ(fired, (std::vector<int>{3, 5, 8, 10}));
    fired.clear();
    // The clock stands at 1.0 s, so this step covers the calls due at 1.25, 1.5, 1.75 and 2.0 s.
    // They must all come through, and the action must still be running afterwards.
    run(1, 1.f); // a hitch: four repetitions in one frame
    EXPECT_EQ(fired, (std::vector<int>{11, 11, 11, 11}));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAllActions();
    run(3, 0.1f);
    // The list was cleared before the long frame, so a size of four means that no call came after
    // the stop.
    EXPECT_EQ(fired.size(), 4u);
}

// An instant uses up no time, so repeating it for as long as time is left would never end the
// frame. The rule tested is one call per step, whatever the step length.
TEST_F(ActionTest, RepeatForeverOfAnInstantRunsOncePerFrame) {
    Node* node = addNode();
    int calls = 0;
    node->runAction(RepeatForever::create(CallFunc::create([&] { ++calls; })));
    run(3, 0.1f);
    EXPECT_EQ(calls, 3);
}

// The angle adds up across repetitions and is not wrapped at 360. Each repetition takes three
// steps, so rounding errors carried over the ten boundaries would show up in the total.
TEST_F(ActionTest, RepeatForeverRotationDoesNotDrift) {
    Node* node = addNode();
    node->runAction(RepeatForever::create(RotateBy::create(0.3f, 90.f)));
    run(30, 0.1f); // 3 s = 10 quarter turns
    EXPECT_NEAR(node->getRotation(), 900.f, 1e-2f);
}

// A spawn lasts as long as its longest part, here 1 s, so the call after it waits for frame 10.
// The scale goes from 1 to 2 in two steps, with 1.5 between them, and has to hold 2 for the
// remaining eight while the move goes on.
TEST_F(ActionTest, SpawnPartsOfUnequalDurationsEachEndOnTime) {
    Node* node = addNode();
    std::vector<std::string> log;
    node->runAction(
        Sequence::create(Spawn::create(MoveBy::create(1.f, Vec2(100, 0)), ScaleTo::create(0.2f, 2.f),
                                       CallFunc::create([&] { log.push_back("instant@" + std::to_string(frame)); })),
                         CallFunc::create([&] { log.push_back("after@" + std::to_string(frame)); })));
    run(1, 0.1f);
    EXPECT_NEAR(node->getScale(), 1.5f, 1e-5f);
    run(1, 0.1f);
    EXPECT_EQ(node->getScale(), 2.f);
    EXPECT_NEAR(node->getPositionX(), 20.f, 1e-3f);
    run(8, 0.1f);
    EXPECT_EQ(node->getScale(), 2.f);
    EXPECT_EQ(node->getPositionX(), 100.f);
    EXPECT_EQ(log, (std::vector<std::string>{"instant@1", "after@10"}));
}

// The callback adds actions while the running ones are being stepped, both to its own node and to
// another. Neither may move in that same frame, or the result would depend on the order in which
// the nodes are stepped.
TEST_F(ActionTest, ActionStartedByACallFuncFirstStepsInTheNextFrame) {
    Node* node = addNode();
    Node* other = addNode();
    node->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] {
                                         other->runAction(MoveBy::create(0.5f, Vec2(10, 0)));
                                         node->runAction(MoveBy::create(0.5f, Vec2(0, 10)));
                                     })));
    run(5, 0.1f);
    // Started at 0.5 s: nothing of them has run yet.
    EXPECT_EQ(other->getPositionX(), 0.f);
    EXPECT_EQ(node->getPositionY(), 0.f);
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
    // Frame 6 is their first step: 0.1 of 0.5 s along a move of 10 gives 2. Four more steps
    // complete both.
    run(1, 0.1f);
    EXPECT_NEAR(other->getPositionX(), 2.f, 1e-4f);
    EXPECT_NEAR(node->getPositionY(), 2.f, 1e-4f);
    run(4, 0.1f);
    EXPECT_EQ(other->getPositionX(), 10.f);
    EXPECT_EQ(node->getPositionY(), 10.f);
    EXPECT_EQ(actions()->getNumberOfRunningActions(), 0u);
}

struct DoneFrameCase {
    const char* name;
    // A factory instead of a ready action, so the action is created inside the running test. It
    // also lets each case return its own action class through the common base pointer.
    std::function<FiniteTimeAction*()> make;
    float dt;
    int doneFrame;
    Vec2 endPosition;
};

void PrintTo(const DoneFrameCase& c, std::ostream* os) { *os << c.name; }

class DoneFrameTest : public ActionTest, public ::testing::WithParamInterface<DoneFrameCase> {};

// Uses the same two-sided check as the call frame test, but for the end of the whole action. When
// doneFrame is 1 the first run does nothing, and the action must still count as running.
TEST_P(DoneFrameTest, FinishesOnItsFrameAtItsEndValue) {
    const DoneFrameCase& c = GetParam();
    Node* node = addNode();
    node->runAction(c.make());
    run(c.doneFrame - 1, c.dt);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "ended early";
    run(1, c.dt);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "ended late";
    EXPECT_NEAR(node->getPositionX(), c.endPosition.x, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), c.endPosition.y, 1e-3f);
}

// Each doneFrame is the total duration divided by dt, rounded up, and at least 1. The repeat lasts
// 0.9 s, for example: four steps of 0.2 s reach only 0.8, so it ends on the fifth.
INSTANTIATE_TEST_SUITE_P(
    Cases, DoneFrameTest,
    ::testing::Values(
        DoneFrameCase{"sequence",
                      [] {
                          return Sequence::create(MoveTo::create(0.5f, {100, 0}), MoveBy::create(0.5f, {0, 100}));
                      },
                      0.1f,
                      10,
                      {100, 100}},
        DoneFrameCase{"repeat",
                      [] {
                          return Repeat::create(MoveBy::create(0.3f, {10, 0}), 3);
                      },
                      0.2f,
                      5,
                      {30, 0}},
        DoneFrameCase{"spawn_longest_part",
                      [] {
                          return Spawn::create(MoveBy::create(1.f, {100, 0}), DelayTime::create(0.2f));
                      },
                      0.1f,
                      10,
                      {100, 0}},
        DoneFrameCase{"nested",
                      [] {
                          // Four rounds of 0.1 + 0.15 s make 1.0 s, or 20 steps of 0.05 s. The
                          // closing move has no duration, so it must add its 5 to y within that
                          // same twentieth frame.
                          return Sequence::create(
                              Repeat::create(Sequence::create(MoveBy::create(0.1f, {1, 0}), DelayTime::create(0.15f)),
                                             4),
                              MoveBy::create(0.f, {0, 5}));
                      },
                      0.05f,
                      20,
                      {4, 5}},
        DoneFrameCase{"eased",
                      [] {
                          // Easing changes how far the move has got at a given time, not how long
                          // it takes, so the 1 s move still ends on the fourth step.
                          return EaseIn::create(MoveBy::create(1.f, {100, 0}), 3.f);
                      },
                      0.25f,
                      4,
                      {100, 0}},
        DoneFrameCase{"instants_only",
                      [] {
                          // With a total duration of zero the sequence still needs one step to
                          // run, and that step must apply both moves. A CallFunc without a
                          // function is accepted as a part and does not stop the ones after it.
                          return Sequence::create(MoveBy::create(0.f, {1, 0}), CallFunc::create(nullptr),
                                                  MoveBy::create(0.f, {1, 0}));
                      },
                      0.1f,
                      1,
                      {2, 0}},
        DoneFrameCase{"zero_delay", [] { return DelayTime::create(0.f); }, 0.1f, 1, {0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace qx::test
