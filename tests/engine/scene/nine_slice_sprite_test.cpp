// NineSliceSprite: corners keep their size, edges and centre stretch, caps shrink when the
// size is smaller than them.
#include "engine/render/SpriteFrame.h"
#include "engine/scene/NineSliceSprite.h"
#include "tests/support/RenderTest.h"

namespace qx::test {
namespace {

const Color4B kBlack(0, 0, 0, 255), kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255),
    kYellow(255, 255, 0, 255), kGrey(128, 128, 128, 255), kWhite(255, 255, 255, 255);

// 12 x 12 (y from the top): 4 x 4 corners top-left blue, top-right yellow, bottom-left red,
// bottom-right green; grey edges; white centre.
Color4B panel(int x, int y) {
    bool left = x < 4, right = x >= 8, top = y < 4, bottom = y >= 8;
    if (top && left) return kBlue;
    if (top && right) return kYellow;
    if (bottom && left) return kRed;
    if (bottom && right) return kGreen;
    if (left || right || top || bottom) return kGrey;
    return kWhite;
}

class NineSliceSpriteTest : public RenderTest {
protected:
    NineSliceSprite* make(Size size, const Rect& caps = Rect()) {
        // The frame sits inside a bigger texture, as in an atlas.
        Texture* t = makeTexture(32, 32, [](int x, int y) {
            return (x >= 10 && x < 22 && y >= 3 && y < 15) ? panel(x - 10, y - 3) : Color4B(255, 0, 255, 255);
        });
        NineSliceSprite* s = NineSliceSprite::createWithSpriteFrame(SpriteFrame::create(t, Rect(10, 3, 12, 12)), caps);
        if (!s) return nullptr;
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(4, 4);
        s->setContentSize(size);
        return s;
    }
};

TEST_F(NineSliceSpriteTest, CornersKeepTheirSizeWhileEdgesAndCentreStretch) {
    // A zero rectangle and the explicit centre rectangle give the same 4-point caps.
    for (Rect caps : {Rect(), Rect(4, 4, 4, 4)}) {
        SCOPED_TRACE(caps == Rect() ? "default caps" : "explicit caps");
        NineSliceSprite* s = make(Size(40, 30), caps);
        ASSERT_NE(s, nullptr);
        Pixels p = render(s); // covers x 4..44, y 4..34
        // Each corner is exactly 4 x 4 pixels.
        EXPECT_PIXEL(p, 4, 4, kRed);
        EXPECT_PIXEL(p, 7, 7, kRed);
        EXPECT_PIXEL(p, 8, 5, kGrey);
        EXPECT_PIXEL(p, 5, 8, kGrey);
        EXPECT_PIXEL(p, 40, 4, kGreen);
        EXPECT_PIXEL(p, 43, 7, kGreen);
        EXPECT_PIXEL(p, 39, 5, kGrey);
        EXPECT_PIXEL(p, 4, 30, kBlue);
        EXPECT_PIXEL(p, 7, 33, kBlue);
        EXPECT_PIXEL(p, 5, 29, kGrey);
        EXPECT_PIXEL(p, 40, 30, kYellow);
        EXPECT_PIXEL(p, 43, 33, kYellow);
        // Stretched edges and centre.
        EXPECT_PIXEL(p, 24, 5, kGrey);
        EXPECT_PIXEL(p, 5, 19, kGrey);
        EXPECT_PIXEL(p, 24, 19, kWhite);
        EXPECT_PIXEL(p, 9, 9, kWhite);
        EXPECT_PIXEL(p, 38, 28, kWhite);
        // Nothing of the atlas around the frame, nothing outside the size.
        EXPECT_PIXEL(p, 45, 20, kBlack);
        EXPECT_PIXEL(p, 20, 35, kBlack);
    }
}

TEST_F(NineSliceSpriteTest, CapsShrinkInProportionWhenTheSizeIsSmallerThanThem) {
    // 6 x 20: the x caps (4 + 4) shrink to 3 + 3, the y axis still stretches.
    NineSliceSprite* s = make(Size(6, 20));
    ASSERT_NE(s, nullptr);
    Pixels p = render(s); // x 4..10, y 4..24
    EXPECT_PIXEL(p, 4, 4, kRed);
    EXPECT_PIXEL(p, 6, 6, kRed);
    EXPECT_PIXEL(p, 7, 4, kGreen);
    EXPECT_PIXEL(p, 9, 7, kGreen);
    EXPECT_PIXEL(p, 5, 14, kGrey);
    EXPECT_PIXEL(p, 8, 14, kGrey);
    EXPECT_PIXEL(p, 4, 23, kBlue);
    EXPECT_PIXEL(p, 9, 23, kYellow);
    EXPECT_PIXEL(p, 10, 14, kBlack);
}

TEST_F(NineSliceSpriteTest, UnevenCapsFollowTheCentreRectangle) {
    // Centre rectangle x 2..10, y 4..8 from the top: left cap 2, right 2, top 4, bottom 4.
    NineSliceSprite* s = make(Size(30, 30), Rect(2, 4, 8, 4));
    ASSERT_NE(s, nullptr);
    Pixels p = render(s); // x 4..34
    // The 2-pixel left cap shows texels 0..1 (red corner), then the stretched middle
    // columns start with the rest of the red corner (texels 2..3), squeezed into the edge.
    EXPECT_PIXEL(p, 4, 4, kRed);
    EXPECT_PIXEL(p, 5, 7, kRed);
    EXPECT_PIXEL(p, 33, 4, kGreen);
    EXPECT_PIXEL(p, 32, 7, kGreen);
    EXPECT_PIXEL(p, 19, 19, kWhite);
    EXPECT_PIXEL(p, 4, 19, kGrey);
}

} // namespace
} // namespace qx::test
