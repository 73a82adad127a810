// DrawNode: concave polygons in either winding, degenerate outlines, circles, rectangles,
// segments, colours with alpha, self-crossing outlines blended once, clear().
#include "engine/scene/DrawNode.h"
#include "tests/support/RenderTest.h"
#include <algorithm>
#include <cmath>
#include <limits>

namespace qx::test {
namespace {

// Black is also what pixels show where nothing was drawn, so kBlack checks mean "not covered".
const Color4B kBlack(0, 0, 0, 255), kGreen(0, 255, 0, 255);
const Color4F kGreenF(0, 1, 0, 1);

class DrawNodeTest : public RenderTest {};

// Each variant describes the same U, so one set of pixel checks serves them all.
TEST_F(DrawNodeTest, ConcavePolygonsAreFilledExactlyInEitherWindingAndFromAnyStart) {
    // A "U": arms x 8..24 and 40..56 up to y 56, bottom bar y 8..24; the notch stays empty.
    const std::vector<Vec2> u = {{8, 8}, {56, 8}, {56, 56}, {40, 56}, {40, 24}, {24, 24}, {24, 56}, {8, 56}};
    struct Case {
        const char* name;
        std::vector<Vec2> points;
    };
    std::vector<Vec2> reversed(u.rbegin(), u.rend());
    std::vector<Vec2> fromReflex = u;
    // This vertex is an inner corner of the notch, with an interior angle of 270 degrees, so a
    // fill that takes its first corner for a convex one goes wrong here.
    std::rotate(fromReflex.begin(), fromReflex.begin() + 4, fromReflex.end()); // starts at (40, 24)
    // Extra collinear points on the bottom edge and a repeated vertex.
    std::vector<Vec2> degenerate = {{8, 8},   {20, 8},  {32, 8},  {56, 8},  {56, 56}, {40, 56},
                                    {40, 24}, {40, 24}, {24, 24}, {24, 56}, {8, 56}};
    const Case cases[] = {{"counter-clockwise", u},
                          {"clockwise", reversed},
                          {"starting at a reflex vertex", fromReflex},
                          {"collinear and repeated points", degenerate}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawNode* d = DrawNode::create();
        d->drawSolidPolygon(c.points, kGreenF);
        Pixels p = render(d);
        // Points in both arms and the bar, some only a pixel or two from an edge.
        for (auto [x, y] : std::vector<std::pair<int, int>>{{10, 10}, {16, 40}, {48, 40}, {32, 16}, {54, 54}, {9, 55}})
            EXPECT_PIXEL(p, x, y, kGreen);
        // The first three lie in the notch and would turn green if the convex hull were filled;
        // the others lie outside the U.
        for (auto [x, y] : std::vector<std::pair<int, int>>{{32, 40}, {26, 26}, {38, 54}, {32, 60}, {4, 4}, {60, 30}})
            EXPECT_PIXEL(p, x, y, kBlack);
    }
}

TEST_F(DrawNodeTest, AStarWithManyReflexVerticesIsFilled) {
    std::vector<Vec2> star;
    // Radii alternate between 28 for tips and 10 for inner corners, 36 degrees apart, which makes
    // five spikes. Using sin for x and cos for y puts the first tip straight up, at (32, 60), and
    // runs clockwise.
    for (int i = 0; i < 10; ++i) {
        float a = degreesToRadians(float(i) * 36.f);
        float r = i % 2 ? 10.f : 28.f;
        star.push_back({32 + r * std::sin(a), 32 + r * std::cos(a)});
    }
    DrawNode* d = DrawNode::create();
    d->drawSolidPolygon(star, kGreenF);
    Pixels p = render(d);
    EXPECT_PIXEL(p, 32, 32, kGreen);
    EXPECT_PIXEL(p, 32, 57, kGreen); // the top spike
    // The inner corner below the centre is at (32, 22), so this pixel lies well outside.
    EXPECT_PIXEL(p, 32, 12, kBlack); // between the two lower spikes
    EXPECT_PIXEL(p, 48, 48, kBlack); // between the top and the upper-right spike
}

TEST_F(DrawNodeTest, ASelfCrossingTranslucentOutlineBlendsOnceEverywhere) {
    // A pentagram drawn as one outline: its middle is wound twice, yet blended once.
    std::vector<Vec2> star;
    for (int i = 0; i < 5; ++i) {
        const float a = degreesToRadians(float(i * 2 % 5) * 72.f);
        star.push_back({32 + 28 * std::sin(a), 32 + 28 * std::cos(a)});
    }
    DrawNode* d = DrawNode::create();
    d->drawSolidPolygon(star, Color4F(0, 1, 0, 0.5f));
    Pixels p = render(d);
    const Color4B half(0, 128, 0, 255);
    EXPECT_PIXEL(p, 32, 32, half);  // the middle
    EXPECT_PIXEL(p, 32, 55, half);  // the top spike
    EXPECT_PIXEL(p, 32, 8, kBlack); // between the two lower spikes
}

TEST_F(DrawNodeTest, ARibbonFoldedOverItselfBlendsOnceAndLeavesNoGap) {
    // Two loops through one crossing, as a trail folds behind a ball that barely moves.
    const std::vector<Vec2> folded = {{4, 4}, {32, 24}, {60, 4}, {60, 44}, {32, 24}, {4, 44}};
    DrawNode* d = DrawNode::create();
    d->drawSolidPolygon(folded, Color4F(0, 1, 0, 0.5f));
    Pixels p = render(d);
    const Color4B half(0, 128, 0, 255);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{10, 24}, {54, 24}, {28, 24}, {36, 24}, {6, 40}})
        EXPECT_PIXEL(p, x, y, half);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{32, 8}, {32, 40}, {32, 60}})
        EXPECT_PIXEL(p, x, y, kBlack);
}

TEST_F(DrawNodeTest, AnOutlineWithAPointNotFiniteIsNotDrawnWithOneErrorLine) {
    const float inf = std::numeric_limits<float>::infinity();
    DrawNode* d = DrawNode::create();
    d->drawSolidRect(Vec2(4, 4), Vec2(12, 12), kGreenF);
    for (const std::vector<Vec2>& bad : {std::vector<Vec2>{{20, 20}, {60, 20}, {inf, 60}},
                                         std::vector<Vec2>{{20, 20}, {60, 20}, {60, 60}, {20, std::nanf("")}},
                                         std::vector<Vec2>{{20, 20}, {60, 20}, {40, 30}, {60, 60}, {20, -inf}}}) {
        LogCapture log;
        d->drawSolidPolygon(bad, Color4F(1, 0, 0, 1));
        EXPECT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("not drawn"));
    }
    Pixels p = render(d);
    EXPECT_PIXEL(p, 8, 8, kGreen);
    EXPECT_PIXEL(p, 50, 30, kBlack);
    EXPECT_EQ(renderer().getDrawCalls(), 1u);
}

TEST_F(DrawNodeTest, PolygonsDrawnTogetherLookAsEachDrawnInTurn) {
    const float inf = std::numeric_limits<float>::infinity();
    // A triangle, a convex quadrilateral, two points (nothing), an outline folded over itself,
    // a concave one, a flat one and one with a point not finite, translucent where they overlap.
    const std::vector<std::vector<Vec2>> pieces = {{{4, 4}, {30, 6}, {10, 30}},
                                                   {{8, 16}, {44, 22}, {40, 44}, {18, 40}},
                                                   {{1, 1}, {2, 2}},
                                                   {{4, 34}, {32, 54}, {60, 34}, {60, 62}, {32, 54}, {4, 62}},
                                                   {{34, 4}, {62, 4}, {62, 30}, {52, 30}, {52, 14}, {34, 14}},
                                                   {{5, 5}, {9, 9}, {20, 20}},
                                                   {{10, 10}, {50, 10}, {inf, 50}},
                                                   {{36, 16}, {60, 18}, {48, 40}}};
    std::vector<Vec2> points;
    std::vector<std::size_t> ends;
    for (const std::vector<Vec2>& piece : pieces) {
        points.insert(points.end(), piece.begin(), piece.end());
        ends.push_back(points.size());
    }
    const Color4F colour(0, 1, 0, 0.5f);
    DrawNode* oneByOne = DrawNode::create();
    for (const std::vector<Vec2>& piece : pieces)
        oneByOne->drawSolidPolygon(piece, colour);
    const Pixels expected = render(oneByOne);
    for (const bool fresh : {true, false}) {
        SCOPED_TRACE(fresh ? "into an empty drawing" : "after a shape already drawn");
        DrawNode* together = DrawNode::create();
        if (!fresh) together->drawSolidRect(Vec2(0, 0), Vec2(1, 1), colour);
        LogCapture log;
        together->drawSolidPolygons(points.data(), ends.data(), ends.size(), colour);
        EXPECT_EQ(log.lines().size(), 1u) << "the piece with a point not finite";
        const Pixels p = render(together);
        ASSERT_EQ(p.rgba.size(), expected.rgba.size());
        int differing = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = fresh ? 0 : 2; x < p.width; ++x)
                differing += !nearColor(p.at(x, y), expected.at(x, y), 0);
        EXPECT_EQ(differing, 0);
        EXPECT_PIXEL(p, 12, 20, Color4B(0, 192, 0, 255)); // the triangle and the quadrilateral overlap
    }
}

TEST_F(DrawNodeTest, DotsRectsAndSegmentsAndClear) {
    DrawNode* d = DrawNode::create();
    d->drawDot(Vec2(16, 16), 10, kGreenF);
    d->drawSolidRect(Vec2(40, 40), Vec2(56, 48), Color4F(1, 0, 0, 1));
    d->drawSegment(Vec2(4, 60), Vec2(60, 60), 2, Color4F(0, 0, 1, 1));
    d->drawTriangle(Vec2(40, 4), Vec2(60, 4), Vec2(40, 24), Color4F(1, 1, 0, 1));
    Pixels p = render(d);
    EXPECT_PIXEL(p, 16, 16, kGreen);
    EXPECT_PIXEL(p, 16, 24, kGreen);
    EXPECT_PIXEL(p, 8, 8, kBlack); // inside the bounding square, outside the circle
    EXPECT_PIXEL(p, 48, 44, Color4B(255, 0, 0, 255));
    EXPECT_PIXEL(p, 48, 50, kBlack);
    EXPECT_PIXEL(p, 32, 60, Color4B(0, 0, 255, 255));
    EXPECT_PIXEL(p, 32, 57, kBlack);
    EXPECT_PIXEL(p, 42, 6, Color4B(255, 255, 0, 255));
    EXPECT_PIXEL(p, 56, 20, kBlack);
    EXPECT_EQ(renderer().getDrawCalls(), 1u);

    d->clear();
    p = render(d);
    EXPECT_PIXEL(p, 16, 16, kBlack);
    EXPECT_EQ(renderer().getDrawCalls(), 0u);

    // Drawing again after clear() shows only the new shapes, in their own colours.
    d->drawSolidPolygon(std::vector<Vec2>{{30, 30}, {60, 30}, {60, 60}}, Color4F(1, 0, 0, 1));
    d->drawSolidPolygon(std::vector<Vec2>{{4, 4}, {20, 4}, {20, 20}, {4, 20}}, kGreenF);
    p = render(d);
    EXPECT_PIXEL(p, 55, 35, Color4B(255, 0, 0, 255));
    EXPECT_PIXEL(p, 12, 12, kGreen);
    EXPECT_PIXEL(p, 32, 60, kBlack);
    EXPECT_PIXEL(p, 42, 6, kBlack);
    EXPECT_PIXEL(p, 16, 24, kBlack);
}

// Red at alpha 0.5 over black reads 128. Node opacity 128 multiplies in: 255 * 0.5 * 128 / 255 =
// 64 for red, and 128 for the opaque green.
TEST_F(DrawNodeTest, ColoursAreStraightAlphaAndTakeTheNodesOpacity) {
    DrawNode* d = DrawNode::create();
    d->drawSolidRect(Vec2(0, 0), Vec2(32, 64), Color4F(1, 0, 0, 0.5f));
    d->drawSolidRect(Vec2(32, 0), Vec2(64, 64), Color4F(0, 1, 0, 1));
    Pixels p = render(d);
    EXPECT_PIXEL(p, 16, 32, Color4B(128, 0, 0, 255));
    EXPECT_PIXEL(p, 48, 32, kGreen);
    d->setOpacity(128);
    // Yellow has red and green at full, so the expected values below change through the opacity
    // alone.
    d->setColor(Color3B(255, 255, 0));
    p = render(d);
    EXPECT_PIXEL(p, 16, 32, Color4B(64, 0, 0, 255));
    EXPECT_PIXEL(p, 48, 32, Color4B(0, 128, 0, 255));
}

TEST_F(DrawNodeTest, ShapesPastTheBatchLimitGoIntoFurtherBatches) {
    DrawNode* d = DrawNode::create();
    // 17,000 rects of 4 vertices: more than one 16-bit batch holds; the last one is distinct.
    for (int i = 0; i < 17000; ++i) {
        float x = float(i % 32) * 2, y = float((i / 32) % 30) * 2;
        d->drawSolidRect(Vec2(x, y), Vec2(x + 2, y + 2), Color4F(0, 0, 0.5f, 1));
    }
    d->drawSolidRect(Vec2(60, 60), Vec2(64, 64), kGreenF);
    d->drawSolidPolygon(std::vector<Vec2>{{56, 0}, {64, 0}, {64, 8}, {56, 8}}, Color4F(1, 0, 0, 1));
    // Drawn together, a run that reaches the limit goes on in the next batch.
    std::vector<Vec2> quads;
    std::vector<std::size_t> ends;
    for (int i = 0; i < 16400; ++i) {
        const float x = float(i % 8) * 2;
        quads.insert(quads.end(), {{x, 40}, {x + 2, 40}, {x + 2, 42}, {x, 42}});
        ends.push_back(quads.size());
    }
    d->drawSolidPolygons(quads.data(), ends.data(), ends.size(), Color4F(1, 0, 0, 1));
    Pixels p = render(d);
    EXPECT_EQ(renderer().getDrawCalls(), 3u);
    EXPECT_PIXEL(p, 9, 41, Color4B(255, 0, 0, 255));
    EXPECT_PIXEL(p, 62, 62, kGreen);
    EXPECT_PIXEL(p, 60, 4, Color4B(255, 0, 0, 255));
    EXPECT_PIXEL(p, 1, 1, Color4B(0, 0, 128, 255));
}

} // namespace
} // namespace qx::test
