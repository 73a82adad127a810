// What each action does to its target: values along the way and exact end values, reverse and
// clone, easing curves, and invalid arguments.
#include "ActionTestFixture.h"
#include "engine/actions/Blink.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/EaseIn.h"
#include "engine/actions/EaseOut.h"
#include "engine/actions/EaseSineIn.h"
#include "engine/actions/EaseSineOut.h"
#include "engine/actions/FadeIn.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/JumpBy.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/ProgressFromTo.h"
#include "engine/actions/ProgressTo.h"
#include "engine/actions/Repeat.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/RotateTo.h"
#include "engine/actions/ScaleBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/actions/TintTo.h"
#include "engine/scene/RadialProgress.h"
#include "engine/scene/Sprite.h"
#include <cmath>
#include <functional>
#include <limits>

namespace qx::test {
namespace {

// Halves round up at the midpoint. Cutting off the fraction would give 127 and 25 for the first
// and last channels.
TEST_F(ActionTest, TintToRoundsAlongTheWayAndEndsOnTheColour) {
    Node* node = addNode();
    node->setColor(Color3B(0, 0, 0));
    node->runAction(TintTo::create(1.f, 255, 100, 51));
    run(5, 0.1f);
    EXPECT_EQ(node->getColor(), Color3B(128, 50, 26)); // 127.5, 50, 25.5 rounded
    run(5, 0.1f);
    EXPECT_EQ(node->getColor(), Color3B(255, 100, 51));
}

// The fades run one after another on the same node, so each begins from the opacity the previous
// one left. The first midpoint of 127.5 relies on a new node being fully opaque.
TEST_F(ActionTest, FadesEndOnTheirOpacity) {
    Node* node = addNode();
    node->runAction(FadeTo::create(1.f, 0));
    run(5, 0.1f);
    EXPECT_EQ(node->getOpacity(), 128); // 127.5 rounded
    run(5, 0.1f);
    EXPECT_EQ(node->getOpacity(), 0);

    node->runAction(Sequence::create(FadeIn::create(0.3f), FadeTo::create(0.2f, 77)));
    run(3, 0.1f);
    // The FadeIn ends exactly on this frame with no time left over, so the FadeTo behind it cannot
    // have lowered the opacity yet.
    EXPECT_EQ(node->getOpacity(), 255);
    run(2, 0.1f);
    EXPECT_EQ(node->getOpacity(), 77);
    node->runAction(FadeOut::create(0.1f));
    run(1, 0.1f);
    EXPECT_EQ(node->getOpacity(), 0);
}

// The node starts opaque, so the reversed FadeIn has to take it to 0 and the reversed FadeOut has
// to bring it back to 255. Every fade lasts a single step, so only end values are checked.
TEST_F(ActionTest, FadeInAndOutReverseEachOther) {
    Node* node = addNode();
    FadeTo* out = FadeIn::create(0.1f)->reverse();
    ASSERT_NE(out, nullptr);
    node->runAction(out);
    run(1, 0.1f);
    EXPECT_EQ(node->getOpacity(), 0);
    node->runAction(FadeOut::create(0.1f)->reverse());
    run(1, 0.1f);
    EXPECT_EQ(node->getOpacity(), 255);
}

// A time on a boundary belongs to the half that begins there: 0.25 s already shows the node and
// 0.5 s hides it again. Steps of 0.125 s are exact in binary, so these boundaries are hit
// precisely and not by rounding luck.
TEST_F(ActionTest, BlinkTogglesThenRestoresTheStartVisibility) {
    Node* node = addNode();
    node->runAction(Blink::create(1.f, 2));
    // Each 0.5 s blink: hidden for its first half, shown for its second.
    const bool expected[] = {false, true, true, false, false, true, true};
    for (bool visible : expected) {
        run(1, 0.125f);
        EXPECT_EQ(node->isVisible(), visible) << "frame " << frame;
    }
    // By the pattern alone, 1.0 s would be the start of another hidden half. The node is visible
    // because the end restores the state it had at the start.
    run(1, 0.125f);
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);

    // A node that was hidden at start ends hidden.
    node->setVisible(false);
    // Each blink closes with a shown half, so without the restoring step this node would be left
    // visible.
    node->runAction(Blink::create(0.5f, 3));
    run(5, 0.1f);
    EXPECT_FALSE(node->isVisible());
}

// The turn is the difference brought into half a turn either way. From -170 to 170 the plain
// difference is 340, so the short way is -20 and the midpoint -180, which equals 180 up to a whole
// turn. From 720 to 45 the turn is +45, since 720 is the same direction as 0.
TEST_F(ActionTest, RotateToTakesTheShortWayAndEndsOnTheAngle) {
    struct Case {
        float from, to, halfway;
    };
    const Case cases[] = {{350, 10, 360}, {10, 350, 0}, {-170, 170, 180}, {0, 90, 45}, {720, 45, 22.5f}};
    for (const Case& c : cases) {
        Node* node = addNode();
        node->setRotation(c.from);
        node->runAction(RotateTo::create(1.f, c.to));
        run(5, 0.1f);
        // Halfway along the short way, up to whole turns.
        float off = std::remainder(node->getRotation() - c.halfway, 360.f);
        EXPECT_NEAR(off, 0.f, 1e-3f) << c.from << " -> " << c.to << " halfway at " << node->getRotation();
        run(5, 0.1f);
        // The angle reads as the requested number, not as an equivalent one: going from 350 to 10
        // adds 20 and would otherwise finish at 370.
        EXPECT_EQ(node->getRotation(), c.to) << c.from << " -> " << c.to;
    }
}

// Two sequences run side by side on one node, one changing the rotation and the other the scale,
// and must not disturb each other. Relative values build on the start: 30 + 720 = 750 with both
// turns kept, and scales of 2 × 2 = 4 and 1 × 3 = 3.
TEST_F(ActionTest, RotateByAndScaleByAreRelativeAndReversible) {
    Node* node = addNode();
    node->setRotation(30);
    node->setScale(2.f, 1.f);
    RotateBy* spin = RotateBy::create(0.2f, 720.f);
    ScaleBy* grow = ScaleBy::create(0.2f, 2.f, 3.f);
    node->runAction(Sequence::create(spin, spin->reverse()));
    node->runAction(Sequence::create(grow, grow->reverse()));
    run(2, 0.1f);
    EXPECT_NEAR(node->getRotation(), 750.f, 1e-3f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 4.f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 3.f);
    run(2, 0.1f);
    EXPECT_NEAR(node->getRotation(), 30.f, 1e-3f);
    EXPECT_FLOAT_EQ(node->getScaleX(), 2.f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 1.f);
    // Undoing a scale means dividing by its factor, so a factor of zero has no reverse.
    EXPECT_EQ(ScaleBy::create(1.f, 0.f)->reverse(), nullptr);
}

// The comparisons are exact. Adding the full difference to the start in floats need not give back
// 0.1f, so the end value itself has to be set.
TEST_F(ActionTest, ScaleToEndsOnItsScale) {
    Node* node = addNode();
    node->runAction(ScaleTo::create(0.3f, 0.1f, 3.f));
    run(3, 0.1f);
    EXPECT_EQ(node->getScaleX(), 0.1f);
    EXPECT_EQ(node->getScaleY(), 3.f);
}

// The start and the target have no exact binary form and differ greatly in size, so start plus
// difference could miss the target by a rounding error. Landing exactly keeps such errors from
// building up over many moves.
TEST_F(ActionTest, MoveToLandsExactlyOnAwkwardCoordinates) {
    Node* node = addNode(Vec2(123.4f, -7.f));
    node->runAction(MoveTo::create(0.3f, Vec2(0.1f, 1.f / 3.f)));
    run(3, 0.1f);
    EXPECT_EQ(node->getPosition(), Vec2(0.1f, 1.f / 3.f));
}

// Two hops in 1 s take 0.5 s each, so a quarter of the way through is the top of the first and the
// halfway point is the landing.
TEST_F(ActionTest, JumpByHopsAndAddsUpWithOtherMoves) {
    Node* node = addNode();
    node->runAction(JumpBy::create(1.f, Vec2(100, 0), 50.f, 2));
    run(1, 0.25f); // top of the first hop
    EXPECT_NEAR(node->getPositionX(), 25.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 50.f, 1e-3f);
    run(1, 0.25f); // between hops: on the ground
    EXPECT_NEAR(node->getPositionY(), 0.f, 1e-3f);
    // Joins in for the second hop and ends together with it. The hop returns to the ground,
    // leaving just the 30 from this move. If the jump set y from its own start alone, that 30
    // would be lost.
    node->runAction(MoveBy::create(0.5f, Vec2(0, 30)));
    run(2, 0.25f);
    EXPECT_NEAR(node->getPositionX(), 100.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 30.f, 1e-3f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ReversedSequenceReturnsToTheStart) {
    Node* node = addNode(Vec2(5, 5));
    Sequence* there = Sequence::create(MoveBy::create(0.2f, Vec2(10, 0)), JumpBy::create(0.3f, Vec2(0, 20), 10, 1),
                                       RotateBy::create(0.1f, 45.f));
    // The reverse is built before either sequence has run, so it can depend only on the parts'
    // arguments and not on a recorded start position.
    Sequence* back = there->reverse();
    ASSERT_NE(back, nullptr);
    EXPECT_FLOAT_EQ(back->getDuration(), there->getDuration());
    node->runAction(Sequence::create(there, back));
    // The forward half takes 0.6 s, or six steps: x goes from 5 to 15, y from 5 to 25 because the
    // hop lands 20 higher, and the rotation to 45. Six more steps must undo all three.
    run(6, 0.1f);
    EXPECT_NEAR(node->getPositionX(), 15.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 25.f, 1e-3f);
    EXPECT_NEAR(node->getRotation(), 45.f, 1e-3f);
    run(6, 0.1f);
    EXPECT_NEAR(node->getPositionX(), 5.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 5.f, 1e-3f);
    EXPECT_NEAR(node->getRotation(), 0.f, 1e-3f);
    // Absolute parts have no reverse, and neither has a sequence holding one.
    EXPECT_EQ(Sequence::create(MoveBy::create(1.f, Vec2(1, 1)), MoveTo::create(1.f, Vec2(0, 0)))->reverse(), nullptr);
}

// The clone is taken when the original has already finished one of its three repetitions. It has
// to start from the beginning: if it copied that progress, b would stop at 2.
TEST_F(ActionTest, CloneRunsIndependentlyOfTheOriginal) {
    Node* a = addNode();
    Node* b = addNode();
    int calls = 0;
    // The RefPtr keeps the original alive after a has finished with it, which the clone on the
    // last line of the test needs.
    RefPtr<Repeat> original =
        Repeat::create(Sequence::create(MoveBy::create(0.1f, Vec2(1, 0)), CallFunc::create([&] { ++calls; })), 3);
    a->runAction(original.get());
    run(1, 0.1f);
    b->runAction(original->clone());
    // Five steps are more than either needs, as a has two repetitions left and b has three.
    run(5, 0.1f);
    EXPECT_EQ(a->getPositionX(), 3.f);
    EXPECT_EQ(b->getPositionX(), 3.f);
    // Three calls come from each action. The clone's callback still refers to the same counter.
    EXPECT_EQ(calls, 6);
    EXPECT_FLOAT_EQ(original->clone()->getDuration(), 0.3f);
}

// Halfway values follow from the curves at t = 0.5: 0.5 squared is 0.25 for EaseIn at rate 2, and
// the square root of 0.5, about 0.707, for EaseOut. The sine curves give 1 - cos 45° (about 0.293)
// and sin 45° (about 0.707).
TEST_F(ActionTest, EasingCurvesReshapeProgressAndEndExactly) {
    struct Case {
        const char* name;
        std::function<ActionInterval*(ActionInterval*)> wrap;
        float halfway; // x after half the time, of a move by 100
    };
    const Case cases[] = {
        {"EaseIn", [](ActionInterval* a) { return EaseIn::create(a, 2.f); }, 25.f},
        {"EaseOut", [](ActionInterval* a) { return EaseOut::create(a, 2.f); }, 100.f * std::sqrt(0.5f)},
        {"EaseSineIn", [](ActionInterval* a) { return EaseSineIn::create(a); }, 100.f * (1.f - std::sqrt(0.5f))},
        {"EaseSineOut", [](ActionInterval* a) { return EaseSineOut::create(a); }, 100.f * std::sqrt(0.5f)},
    };
    for (const Case& c : cases) {
        Node* node = addNode();
        ActionInterval* eased = c.wrap(MoveBy::create(1.f, Vec2(100, 0)));
        ASSERT_NE(eased, nullptr) << c.name;
        EXPECT_FLOAT_EQ(eased->getDuration(), 1.f);
        node->runAction(eased);
        run(5, 0.1f);
        EXPECT_NEAR(node->getPositionX(), c.halfway, 1e-2f) << c.name;
        run(5, 0.1f);
        EXPECT_EQ(node->getPositionX(), 100.f) << c.name;
        // The reverse undoes it.
        ActionInterval* back = c.wrap(MoveBy::create(1.f, Vec2(100, 0)))->reverse();
        // The reverse comes from a newly wrapped move because eased has already finished and the
        // test holds no reference to it.
        ASSERT_NE(back, nullptr) << c.name;
        node->runAction(back);
        run(10, 0.1f);
        EXPECT_NEAR(node->getPositionX(), 0.f, 1e-3f) << c.name;
    }
}

// ProgressTo starts from whatever the bar shows, so going from 20 to 100 passes 60 at half time.
// ProgressFromTo ignores the current value and goes from 80 to 30, passing 55.
TEST_F(ActionTest, ProgressActionsDriveARadialProgress) {
    RadialProgress* bar = RadialProgress::create(Sprite::create());
    ASSERT_NE(bar, nullptr);
    scene->addChild(bar);
    bar->setPercentage(20);
    // A value the bar never takes, so a callback that did not run cannot be mistaken for one that
    // did.
    float atEndOfFirst = -1;
    bar->runAction(Sequence::create(ProgressTo::create(0.4f, 100.f),
                                    CallFunc::create([&] { atEndOfFirst = bar->getPercentage(); }),
                                    ProgressFromTo::create(0.2f, 80.f, 30.f)));
    run(2, 0.1f);
    EXPECT_NEAR(bar->getPercentage(), 60.f, 1e-3f);
    run(2, 0.1f);
    // Both values belong to one frame. The callback sees the finished 100 before the following
    // part puts the bar at 80, so the order within the frame matters.
    EXPECT_EQ(atEndOfFirst, 100.f);
    EXPECT_EQ(bar->getPercentage(), 80.f); // the next part started on the boundary, at its start
    run(1, 0.1f);
    EXPECT_NEAR(bar->getPercentage(), 55.f, 1e-3f);
    run(1, 0.1f);
    EXPECT_EQ(bar->getPercentage(), 30.f);
    // Both ends are given, so the reverse is known without a target: it runs from 30 up to 80.
    ProgressFromTo* back = ProgressFromTo::create(0.1f, 80.f, 30.f)->reverse();
    bar->runAction(back);
    run(1, 0.1f);
    EXPECT_EQ(bar->getPercentage(), 80.f);
}

// The error is logged when the action is started, before any step. The total is still just two
// after the second start, so the steps in between added none. The failed action keeps its
// duration, and the sequence behind it stays on schedule.
TEST_F(ActionTest, ProgressActionOnAPlainNodeLogsAndJustWaits) {
    LogCapture log;
    Node* node = addNode();
    bool after = false;
    node->runAction(Sequence::create(ProgressTo::create(0.2f, 50.f), CallFunc::create([&] { after = true; })));
    EXPECT_EQ(log.errors.size(), 1u);
    run(2, 0.1f);
    EXPECT_TRUE(after);
    node->runAction(ProgressFromTo::create(0.1f, 0.f, 50.f));
    EXPECT_EQ(log.errors.size(), 2u);
    run(1, 0.1f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, InvalidArgumentsGiveNullAndOneError) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        // Creation is put off until the loop calls it, so the errors land in the LogCapture of
        // that case.
        std::function<Action*()> make;
    };
    const Case cases[] = {
        {"MoveBy negative duration", [] { return MoveBy::create(-0.1f, Vec2(1, 1)); }},
        {"MoveTo NaN duration", [&] { return MoveTo::create(nan, Vec2(1, 1)); }},
        {"DelayTime infinite", [&] { return DelayTime::create(inf); }},
        {"TintTo negative", [] { return TintTo::create(-1.f, Color3B()); }},
        {"Blink zero times", [] { return Blink::create(1.f, 0); }},
        {"JumpBy zero jumps", [] { return JumpBy::create(1.f, Vec2(1, 1), 5.f, 0); }},
        {"Sequence of nothing", [] { return Sequence::create(std::vector<FiniteTimeAction*>{}); }},
        {"Sequence with a failed part",
         [] { return Sequence::create(DelayTime::create(1.f), MoveBy::create(-1.f, Vec2())); }},
        {"Spawn of nothing", [] { return Spawn::create(std::vector<FiniteTimeAction*>{}); }},
        {"Spawn with null",
         [] {
             return Spawn::create({DelayTime::create(1.f), nullptr});
         }},
        {"Repeat of null", [] { return Repeat::create(nullptr, 2); }},
        {"Repeat zero times", [] { return Repeat::create(DelayTime::create(1.f), 0); }},
        {"Repeat overflowing", [] { return Repeat::create(DelayTime::create(3e38f), 1000); }},
        {"RepeatForever of null", [] { return RepeatForever::create(nullptr); }},
        {"EaseIn of null", [] { return EaseIn::create(nullptr, 2.f); }},
        {"EaseOut zero rate", [] { return EaseOut::create(DelayTime::create(1.f), 0.f); }},
        {"EaseSineOut of null", [] { return EaseSineOut::create(nullptr); }},
        {"ProgressTo negative", [] { return ProgressTo::create(-2.f, 10.f); }},
    };
    for (const Case& c : cases) {
        // A new capture for each case keeps the counts apart, so errors from one case cannot
        // satisfy the check of the next.
        LogCapture log;
        EXPECT_EQ(c.make(), nullptr) << c.name;
        // A composite of a failed part logs twice: the part, then the composite.
        EXPECT_GE(log.errors.size(), 1u) << c.name;
        EXPECT_LE(log.errors.size(), 2u) << c.name;
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // the prefix.
        for (const std::string& e : log.errors)
            EXPECT_EQ(e.rfind("actions: ", 0), 0u) << e;
    }
}

} // namespace
} // namespace qx::test
