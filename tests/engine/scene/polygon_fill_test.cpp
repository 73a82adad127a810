// PolygonFill: every outline is covered exactly where its winding number is not zero, and
// nowhere twice; the outlines refused.
#include "engine/scene/PolygonFill.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using namespace qx;

namespace {

// Winding number of the closed outline round p (the reference the fill is held to).
int windingAround(const std::vector<Vec2>& poly, Vec2 p) {
    // Counts edges crossed by a ray from p towards +x: an upward edge passing to the right of p
    // adds one, a downward one takes one off. For (45, 40) in the triangle (10, 10), (90, 20),
    // (40, 80), only the edge from (90, 20) to (40, 80) counts, its side being 1700, so w is 1.
    int w = 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
        const Vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        const float side = (b - a).cross(p - a);
        // The half-open test (<= at one end, > at the other) counts a corner lying exactly at p.y
        // for one of its two edges when the outline passes through that height, and leaves
        // horizontal edges out. With <= at both ends such a corner would count twice.
        if (a.y <= p.y && b.y > p.y && side > 0) ++w;
        if (a.y > p.y && b.y <= p.y && side < 0) --w;
    }
    return w;
}

bool inTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    // The three cross products share a sign only strictly inside, whichever way the triangle is
    // wound. A point on an edge is in neither neighbour, and a triangle without area contains
    // nothing, as its three values add up to zero.
    const float d1 = (b - a).cross(p - a), d2 = (c - b).cross(p - b), d3 = (a - c).cross(p - c);
    return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
}

std::vector<Vec2> ribbonWithAFold() {
    // A strip 40 wide round a tight left turn of radius 12: its inner edge runs backwards
    // in a loop over the strip (as a trail does round a sharp curve).
    std::vector<Vec2> outer, inner;
    // Nine cross sections over half a circle, 0 to 180 degrees, around (50, 30).
    for (int i = 0; i <= 8; ++i) {
        const float a = degreesToRadians(float(i) * 22.5f);
        const Vec2 c(50 + 12 * std::cos(a), 30 + 12 * std::sin(a));
        const Vec2 n(std::cos(a), std::sin(a));
        outer.push_back(c + n * 20);
        // 12 - 20 is -8, so the inner point lands 8 beyond the centre on the opposite side. For i
        // = 0 the outer point is (82, 30) and the inner one (42, 30).
        inner.push_back(c - n * 20);
    }
    std::vector<Vec2> poly(outer);
    // The inner edge is added from its end back to its start, so that the 18 points run round the
    // strip as one closed outline.
    poly.insert(poly.end(), inner.rbegin(), inner.rend());
    return poly;
}

std::vector<Vec2> pentagram() {
    std::vector<Vec2> p; // every second point of five: the middle is wound twice
    for (int i = 0; i < 5; ++i) {
        // i * 2 % 5 gives 0, 2, 4, 1, 3, so the angles are 0, 144, 288, 72 and 216 degrees. With
        // sine for x and cosine for y the first point is the top one, (50, 90).
        const float a = degreesToRadians(float(i * 2 % 5) * 72.f);
        p.push_back({50 + 40 * std::sin(a), 50 + 40 * std::cos(a)});
    }
    return p;
}

// Pieces of a trail behind a ball jostled in a crowd (half width 23 round the ball, which barely
// moves): the cross sections turn about nearly one point, so the outline folds over itself.
std::vector<Vec2> centred(std::vector<Vec2> points) {
    // The points are given around the origin; this moves them to the middle of the 0 to 100 square
    // that the cover check samples.
    for (Vec2& p : points)
        p += Vec2(50, 50);
    return points;
}

// A loop with a smaller loop inside it through one crossing: the small loop is wound twice.
std::vector<Vec2> limacon() {
    std::vector<Vec2> p;
    for (int k = 0; k < 23; ++k) {
        // r is negative between 120 and 240 degrees, which throws those points across (25, 50) and
        // makes the small loop. The 0.3 keeps every sample off r = 0, so the crossing falls within
        // edges and is no corner of the outline.
        const float t = 2 * kPi * (float(k) + 0.3f) / 23, r = 15 * (1 + 2 * std::cos(t));
        p.push_back({25 + r * std::cos(t), 50 + r * std::sin(t)});
    }
    return p;
}

float coveredArea(const std::vector<Vec2>& vertices, const std::vector<std::uint16_t>& indices) {
    // Adds absolute areas, so triangles wound in opposite directions do not cancel, and a region
    // covered twice counts twice.
    float area = 0;
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
        area += std::fabs((vertices[indices[t + 1]] - vertices[indices[t]])
                              .cross(vertices[indices[t + 2]] - vertices[indices[t]])) /
                2;
    return area;
}

// Each outline goes through the three ways of filling, and each result is held to the winding
// number at a grid of points. The area comparison adds what a grid can miss, such as thin overlaps
// or gaps that differ between two fills.
TEST(PolygonFill, CoversExactlyTheNonzeroWindingAreaOnce) {
    const std::vector<Vec2> u = {{8, 8}, {56, 8}, {56, 56}, {40, 56}, {40, 24}, {24, 24}, {24, 56}, {8, 56}};
    struct Case {
        std::string name;
        std::vector<Vec2> points;
    } cases[] = {
        {"triangle", {{10, 10}, {90, 20}, {40, 80}}},
        {"convex quadrilateral", {{10, 10}, {90, 20}, {70, 85}, {15, 60}}},
        {"dart: one reflex corner", {{10, 10}, {50, 40}, {90, 10}, {50, 90}}},
        {"dart, clockwise, starting past the reflex corner", {{90, 10}, {50, 40}, {10, 10}, {50, 90}}},
        {"crossed quadrilateral", {{10, 10}, {90, 10}, {10, 90}, {90, 90}}},
        {"quadrilateral with a straight corner", {{10, 10}, {50, 10}, {90, 10}, {50, 90}}},
        {"concave U", u},
        {"concave U clockwise", std::vector<Vec2>(u.rbegin(), u.rend())},
        {"bow tie", {{10, 10}, {90, 90}, {90, 10}, {10, 90}}},
        {"pentagram, middle wound twice", pentagram()},
        {"strip folding over itself", ribbonWithAFold()},
        {"repeated and collinear points", {{10, 10}, {10, 10}, {50, 10}, {90, 10}, {90, 90}, {90, 90}, {10, 90}}},
        {"narrowing to a point", {{50, 95}, {30, 10}, {50, 12}, {70, 10}}},
        {"two loops touching at a point", {{10, 10}, {50, 50}, {90, 10}, {90, 90}, {50, 50}, {10, 90}}},
        {"two chains going down and crossing twice", {{50, 95}, {80, 60}, {20, 40}, {50, 5}, {80, 40}, {20, 60}}},
        {"seven points, two chains going down and crossing twice",
         {{50, 95}, {80, 60}, {20, 40}, {50, 5}, {80, 40}, {50, 50}, {20, 60}}},
        {"seven points, two chains going across and crossing twice",
         {{95, 50}, {60, 80}, {40, 20}, {5, 50}, {40, 80}, {50, 50}, {60, 20}}},
        {"convex, clockwise", {{50, 90}, {85, 60}, {75, 15}, {25, 15}, {15, 60}}},
        {"convex quad with a repeated point", {{20, 20}, {80, 30}, {80, 30}, {70, 85}, {15, 70}}},
        {"convex outline traced twice",
         {{50, 90}, {85, 60}, {75, 15}, {25, 15}, {15, 60}, {50, 90}, {85, 60}, {75, 15}, {25, 15}, {15, 60}}},
        {"comb: monotone in x only",
         {{5, 5}, {95, 5}, {95, 90}, {80, 30}, {65, 90}, {50, 30}, {35, 90}, {20, 30}, {5, 90}}},
        {"a triangle with every corner doubled", {{10, 10}, {10, 10}, {90, 20}, {90, 20}, {40, 80}, {40, 80}}},
        {"trail piece between two bends", {{35, 60}, {30, 20}, {70, 20}, {65, 60}}},
        {"trail piece narrowing to its tip", {{50, 90}, {38, 60}, {28, 20}, {72, 20}, {62, 60}}},
        {"trail piece folded once", centred({{-12.3988094f, 14.1370029f},
                                             {-14.6275864f, 8.31543732f},
                                             {1.2140727f, -17.9426346f},
                                             {7.403265f, -18.6855869f},
                                             {15.4848518f, -17.0064507f},
                                             {-15.4848518f, 17.0064507f}})},
        {"longer trail piece folded once", centred({{6.89302731f, 21.9427929f},
                                                    {5.21386766f, 17.0109634f},
                                                    {8.10049629f, 12.0275764f},
                                                    {20.1612358f, 9.10200405f},
                                                    {22.7605171f, -9.11347866f},
                                                    {11.9994183f, -15.2956429f},
                                                    {3.50299025f, -19.7492447f},
                                                    {-6.89302731f, -21.9427929f}})},
        {"trail piece folded twice", centred({{-22.7779045f, 3.18856502f},
                                              {-20.0178776f, 6.90245771f},
                                              {-16.7514248f, 10.6144695f},
                                              {-13.8157673f, 12.2435884f},
                                              {17.0727253f, 0.0117826462f},
                                              {18.0971279f, -3.18551445f},
                                              {20.6102848f, -2.67052412f},
                                              {22.7779045f, -3.18856502f}})},
        {"figure of eight, a loop each way", {{10, 10}, {50, 30}, {90, 10}, {90, 50}, {50, 30}, {10, 50}}},
        {"one crossing, the small loop inside the large one", limacon()},
    };
    // One PolygonFill and one set of vectors serve all the cases, so anything left over from the
    // outline before would show up in the next one.
    PolygonFill fill;
    std::vector<Vec2> vertices, cornerVertices;
    std::vector<std::uint16_t> indices, cornerIndices;
    auto expectExactCover = [](const std::vector<Vec2>& outline, const std::vector<Vec2>& vertices,
                               const std::vector<std::uint16_t>& indices) {
        // The ASSERT lines return from this lambda only: after a failure here the calling test
        // goes on. They come first because the loops below read three indices at a time and use
        // them to index vertices.
        ASSERT_EQ(indices.size() % 3, 0u);
        for (std::uint16_t i : indices)
            ASSERT_LT(i, vertices.size());
        int wrong = 0;
        // The starts 0.37 and 0.61 with steps of 1.3 never give a whole coordinate, so samples
        // stay off the horizontal and vertical edges of the whole-number outlines, where
        // inTriangle would report no cover. That makes 77 by 77 points.
        for (float y = 0.37f; y < 100; y += 1.3f)
            for (float x = 0.61f; x < 100; x += 1.3f) {
                const Vec2 p(x, y);
                int covered = 0;
                for (std::size_t t = 0; t < indices.size(); t += 3)
                    covered += inTriangle(p, vertices[indices[t]], vertices[indices[t + 1]], vertices[indices[t + 2]]);
                // The count is compared with 0 or 1, not with the winding number: the middle of
                // the pentagram is wound twice but must be covered once, and two overlapping
                // triangles fail even inside the outline.
                const int expected = windingAround(outline, p) != 0 ? 1 : 0;
                // wrong grows only on a mismatch. The first three are printed with their position,
                // and the total is checked after the loops.
                if (covered != expected && ++wrong <= 3)
                    ADD_FAILURE() << "at (" << x << ", " << y << ") covered " << covered << " times, expected "
                                  << expected;
            }
        EXPECT_EQ(wrong, 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(fill.fill(c.points.data(), c.points.size(), vertices, indices));
        expectExactCover(c.points, vertices, indices);
        // The fill that adds corners covers the same, whatever the outline.
        ASSERT_TRUE(fill.fillWithCorners(c.points.data(), c.points.size(), cornerVertices, cornerIndices));
        expectExactCover(c.points, cornerVertices, cornerIndices);
        // Both fills cover the same region once, so their summed areas must agree; the tolerance
        // leaves room for float rounding, including that of added corners.
        EXPECT_NEAR(coveredArea(vertices, indices), coveredArea(cornerVertices, cornerIndices), 0.05f);
        // Between the outline's own points, at an offset, when the outline allows it.
        const std::uint16_t base = 7;
        // Room for n - 2 triangles plus one marker element: a six-point outline gets 3 * 4 + 1 =
        // 13. The marker must survive the call.
        std::vector<std::uint16_t> own(3 * (c.points.size() - 2) + 1, 0xbeef);
        std::size_t written = 0;
        const PolygonFill::Own result = fill.fillOwnPoints(c.points.data(), c.points.size(), base, own.data(), written);
        ASSERT_NE(result, PolygonFill::Own::kRefused);
        // Not a failure: this outline cannot be filled from its own points alone. Nothing may have
        // been written then, and there is no result to check.
        if (result == PolygonFill::Own::kNeedsCorners) {
            EXPECT_EQ(written, 0u);
            continue;
        }
        // Has to be checked before the resize below, which cuts the marker off.
        EXPECT_EQ(own.back(), 0xbeef) << "within the room promised";
        own.resize(written);
        for (std::uint16_t& i : own) {
            // Guards the subtraction: an index of 3 less the base of 7 would wrap round to 65532
            // as a 16-bit value.
            ASSERT_GE(i, base);
            i = static_cast<std::uint16_t>(i - base);
        }
        // The outline itself serves as the vertex list, so the range check in the lambda also
        // proves that no index points past the outline's own points.
        expectExactCover(c.points, c.points, own);
    }
}

TEST(PolygonFill, RefusesWhatItCannotFillAndDrawsNothingForAFlatOutline) {
    PolygonFill fill;
    // The vectors start with an element each, so finding them empty after the refusal shows that
    // fill cleared them.
    std::vector<Vec2> vertices{{1, 1}};
    std::vector<std::uint16_t> indices{0};
    const float nan = std::nanf("");
    const std::vector<Vec2> notFinite = {{0, 0}, {10, 0}, {nan, 10}};
    const std::vector<Vec2> line = {{0, 0}, {5, 5}, {10, 10}, {3, 3}};
    const std::vector<Vec2> two = {{0, 0}, {10, 0}};
    // A zigzag needing more corners than allowed.
    std::vector<Vec2> zigzag;
    // Forty points alternating between y 0 and 10, closed by two more at y -10: 42 points in all.
    for (int i = 0; i < 40; ++i)
        zigzag.push_back({float(i), i % 2 ? 10.f : 0.f});
    zigzag.push_back({40, -10});
    zigzag.push_back({0, -10});

    EXPECT_FALSE(fill.fill(notFinite.data(), notFinite.size(), vertices, indices));
    EXPECT_TRUE(vertices.empty() && indices.empty());
    // Enough for the larger of the two outlines below: four points make at most two triangles, six
    // indices.
    std::uint16_t room[3 * 2];
    // Starts at 1 so that the first refusal has to set it to 0 itself.
    std::size_t written = 1;
    const float inf = std::numeric_limits<float>::infinity();
    for (const std::vector<Vec2>& bad : {notFinite, std::vector<Vec2>{{0, 0}, {10, 0}, {10, inf}, {0, 10}}}) {
        EXPECT_EQ(fill.fillOwnPoints(bad.data(), bad.size(), 0, room, written), PolygonFill::Own::kRefused);
        EXPECT_EQ(written, 0u);
    }
    EXPECT_FALSE(fill.fill(two.data(), two.size(), vertices, indices));
    // The same zigzag is refused with a limit of 16 and accepted below without that argument, so
    // it is the limit that refuses it and not the shape.
    EXPECT_FALSE(fill.fill(zigzag.data(), zigzag.size(), vertices, indices, 16));
    EXPECT_TRUE(vertices.empty() && indices.empty());
    EXPECT_TRUE(fill.fill(zigzag.data(), zigzag.size(), vertices, indices));
    // Also sets up the next check: the indices are not empty here, so the flat outline has to
    // clear them.
    EXPECT_FALSE(indices.empty());
    // A flat outline is a success with no triangles, unlike the refusals above, which return
    // false. Its last point goes back along the same line, so it encloses nothing.
    EXPECT_TRUE(fill.fill(line.data(), line.size(), vertices, indices));
    EXPECT_TRUE(indices.empty()) << "nothing enclosed";
}

} // namespace
