// Scheduler: per-frame updates and keyed timers under a fixed step. Driven directly (no
// engine) so that each case controls every frame.
#include "engine/core/Scheduler.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qx {
namespace {

// Distinct targets: the scheduler only compares the pointers.
int g_targetA, g_targetB;
void* const A = &g_targetA;
void* const B = &g_targetB;

// GoogleTest builds a new fixture for each test, so every case begins with an empty scheduler and
// frame 0.
class SchedulerTest : public ::testing::Test {
protected:
    // Runs n frames of dt; frame numbers count from 1 across calls.
    void run(int n, float dt) {
        for (int i = 0; i < n; ++i) {
            // Counted before the update, so a callback that reads frame sees the number of the
            // frame it runs in.
            ++frame;
            scheduler.update(dt);
        }
    }
    Scheduler scheduler;
    int frame = 0;
};

// One row of the timing table: the arguments for schedule(), the fixed step, and the frames in
// which the callback must run. repeat counts the firings after the first, so 2 means three
// firings. A nonzero delay takes the place of the first interval: delay 0.5 with interval 0.2 is
// due at 0.5 and then 0.7.
struct TimerCase {
    const char* name;
    float interval;
    unsigned repeat;
    float delay;
    float dt;
    int frames;
    std::vector<int> fireFrames; // one entry per firing
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const TimerCase& c, std::ostream* os) { *os << c.name; }

// Takes the parameter through WithParamInterface because SchedulerTest already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class TimerTimingTest : public SchedulerTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerTimingTest, FiresOnTheFramesItIsDue) {
    const TimerCase& c = GetParam();
    std::vector<int> fired;
    // Time left over from one firing counts towards the next. With interval 0.25 and dt 0.1 the
    // due times 0.25, 0.5 and 0.75 fall in frames 3, 5 and 8; starting from zero at each firing
    // would give 3, 6 and 9.
    scheduler.schedule([&](float) { fired.push_back(frame); }, A, c.interval, c.repeat, c.delay, false, "t");
    run(c.frames, c.dt);
    // Comparing the whole list also catches surplus firings, since the one-shot rows run for
    // several frames past their last entry.
    EXPECT_EQ(fired, c.fireFrames);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimerTimingTest,
    ::testing::Values(TimerCase{"interval_every_5th_frame", 0.5f, kRepeatForever, 0.f, 0.1f, 12, {5, 10}},
                      TimerCase{"interval_sixtieths", 0.5f, kRepeatForever, 0.f, 1.f / 60.f, 61, {30, 60}},
                      TimerCase{"interval_zero_every_frame", 0.f, kRepeatForever, 0.f, 0.1f, 3, {1, 2, 3}},
                      TimerCase{"repeat_2_is_3_firings", 0.25f, 2, 0.f, 0.1f, 12, {3, 5, 8}},
                      TimerCase{"delay_then_interval", 0.2f, 1, 0.5f, 0.1f, 12, {5, 7}},
                      // Due at 0.5 and 0.6 (frame 2 ends at 0.6), then 0.7 and 0.8 (frame 3 ends at 0.9).
                      TimerCase{"delay_then_catch_up_same_frame", 0.1f, 3, 0.5f, 0.3f, 5, {2, 2, 3, 3}},
                      TimerCase{"long_frames_catch_up", 0.1f, kRepeatForever, 0.f, 0.35f, 2, {1, 1, 1, 2, 2, 2, 2}},
                      TimerCase{"one_shot_after_delay", 0.f, 0, 0.3f, 0.1f, 6, {3}},
                      TimerCase{"one_shot_next_frame", 0.f, 0, 0.f, 0.1f, 4, {1}},
                      TimerCase{"delay_then_every_frame", 0.f, 2, 0.2f, 0.1f, 6, {2, 3, 4}},
                      // Below the timing tolerance an interval means "as often as possible": once per frame
                      // (subtracting it from the elapsed time would not even change the float).
                      TimerCase{"tiny_interval_once_per_frame", 1e-10f, kRepeatForever, 0.f, 0.1f, 3, {1, 2, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SchedulerTest, CallbackGetsTheSecondsSinceItLastFired) {
    std::vector<float> got;
    // Due at 0.5 and 0.75, which is in frames 5 and 8. The second firing comes when 0.8 s have
    // passed, yet it is given 0.25, the time between the due points, and not the 0.3 s of frames
    // since the first.
    scheduler.schedule([&](float dt) { got.push_back(dt); }, A, 0.25f, 1, 0.5f, false, "t");
    run(10, 0.1f);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FLOAT_EQ(got[0], 0.5f);
    EXPECT_FLOAT_EQ(got[1], 0.25f);
}

TEST_F(SchedulerTest, OneShotIsGoneAfterFiring) {
    int fired = 0;
    scheduler.schedule([&](float) { ++fired; }, A, 0.f, 0, 0.2f, false, "once");
    EXPECT_TRUE(scheduler.isScheduled("once", A));
    run(2, 0.1f);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(scheduler.isScheduled("once", A));
    // Long enough for the 0.2 s delay to pass twice more, so a timer that was still there would
    // show.
    run(5, 0.1f);
    EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, KeysAreSeparatePerTarget) {
    int a = 0, b = 0;
    scheduler.schedule([&](float) { ++a; }, A, 0.f, kRepeatForever, 0.f, false, "k");
    scheduler.schedule([&](float) { ++b; }, B, 0.f, kRepeatForever, 0.f, false, "k");
    scheduler.unschedule("k", A);
    run(2, 0.1f);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 2);
}

TEST_F(SchedulerTest, PauseAndResumeOneTarget) {
    std::vector<int> firedA, firedB, updatesA;
    scheduler.schedule([&](float) { firedA.push_back(frame); }, A, 0.3f, kRepeatForever, 0.f, false, "t");
    scheduler.schedule([&](float) { firedB.push_back(frame); }, B, 0.3f, kRepeatForever, 0.f, false, "t");
    scheduler.scheduleUpdate(A, 0, false, [&](float) { updatesA.push_back(frame); });
    run(2, 0.1f); // A's timer is 0.2 s in
    scheduler.pauseTarget(A);
    EXPECT_TRUE(scheduler.isTargetPaused(A));
    EXPECT_FALSE(scheduler.isTargetPaused(B));
    // Frames 3 to 7. B's timer reaches its interval in frames 3 and 6 while A's stays at 0.2 s.
    run(5, 0.1f);
    EXPECT_TRUE(firedA.empty());
    EXPECT_EQ(updatesA, (std::vector<int>{1, 2}));
    EXPECT_EQ(firedB, (std::vector<int>{3, 6}));
    scheduler.resumeTarget(A);
    run(1, 0.1f);
    // Paused time does not count: 0.2 + 0.1 reaches the interval in the first frame back.
    EXPECT_EQ(firedA, (std::vector<int>{8}));
    EXPECT_EQ(updatesA, (std::vector<int>{1, 2, 8}));
}

TEST_F(SchedulerTest, EntriesOfAPausedTargetStartPaused) {
    int fired = 0, updates = 0;
    // A has no entries yet, so the scheduler has to remember the pause for the target itself and
    // apply it to whatever is added later.
    scheduler.pauseTarget(A);
    scheduler.schedule([&](float) { ++fired; }, A, 0.f, kRepeatForever, 0.f, false, "t");
    scheduler.scheduleUpdate(A, 0, false, [&](float) { ++updates; });
    run(2, 0.1f);
    EXPECT_EQ(fired + updates, 0);
    scheduler.resumeTarget(A);
    run(1, 0.1f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(updates, 1);
}

TEST_F(SchedulerTest, TimerUnschedulesItselfInsideItsTick) {
    int fired = 0;
    scheduler.schedule(
        [&](float) {
            ++fired;
            // The timer would repeat forever, so this call from inside its own firing is what
            // keeps the count at 1.
            scheduler.unschedule("t", A);
        },
        A, 0.f, kRepeatForever, 0.f, false, "t");
    run(3, 0.1f);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(scheduler.isScheduled("t", A));
}

TEST_F(SchedulerTest, ATickUnschedulesAnotherTimerBeforeItRuns) {
    int later = 0, earlier = 0;
    // earlier runs before the killer, later after it (scheduling order).
    scheduler.schedule([&](float) { ++earlier; }, B, 0.f, kRepeatForever, 0.f, false, "earlier");
    // Fires once, in frame 1, between B's two timers. It therefore removes one entry that has
    // already had its turn in this frame and one that is still waiting for it.
    scheduler.schedule(
        [&](float) {
            scheduler.unschedule("later", B);
            scheduler.unschedule("earlier", B);
        },
        A, 0.f, 0, 0.f, false, "killer");
    scheduler.schedule([&](float) { ++later; }, B, 0.f, kRepeatForever, 0.f, false, "later");
    run(3, 0.1f);
    EXPECT_EQ(earlier, 1); // ran once, before the killer in the same frame
    EXPECT_EQ(later, 0);   // unscheduled before its turn
}

TEST_F(SchedulerTest, UpdateUnschedulesEverythingOfAnotherTargetInsideItsTick) {
    int updatesB = 0, timerB = 0;
    // Priority -1 puts this ahead of B's update at 0, so B loses both its update and its timer in
    // frame 1 before either has run.
    scheduler.scheduleUpdate(A, -1, false, [&](float) { scheduler.unscheduleAllForTarget(B); });
    scheduler.scheduleUpdate(B, 0, false, [&](float) { ++updatesB; });
    scheduler.schedule([&](float) { ++timerB; }, B, 0.f, kRepeatForever, 0.f, false, "t");
    run(2, 0.1f);
    EXPECT_EQ(updatesB, 0);
    EXPECT_EQ(timerB, 0);
    EXPECT_FALSE(scheduler.isScheduled("t", B));
}

TEST_F(SchedulerTest, ReschedulingAKeyReplacesItAndKeepsItsElapsedTime) {
    std::vector<std::string> fired;
    scheduler.schedule([&](float) { fired.push_back("old@" + std::to_string(frame)); }, A, 0.5f, kRepeatForever, 0.f,
                       false, "t");
    run(3, 0.1f); // 0.3 s into the interval
    // The same target and key, so this takes the place of the entry above. If the elapsed time
    // began again at zero, the new timer would first fire in frame 7 instead of 4.
    scheduler.schedule([&](float) { fired.push_back("new@" + std::to_string(frame)); }, A, 0.4f, kRepeatForever, 0.f,
                       false, "t");
    run(5, 0.1f);
    // 0.3 + 0.1 reaches the new interval at frame 4, then every 0.4 s (frame 8).
    EXPECT_EQ(fired, (std::vector<std::string>{"new@4", "new@8"}));
}

TEST_F(SchedulerTest, OneShotReschedulingItselfFromItsCallbackFiresAgain) {
    std::vector<int> fired;
    // The lambda has to pass itself on, so it captures this named std::function by reference; an
    // auto variable could not be used in its own initializer.
    std::function<void(float)> callback = [&](float) {
        fired.push_back(frame);
        // The new entry uses the key of the one-shot that is firing, so ending the old one must
        // not take the new one with it. Each round waits 0.2 s, giving frames 2, 4 and 6; the
        // third firing adds nothing, which leaves the key free.
        if (fired.size() < 3) scheduler.schedule(callback, A, 0.f, 0, 0.2f, false, "again");
    };
    scheduler.schedule(callback, A, 0.f, 0, 0.2f, false, "again");
    run(10, 0.1f);
    EXPECT_EQ(fired, (std::vector<int>{2, 4, 6}));
    EXPECT_FALSE(scheduler.isScheduled("again", A));
}

TEST_F(SchedulerTest, RepeatingTimerReschedulingItselfAsOneShotHonoursTheNewDelay) {
    std::vector<int> fired;
    scheduler.schedule(
        [&](float) {
            fired.push_back(frame);
            // Replaces the repeating timer during its firing in frame 1. The full 0.3 s delay runs
            // from there to frame 4; had the old 0.1 s interval lived on, frame 2 would fire too.
            if (fired.size() == 1)
                scheduler.schedule([&](float) { fired.push_back(frame); }, A, 0.f, 0, 0.3f, false, "t");
        },
        A, 0.1f, kRepeatForever, 0.f, false, "t");
    run(8, 0.1f);
    EXPECT_EQ(fired, (std::vector<int>{1, 4}));
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenSchedulingOrder) {
    std::string order;
    scheduler.scheduleUpdate(&order, 5, false, [&](float) { order += "c"; });
    scheduler.scheduleUpdate(A, -3, false, [&](float) { order += "a"; });
    scheduler.scheduleUpdate(B, 0, false, [&](float) { order += "b1"; });
    // Never read: only its address matters, as one more distinct target, like the address of order
    // above.
    int other;
    scheduler.scheduleUpdate(&other, 0, false, [&](float) { order += "b2"; });
    run(1, 0.1f);
    EXPECT_EQ(order, "ab1b2c");

    // Replacing an update moves it to its new priority (and to the end of its ties).
    order.clear();
    scheduler.scheduleUpdate(A, 0, false, [&](float) { order += "a"; });
    run(1, 0.1f);
    EXPECT_EQ(order, "b1b2ac");
}

TEST_F(SchedulerTest, EntriesAddedDuringAnUpdateRunFromTheNextFrame) {
    std::vector<std::string> log;
    scheduler.scheduleUpdate(A, 0, false, [&](float) {
        log.push_back("a" + std::to_string(frame));
        if (frame == 1) {
            // At -10 this sorts ahead of A, so b comes before a from frame 2 on, but it must not
            // run in frame 1, where A is already having its turn. The timer below waits as well,
            // although timers come after the updates of a frame.
            scheduler.scheduleUpdate(B, -10, false, [&](float) { log.push_back("b" + std::to_string(frame)); });
            scheduler.schedule([&](float dt) { log.push_back("t" + std::to_string(frame)); }, B, 0.f, kRepeatForever,
                               0.f, false, "t");
        }
    });
    run(2, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "b2", "a2", "t2"}));
}

TEST_F(SchedulerTest, TimersAddedByATimerRunFromTheNextFrame) {
    std::vector<int> fired;
    scheduler.schedule(
        [&](float) {
            // With a zero interval it runs once per frame. Joining the timer pass that is already
            // under way would add frame 1 to the result.
            scheduler.schedule([&](float) { fired.push_back(frame); }, B, 0.f, kRepeatForever, 0.f, false, "late");
        },
        A, 0.f, 0, 0.f, false, "spawner");
    run(3, 0.1f);
    EXPECT_EQ(fired, (std::vector<int>{2, 3}));
}

TEST_F(SchedulerTest, UpdateReplacingItselfDoesNotRunTwiceInAFrame) {
    int first = 0, second = 0;
    scheduler.scheduleUpdate(A, 0, false, [&](float) {
        ++first;
        // Replaces the update whose callback is still running. The new one gets frames 2 and 3,
        // hence a count of 2; a count of 3 would mean that it also ran in frame 1.
        scheduler.scheduleUpdate(A, 0, false, [&](float) { ++second; });
    });
    run(3, 0.1f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST_F(SchedulerTest, TimeScaleMultipliesEveryDt) {
    std::vector<float> updates;
    std::vector<int> fired;
    // Each 0.1 s frame now counts as 0.05 s, for updates and timers alike, so the 0.1 s timer
    // needs two frames per firing.
    scheduler.setTimeScale(0.5f);
    scheduler.scheduleUpdate(A, 0, false, [&](float dt) { updates.push_back(dt); });
    scheduler.schedule([&](float) { fired.push_back(frame); }, A, 0.1f, kRepeatForever, 0.f, false, "t");
    run(4, 0.1f);
    ASSERT_EQ(updates.size(), 4u);
    EXPECT_FLOAT_EQ(updates[0], 0.05f);
    EXPECT_EQ(fired, (std::vector<int>{2, 4}));
}

TEST_F(SchedulerTest, UnscheduleAllStopsEverything) {
    int n = 0;
    scheduler.scheduleUpdate(A, 0, false, [&](float) { ++n; });
    // Clears the timer that is firing along with everything else, so the later frames have nothing
    // left to run.
    scheduler.schedule([&](float) { scheduler.unscheduleAll(); }, A, 0.f, kRepeatForever, 0.f, false, "kill");
    scheduler.schedule([&](float) { ++n; }, B, 0.f, kRepeatForever, 0.f, false, "t");
    run(3, 0.1f);
    // Frame 1: the update ran, then the killer stopped B's timer before its turn.
    EXPECT_EQ(n, 1);
    EXPECT_FALSE(scheduler.isScheduled("kill", A));
}

} // namespace
} // namespace qx
