/*
 * Checks the design resolution that ViewFitter derives from a view's frame, and what it writes
 * back to the view. A fit comes first, because turning the orientation afterwards reuses the
 * design kept from it. The fitter keeps that design in portrait form, and only the view sees it
 * swapped for landscape.
 */
#include "_common/ViewFitter.h"
#include "engine/core/View.h"
#include "tests/support/TestSupport.h"
#include <gtest/gtest.h>

namespace {

TEST(ViewFitter, FitFollowsTheScreenAspect) {
    struct Case {
        qx::Size frame;
        bool portrait;
        qx::Size design; // what the fitter keeps
        qx::Size onView; // what the view gets
    };
    // The width stays 640 and the height follows the frame: 640 * 1440 / 720 = 1280. A 1080x4000
    // frame would need about 2370, which is over the limit of 2048.
    const Case cases[] = {
        {{720, 1440}, true, {640, 1280}, {640, 1280}},
        {{1024, 1280}, true, {640, 800}, {640, 800}}, // 768 wide, capped to 640
        {{2048, 2732}, true, {640, 853.75f}, {640, 853.75f}},
        {{640, 960}, true, {640, 960}, {640, 960}},
        {{1080, 4000}, true, {640, 2048}, {640, 2048}}, // capped height
        {{1440, 720}, false, {640, 1280}, {1280, 640}}, // landscape: swapped in and out
    };
    for (const Case& c : cases) {
        // A new view and fitter for each row, so no kept design carries over.
        qx::View view;
        ViewFitter fitter;
        view.setFrameSize(c.frame);
        fitter.fit(view, qx::Size(640, 960), qx::Size(640, 2048), c.portrait);
        EXPECT_EQ(fitter.getDesignResolution(), c.design) << c.frame.width << "x" << c.frame.height;
        EXPECT_EQ(fitter.getDesignResolutionCopy(), c.design);
        EXPECT_EQ(fitter.getFrameSize(), c.frame);
        EXPECT_EQ(view.getDesignResolution(), c.onView) << c.frame.width << "x" << c.frame.height;
        EXPECT_EQ(view.getFrameSize(), c.frame) << "the frame is left as it is";
    }
}

TEST(ViewFitter, FitWithAnEmptyFrameKeepsTheDesign) {
    qx::test::LogCapture log;
    qx::View view;
    ViewFitter fitter;
    // An empty side gives no usable aspect ratio, so the first size passed to fit stays and a
    // message is logged.
    view.setFrameSize(qx::Size(0, 0));
    fitter.fit(view, qx::Size(640, 960), qx::Size(640, 2048), true);
    EXPECT_EQ(fitter.getDesignResolution(), qx::Size(640, 960));
    EXPECT_TRUE(log.contains("empty side"));
}

TEST(ViewFitter, OrientationTurnsTheFrameAndTheKeptDesign) {
    qx::View view;
    ViewFitter fitter;
    view.setFrameSize(qx::Size(720, 1440));
    fitter.fit(view, qx::Size(640, 960), qx::Size(640, 2048), true);
    fitter.applyOrientation(view, false);
    EXPECT_EQ(view.getFrameSize(), qx::Size(1440, 720));
    EXPECT_EQ(view.getDesignResolution(), qx::Size(1280, 640));
    // The same orientation again must not swap the sides a second time.
    fitter.applyOrientation(view, false);
    EXPECT_EQ(view.getFrameSize(), qx::Size(1440, 720)) << "already turned: nothing changes";
    fitter.applyOrientation(view, true);
    EXPECT_EQ(view.getFrameSize(), qx::Size(720, 1440));
    EXPECT_EQ(view.getDesignResolution(), qx::Size(640, 1280));
    // Reset drops the fitted 640x1280 design and the stored frame; it isn't given the view.
    fitter.reset();
    EXPECT_EQ(fitter.getDesignResolution(), qx::Size(640, 960));
    EXPECT_EQ(fitter.getFrameSize(), qx::Size());
}

} // namespace
