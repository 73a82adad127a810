/*
 * Tests the message bus, the pausable game clock and the geometry helpers, each reached through a
 * singleton. On the bus, sendMessage() runs the receivers before it returns, while postMessage()
 * queues a copy that step() delivers on the test's thread. The clock is driven by a variable
 * instead of real time, and the geometry is compared with values that can be worked out by hand.
 */
#include "_common/BroadcastMessageManager.h"
#include "_common/GameTimer.h"
#include "_common/PointUtil.h"
#include "engine/core/Engine.h"
#include "tests/support/TestSupport.h"
#include <thread>
#include <vector>

using qx::ValueMap;
using qx::Vec2;

namespace {

class MessageBus : public qx::test::EngineTest {
protected:
    void TearDown() override {
        // The bus outlives the fixture, and its receivers hold references into it, so they must be
        // gone before it is destroyed. Channel -1 is where the overloads without a channel number
        // register. Every pair is tried, whether the test registered it or not.
        for (int ch : {-1, 5})
            for (const void* o : {(const void*)&a, (const void*)&b})
                bus->unregistReceiver(ch, o);
        qx::test::EngineTest::TearDown();
    }
    BroadcastMessageManager* bus = BroadcastMessageManager::getInstance();
    // Only the addresses are used, to tell two receivers apart; the values are never read.
    int a = 0, b = 0;
    std::vector<std::string> log;
};

TEST_F(MessageBus, SecondRegistrationReplacesTheFirstAndUnregisterRemovesTheChannel) {
    // A receiver is identified by channel and owner address. Registering 5 and &a again therefore
    // replaces the function instead of adding a second one, and one unregister call is enough.
    bus->registReceiver(5, &a, [&](int m, const ValueMap&) { log.push_back("first " + std::to_string(m)); });
    bus->registReceiver(5, &a, [&](int m, const ValueMap&) { log.push_back("second " + std::to_string(m)); });
    bus->sendMessage(5, 7, {});
    EXPECT_EQ(log, (std::vector<std::string>{"second 7"}));
    EXPECT_EQ(bus->receiverCount(5), 1u);
    bus->unregistReceiver(5, &a);
    EXPECT_EQ(bus->receiverCount(5), 0u);
    // Sending to a channel nobody listens on is allowed and does nothing.
    bus->sendMessage(5, 8, {});
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(MessageBus, DeliveryGoesToACopySoRemovedReceiversStillGetTheMessage) {
    // Removes the other receiver in the middle of a delivery. The first send still reaches both,
    // the second only this one. Just the count is checked the first time, so the test does not
    // depend on the order of receivers.
    bus->registReceiver(&a, [&](int, const ValueMap&) {
        log.push_back("a");
        bus->unregistReceiver(-1, &b);
    });
    bus->registReceiver(&b, [&](int, const ValueMap&) { log.push_back("b"); });
    bus->sendMessage(1);
    EXPECT_EQ(log.size(), 2u);
    log.clear();
    bus->sendMessage(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
}

TEST_F(MessageBus, PostsFromAWorkerArriveInOrderWithTheirOwnValues) {
    std::vector<std::pair<int, std::string>> got;
    bus->registReceiver(&a, [&](int m, const ValueMap& v) { got.emplace_back(m, v.at("k").asString()); });
    std::thread worker([&] {
        ValueMap v{{"k", qx::Value("one")}};
        bus->postMessage(1, v);
        v["k"] = qx::Value("two"); // the first post kept its own copy
        bus->postMessage(2, v);
    });
    // After the join both posts are finished, so an empty list means they are waiting, not that
    // the worker is late. The list itself is filled inside step() on this thread and needs no
    // lock.
    worker.join();
    EXPECT_TRUE(got.empty()) << "posts wait for the main thread's next frame";
    step();
    EXPECT_EQ(got, (std::vector<std::pair<int, std::string>>{{1, "one"}, {2, "two"}}));
}

TEST_F(MessageBus, PostWithoutReceiversStaysQueued) {
    bus->postMessage(5, 3, {});
    step();
    EXPECT_EQ(bus->queuedCount(), 1u);
    // Holds only the last message received. Ending at 4 with an empty queue means message 3 has
    // left the queue too and did not arrive after 4.
    int got = 0;
    bus->registReceiver(5, &a, [&](int m, const ValueMap&) { got = m; });
    bus->postMessage(5, 4, {});
    step();
    EXPECT_EQ(got, 4);
    EXPECT_EQ(bus->queuedCount(), 0u);
}

TEST(GameClock, PausesNestAndSpeedMultiplies) {
    double wall = 1000;
    GameTimer* t = GameTimer::getInstance();
    // The clock reads the local variable by reference, so adding to it moves time at once and the
    // durations come out exact without sleeping.
    t->setClock([&] { return wall; });
    double start = t->getCurTime();
    wall += 2;
    EXPECT_DOUBLE_EQ(t->getDuration(start), 2);
    t->pause();
    t->pause();
    wall += 5;
    EXPECT_DOUBLE_EQ(t->getDuration(start), 2) << "paused";
    t->resume();
    wall += 5;
    EXPECT_DOUBLE_EQ(t->getDuration(start), 2) << "still paused once";
    // The second resume brings the depth to 0. The two spans of 5 seconds drop out, and counting
    // goes on from 2.
    t->resume();
    wall += 1;
    EXPECT_DOUBLE_EQ(t->getDuration(start), 3) << "the paused span does not count";
    // Changes the rate from here on, not for time already counted: 3 + 1 × 10 = 13.
    t->changeSpeed();
    wall += 1;
    EXPECT_DOUBLE_EQ(t->getDuration(start), 13) << "one second at speed 10";
    t->changeSpeed();
    t->pause();
    t->pause();
    // Ends both nested pauses in one call. The extra resume afterwards must not take the depth
    // below 0, or the next pause would fail to stop the clock.
    t->resumeForce();
    EXPECT_EQ(t->getPauseDepth(), 0);
    t->resume(); // at depth 0: nothing
    EXPECT_EQ(t->getPauseDepth(), 0);
}

TEST(Geometry, AnglesInTheEngineConvention) {
    PointUtil* p = PointUtil::getInstance();
    // Both angles are in degrees. node360 runs clockwise from straight up, ccw360
    // counter-clockwise from the right, so node360 is 90 - ccw360, plus 360 when negative: for
    // {-1, 0}, 90 - 180 = -90 becomes 270.
    struct Case {
        Vec2 to;
        float node360;
        float ccw360;
    };
    const Case cases[] = {{{0, 1}, 0, 90}, {{1, 0}, 90, 0}, {{0, -1}, 180, 270}, {{-1, 0}, 270, 180}, {{1, 1}, 45, 45}};
    for (const Case& c : cases) {
        EXPECT_NEAR(p->getAngle360Node({0, 0}, c.to), c.node360, 1e-4);
        EXPECT_NEAR(p->getAngle360({0, 0}, c.to), c.ccw360, 1e-4);
    }
    // This overload answers in radians, unlike the 360 variants above.
    EXPECT_NEAR(p->getAngle({0, 0}, {0, 1}), qx::kPi / 2, 1e-6);
    EXPECT_NEAR(p->getAngle360({0, 0}, {1, 0}, {0, 0}, {0, 1}), 90, 1e-4);
    Vec2 r = p->getRotatePos({1, 0}, qx::kPi / 2);
    EXPECT_NEAR(r.x, 0, 1e-6);
    EXPECT_NEAR(r.y, 1, 1e-6);
    // The distance is measured from the first point and may pass the second: the direction (3, 4)
    // / 5 times 10 is (6, 8). Two equal points give no direction, and the start point comes back
    // unchanged.
    Vec2 h = p->getVec2PointOnHypotenuse({0, 0}, {3, 4}, 10);
    EXPECT_NEAR(h.x, 6, 1e-5);
    EXPECT_NEAR(h.y, 8, 1e-5);
    EXPECT_EQ(p->getVec2PointOnHypotenuse({2, 2}, {2, 2}, 5), Vec2(2, 2));
}

TEST(Geometry, SegmentAndLineIntersections) {
    PointUtil* p = PointUtil::getInstance();
    // segment is the result expected of GetCrossPoint(), line that of getIntersectionVec2(). In
    // the second row y = x meets x + y = 4 at (2, 2), past the end of the first segment, so the
    // two differ.
    struct Case {
        Vec2 a, b, c, d;
        bool segment;
        bool line;
        Vec2 at;
    };
    const Case cases[] = {
        {{0, 0}, {2, 2}, {0, 2}, {2, 0}, true, true, {1, 1}},   // crossing
        {{0, 0}, {1, 1}, {0, 4}, {4, 0}, false, true, {2, 2}},  // lines meet beyond the first segment
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}, false, false, {0, 0}}, // parallel
        {{0, 0}, {2, 0}, {1, 0}, {3, 0}, false, false, {0, 0}}, // collinear overlap
        {{0, 0}, {2, 0}, {2, 0}, {2, 5}, true, true, {2, 0}},   // touching at an end
    };
    for (const Case& c : cases) {
        Vec2 out{9, 9};
        EXPECT_EQ(p->GetCrossPoint(out, c.a, c.b, c.c, c.d), c.segment);
        if (c.segment) {
            EXPECT_NEAR(out.x, c.at.x, 1e-5);
            EXPECT_NEAR(out.y, c.at.y, 1e-5);
        }
        out = {9, 9};
        // The point is checked even when this returns false: for parallel lines it must be set to
        // (0, 0). Starting from {9, 9} shows that it was really written.
        EXPECT_EQ(p->getIntersectionVec2(out, c.a, c.b, c.c, c.d), c.line);
        EXPECT_NEAR(out.x, c.at.x, 1e-5);
        EXPECT_NEAR(out.y, c.at.y, 1e-5);
    }
    EXPECT_TRUE(p->isInTriangle({1, 1}, {0, 0}, {4, 0}, {0, 4}));
    EXPECT_FALSE(p->isInTriangle({2, 0}, {0, 0}, {4, 0}, {0, 4})) << "on an edge is outside";
    EXPECT_FALSE(p->isInTriangle({5, 5}, {0, 0}, {4, 0}, {0, 4}));
}

TEST(Geometry, SpaceHelpers) {
    PointUtil* p = PointUtil::getInstance();
    qx::Vec3 hit;
    // The ray goes straight down at x = y = 0.2. As 0.2 + 0.2 is below 1, it hits the triangle at
    // z = 0; the ray at (2, 2) passes outside.
    EXPECT_TRUE(p->intersectRayTriangle(hit, {0.2f, 0.2f, 5}, {0, 0, -1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    EXPECT_NEAR(hit.z, 0, 1e-6);
    EXPECT_FALSE(p->intersectRayTriangle(hit, {2, 2, 5}, {0, 0, -1}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    // The three points lie in the plane z = 1, which a line up the z axis crosses at height 1.
    auto plane = p->planeFunction({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
    qx::Vec3 x = p->crossPlaneToLine({0, 0, 0}, {0, 0, 2}, plane);
    EXPECT_NEAR(x.z, 1, 1e-6);
    qx::Vec3 foot = p->vec3PointToLine({0, 0, 0}, {10, 0, 0}, {3, 4, 0});
    EXPECT_NEAR(foot.x, 3, 1e-5);
    EXPECT_NEAR(foot.y, 0, 1e-6);
    qx::Vec3 meet;
    EXPECT_TRUE(p->getIntersectionVec3(meet, {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}));
    EXPECT_NEAR(meet.x, 1, 1e-5);
    EXPECT_FALSE(p->getIntersectionVec3(meet, {0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 2, 1})) << "skew lines";
    // At 0.5 the weights are 0.25, 0.5 and 0.25: x is 0.5 + 0.5 = 1 and y is 0.5 × 2 = 1.
    EXPECT_EQ(p->vec3Bezier3({0, 0, 0}, {1, 2, 0}, {2, 0, 0}, 0.5f), qx::Vec3(1, 1, 0));
    qx::Vec3 side = p->vec3RightAnglePt({0, 0, 0}, {1, 0, 0}, {5, 0, 0}, 2, true);
    EXPECT_NEAR(side.y, 2, 1e-6);
}

} // namespace
