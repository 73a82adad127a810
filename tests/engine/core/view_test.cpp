#include "engine/core/View.h"
#include <gtest/gtest.h>

using namespace qx;

namespace {

struct MappingCase {
    const char* name;
    Size frame; // drawable pixels
    Size input; // window units (0: same as frame)
    Size design;
    Vec2 window;   // top-left origin
    Vec2 expected; // design points, bottom-left origin
};

class ShowAll : public ::testing::TestWithParam<MappingCase> {};

TEST_P(ShowAll, MapsWindowPointsToDesignPoints) {
    const MappingCase& c = GetParam();
    View v;
    v.setFrameSize(c.frame);
    if (c.input.width > 0) v.setInputSize(c.input);
    v.setDesignResolution(c.design);
    Vec2 p = v.windowToDesign(c.window);
    EXPECT_NEAR(p.x, c.expected.x, 1e-3) << c.name;
    EXPECT_NEAR(p.y, c.expected.y, 1e-3) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowAll,
    ::testing::Values(
        MappingCase{"same size, top-left", {640, 1136}, {}, {640, 1136}, {0, 0}, {0, 1136}},
        MappingCase{"same size, bottom-right", {640, 1136}, {}, {640, 1136}, {640, 1136}, {640, 0}},
        MappingCase{"half size", {320, 568}, {}, {640, 1136}, {160, 284}, {320, 568}},
        // Wider window: bars left and right (scale 0.5, design 320 px wide centred in 500).
        MappingCase{"pillarbox, left edge of the picture", {500, 568}, {}, {640, 1136}, {90, 568}, {0, 0}},
        MappingCase{"pillarbox, in the left bar", {500, 568}, {}, {640, 1136}, {0, 284}, {-180, 568}},
        // Taller window: bars top and bottom (scale 1, 200 px bars).
        MappingCase{"letterbox, top of the picture", {640, 1536}, {}, {640, 1136}, {320, 200}, {320, 1136}},
        // HiDPI: drawable is twice the window; input arrives in window units.
        MappingCase{"hidpi centre", {1280, 2272}, {640, 1136}, {640, 1136}, {320, 568}, {320, 568}},
        MappingCase{"hidpi corner", {1280, 2272}, {640, 1136}, {640, 1136}, {640, 0}, {640, 1136}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(ShowAllViewport, IsCentredAndScaledUniformly) {
    View v;
    v.setDesignResolution({640, 1136});
    v.setFrameSize({1000, 1136});
    EXPECT_FLOAT_EQ(v.getScale(), 1.f);
    EXPECT_EQ(v.getViewportRect(), Rect(180, 0, 640, 1136));
    v.setFrameSize({640, 2272});
    EXPECT_FLOAT_EQ(v.getScale(), 1.f);
    EXPECT_EQ(v.getViewportRect(), Rect(0, 568, 640, 1136));
    Vec2 px = v.designToPixels({640, 1136});
    EXPECT_EQ(px, Vec2(640, 1704));
}

} // namespace
