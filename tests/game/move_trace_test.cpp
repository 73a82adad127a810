// The trail behind a ball: its history, the ribbon's pieces (one per straight stretch), their
// vertex order and narrowing to a point, and the vertex buffer.
#include "engine/base/RefPtr.h"
#include "game/spMoveTrace.h"
#include "tests/game/GameFieldFixture.h"
#include <cmath>
#include <string>
#include <vector>

using namespace qx;

namespace {

// Exact in binary: sums of frame times come out exactly.
constexpr float kExactFrame = 1.f / 64.f;

class MoveTraceTest : public GameFieldTest {
protected:
    void SetUp() override {
        GameFieldTest::SetUp();
        runMainScene();
        // A picture ball (no body, no update of its own): the test moves it and updates the trace.
        ball = spBall::create(-1, false);
        ball->setPosition(start);
        mainScene::_this->addChild(ball, 1200);
        trace = ball->makeTrace();
    }
    // Moves the ball by each step in turn, updating the trace after every move.
    void follow(const std::vector<Vec2>& steps, float dt) {
        for (const Vec2& s : steps) {
            ball->setPosition(ball->getPosition() + s);
            trace->updateUI(dt);
        }
    }
    static std::vector<Vec2> repeat(Vec2 step, int times) { return std::vector<Vec2>(std::size_t(times), step); }
    static std::vector<Vec2> then(std::vector<Vec2> a, const std::vector<Vec2>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }

    const Vec2 start{320, 900};
    spBall* ball = nullptr;
    RefPtr<spMoveTrace> trace;
};

TEST_F(MoveTraceTest, TheFirstUpdateDrawsNothingAndTheSecondATriangleFromTheBallToThePointBefore) {
    EXPECT_EQ(trace->getParent(), ball->getParent());
    EXPECT_EQ(trace->getLocalZOrder(), 1199) << "just below the ball";
    trace->updateUI(kExactFrame);
    EXPECT_EQ(trace->getRecordCount(), 1u);
    EXPECT_EQ(trace->getPieceCount(), 0u);
    follow({{0, -10}}, kExactFrame);
    ASSERT_EQ(trace->getPieceCount(), 1u);
    EXPECT_EQ(trace->getPosition(), ball->getPosition());
    // Relative to the ball: its cross section 23 to either side, and the tip at the first record.
    const std::vector<Vec2> expected = {{-23, 0}, {0, 10}, {23, 0}};
    const std::vector<Vec2>& v = trace->getPieceVertices(0);
    ASSERT_EQ(v.size(), expected.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_NEAR(v[i].x, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(v[i].y, expected[i].y, 1e-4) << i;
    }
}

TEST_F(MoveTraceTest, OnePieceForEveryStraightStretch) {
    const float turn = degreesToRadians(10.f);
    std::vector<Vec2> curve;
    for (int i = 0; i < 10; ++i)
        curve.push_back(Vec2(std::sin(float(i) * turn + kPi / 4), -std::cos(float(i) * turn + kPi / 4)) * 10);
    struct Case {
        std::string name;
        std::vector<Vec2> path;
        std::size_t pieces;
    } cases[] = {
        {"straight down", repeat({0, -10}, 10), 1},
        {"straight up to the left", repeat({-6, 8}, 10), 1},
        {"turning 10 degrees a frame from down and right", curve, 1},
        {"down, then right", then(repeat({0, -10}, 5), repeat({10, 0}, 5)), 2},
        {"down, right, down again", then(then(repeat({0, -10}, 4), repeat({10, 0}, 3)), repeat({0, -10}, 3)), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ball->setPosition(start);
        RefPtr<spMoveTrace> fresh(spMoveTrace::create(ball, 0.18f));
        trace = fresh;
        trace->updateUI(kExactFrame);
        follow(c.path, kExactFrame);
        EXPECT_EQ(trace->getPieceCount(), c.pieces);
        // A young trace reaches back to the first record and ends there in a point: the oldest
        // piece holds the starting point, relative to the ball.
        const std::vector<Vec2>& oldest = trace->getPieceVertices(c.pieces - 1);
        const Vec2 first = start - ball->getPosition();
        bool tip = false;
        for (const Vec2& p : oldest)
            tip |= p.distance(first) < 1e-3f;
        EXPECT_TRUE(tip);
        EXPECT_EQ(trace->getRecordCount(), c.path.size() + 1) << "nothing dropped while young";
        trace->removeFromParent();
    }
}

TEST_F(MoveTraceTest, ABentPathEndsEachPieceAcrossItsOwnStretchAtTheCorner) {
    // Down 5 frames to the corner, then right 4: seen from the ball, the newest piece runs to
    // the left along y = 0, the older one up along x = -40 to the tip.
    trace->updateUI(kExactFrame);
    follow(then(repeat({0, -10}, 5), repeat({10, 0}, 4)), kExactFrame);
    ASSERT_EQ(trace->getPieceCount(), 2u);
    const std::vector<Vec2>& newer = trace->getPieceVertices(0);
    const std::vector<Vec2>& older = trace->getPieceVertices(1);
    ASSERT_EQ(newer.size(), 2u * 4 + 2) << "four cross sections and the closing one at the corner";
    ASSERT_EQ(older.size(), 2u * 5 + 1) << "five cross sections and the tip";
    for (const Vec2& p : newer) {
        EXPECT_GE(p.x, -40.001f);
        EXPECT_LE(p.x, 0.001f);
        EXPECT_LE(std::fabs(p.y), 23.001f);
    }
    for (const Vec2& p : older) {
        EXPECT_LE(std::fabs(p.x + 40), 23.001f);
        EXPECT_GE(p.y, -23.001f);
        EXPECT_LE(p.y, 50.001f);
    }
    // Both pieces have a cross section at the corner, each across its own stretch: vertical
    // for the horizontal piece, horizontal for the vertical one, of the same width.
    auto atCorner = [](const std::vector<Vec2>& v, bool vertical) {
        std::vector<Vec2> out;
        for (const Vec2& p : v)
            if (vertical ? std::fabs(p.x + 40) < 1e-3f : std::fabs(p.y) < 1e-3f && p.x < -5) out.push_back(p);
        return out;
    };
    const std::vector<Vec2> a = atCorner(newer, true), b = atCorner(older, false);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(a[0].distance(a[1]), b[0].distance(b[1]), 1e-3);
    EXPECT_LT(a[0].distance(a[1]), 46) << "narrower than at the ball";

    // Once the corner is older than the lifetime, one piece is left (and one node shown).
    follow(repeat({10, 0}, 20), kExactFrame);
    EXPECT_EQ(trace->getPieceCount(), 1u);
}

TEST_F(MoveTraceTest, InSteadyFlightTheRibbonRunsFromTheBallAlongSideAToTheTipAndBackAlongSideB) {
    // 60 frames a second at play speed 1 (lifetime 0.18 s): the walk ends at the 11th record.
    trace->updateUI(kFrame);
    follow(repeat({0, -10}, 40), kFrame);
    EXPECT_EQ(trace->getRecordCount(), 12u) << "11 records and the new one";
    ASSERT_EQ(trace->getPieceCount(), 1u);
    const std::vector<Vec2>& v = trace->getPieceVertices(0);
    ASSERT_EQ(v.size(), 23u);
    EXPECT_NEAR(v[0].x, -23, 1e-4);
    EXPECT_NEAR(v[0].y, 0, 1e-4);
    EXPECT_NEAR(v[22].x, 23, 1e-4);
    EXPECT_NEAR(v[22].y, 0, 1e-4);
    EXPECT_NEAR(v[11].x, 0, 1e-4);
    EXPECT_NEAR(v[11].y, 110, 1e-3) << "the tip, where the ball was 11 frames ago";
    // Pairs across the ribbon, from the ball backwards: each 10 further back and narrower.
    for (std::size_t k = 0; k < 11; ++k) {
        EXPECT_NEAR(v[k].y, 10.f * float(k), 1e-3) << k;
        EXPECT_NEAR(v[22 - k].y, v[k].y, 1e-3) << k;
        EXPECT_LT(v[k].x, 0) << k;
        EXPECT_NEAR(v[22 - k].x, -v[k].x, 1e-3) << k;
        if (k > 0) {
            EXPECT_LT(-v[k].x, -v[k - 1].x) << k;
        }
    }
}

TEST_F(MoveTraceTest, TheVertexBufferGrowsToTheLargestPieceAndTheHistoryToTheLifetime) {
    EXPECT_EQ(trace->getVertexCapacity(), 30);
    // 240 frames a second: 0.18 s is 43 records, a piece of 87 points.
    const float dt = 1.f / 240.f;
    trace->updateUI(dt);
    follow(repeat({0, -3}, 100), dt);
    ASSERT_EQ(trace->getPieceCount(), 1u);
    const std::size_t points = trace->getPieceVertices(0).size();
    EXPECT_GT(points, 30u);
    EXPECT_EQ(trace->getVertexCapacity(), std::int32_t(points));
    EXPECT_LE(trace->getRecordedTime(), trace->getLifetime() + 2 * dt);
    EXPECT_EQ(trace->getRecordCount(), (points - 1) / 2 + 1);
    // Slower frames draw smaller pieces; the buffer keeps its size.
    follow(repeat({0, -10}, 30), kFrame);
    EXPECT_LT(trace->getPieceVertices(0).size(), points);
    EXPECT_EQ(trace->getVertexCapacity(), std::int32_t(points));
}

TEST_F(MoveTraceTest, AtPlaySpeedTwoTheRibbonShowsHalfTheTime) {
    gm()->setPlaySpeed(2);
    RefPtr<spMoveTrace> fast(spMoveTrace::create(ball, 0.18f));
    EXPECT_FLOAT_EQ(fast->getLifetime(), 0.09f);
    fast->updateUI(kFrame);
    for (int i = 0; i < 20; ++i) {
        ball->setPosition(ball->getPosition() + Vec2(0, -10));
        fast->updateUI(kFrame);
    }
    EXPECT_EQ(fast->getRecordCount(), 7u) << "6 records cover 0.09 s at 60 frames a second";
}

} // namespace
