#include "engine/core/View.h"
#include "platform/desktop/WindowLayout.h"
#include <gtest/gtest.h>

using qx::Size;
using qx::Vec2;
using qx::View;
using qx::desktop::WindowLayout;

TEST(WindowLayout, DefaultWindowIsNinetyPercentOfTheUsableHeightInPortraitAspect) {
    struct Case {
        Size usable, expected;
    };
    const Case cases[] = {
        {{1920, 1050}, {532, 945}}, // 945 * 640 / 1136 = 532.4
        {{2560, 1400}, {710, 1260}},
        // A narrow usable area limits the width; the height follows the aspect.
        {{400, 1900}, {400, 710}},
        {{0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.usable.width << "x" << c.usable.height);
        EXPECT_EQ(WindowLayout::defaultWindowSize(c.usable), c.expected);
    }
}

TEST(WindowLayout, DesignResolutionIs640WideAndFollowsTheAspectWithinLimits) {
    struct Case {
        Size window, expected;
    };
    const Case cases[] = {
        {{640, 1136}, {640, 1136}}, {{532, 945}, {640, 1137}}, // rounded: 640 * 945 / 532 = 1136.8
        {{320, 640}, {640, 1280}},                             // taller than the reference
        {{500, 2000}, {640, 2048}},                            // capped
        {{1136, 640}, {640, 1136}},                            // wider: the reference height, bars at the sides
        {{0, 0}, {640, 1136}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.window.width << "x" << c.window.height);
        EXPECT_EQ(WindowLayout::designResolutionFor(c.window), c.expected);
    }
}

// What the host does on every resize: frame = drawable pixels, input = window units.
class ShowAllMapping : public ::testing::Test {
protected:
    void layout(Size design, Size window, Size drawable) {
        view.setDesignResolution(design);
        WindowLayout::applyToView(view, window, drawable);
    }
    static void expectNear(Vec2 a, Vec2 b) {
        EXPECT_NEAR(a.x, b.x, 1e-3f);
        EXPECT_NEAR(a.y, b.y, 1e-3f);
    }
    View view;
};

TEST_F(ShowAllMapping, MatchingAspectMapsCornersToCornersWithYFlipped) {
    layout({640, 1136}, {320, 568}, {320, 568});
    EXPECT_FLOAT_EQ(view.getScale(), 0.5f);
    expectNear(view.windowToDesign({0, 0}), {0, 1136});
    expectNear(view.windowToDesign({320, 568}), {640, 0});
    expectNear(view.windowToDesign({80, 142}), {160, 852});
}

TEST_F(ShowAllMapping, HiDpiDrawableTwiceTheWindowKeepsInputInWindowUnits) {
    // A 320 x 568 window on a 2x screen renders 640 x 1136 pixels.
    layout({640, 1136}, {320, 568}, {640, 1136});
    EXPECT_EQ(view.getFrameSize(), Size(640, 1136));
    EXPECT_FLOAT_EQ(view.getScale(), 1.f);
    expectNear(view.windowToDesign({160, 284}), {320, 568});
    expectNear(view.windowToDesign({320, 0}), {640, 1136});
    expectNear(view.designToWindow({320, 568}), {160, 284});
    expectNear(view.designToWindow({0, 0}), {0, 568});
}

TEST_F(ShowAllMapping, WiderWindowGetsBarsAtTheSides) {
    // Window 2x wider than needed: scale from the height, a bar of 160 window units each side.
    layout({640, 1136}, {640, 568}, {1280, 1136});
    EXPECT_FLOAT_EQ(view.getScale(), 1.f);
    EXPECT_FLOAT_EQ(view.getViewportRect().getMinX(), 320.f);
    expectNear(view.windowToDesign({160, 568}), {0, 0});
    expectNear(view.windowToDesign({480, 0}), {640, 1136});
    // Left of the picture is outside the design area.
    EXPECT_LT(view.windowToDesign({100, 300}).x, 0.f);
}

TEST_F(ShowAllMapping, TallerWindowGetsBarsAboveAndBelow) {
    layout({640, 1136}, {320, 768}, {320, 768});
    EXPECT_FLOAT_EQ(view.getScale(), 0.5f);
    // (768 - 568) / 2 = 100 units of bar at the top.
    expectNear(view.windowToDesign({0, 100}), {0, 1136});
    expectNear(view.windowToDesign({320, 668}), {640, 0});
}

TEST_F(ShowAllMapping, DesignToWindowIsTheInverseEverywhere) {
    const Size windows[][2] = {{{532, 945}, {1064, 1890}}, {{900, 700}, {900, 700}}, {{301, 999}, {602, 1998}}};
    for (const auto& w : windows) {
        layout(WindowLayout::designResolutionFor(w[0]), w[0], w[1]);
        for (Vec2 p : {Vec2(0, 0), Vec2(640, 1136), Vec2(123.5f, 987.25f), Vec2(-50, 2000)})
            expectNear(view.windowToDesign(view.designToWindow(p)), p);
    }
}

TEST_F(ShowAllMapping, MinimisedWindowSizesAreIgnored) {
    layout({640, 1136}, {320, 568}, {640, 1136});
    WindowLayout::applyToView(view, {0, 0}, {0, 0});
    EXPECT_EQ(view.getFrameSize(), Size(640, 1136));
    EXPECT_EQ(view.getInputSize(), Size(320, 568));
}
