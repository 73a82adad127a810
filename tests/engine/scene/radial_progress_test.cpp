// RadialProgress: the swept area for percentages in both directions, the midpoint, and bars.
#include "engine/scene/RadialProgress.h"
#include "tests/support/RenderTest.h"
#include <cmath>

namespace qx::test {
namespace {

const Color4B kBlack(0, 0, 0, 255), kWhite(255, 255, 255, 255);

class RadialProgressTest : public RenderTest {
protected:
    RadialProgress* make() {
        Sprite* sprite = Sprite::createWithTexture(solidTexture(40, 40, kWhite));
        RadialProgress* p = RadialProgress::create(sprite);
        p->setPosition(32, 32); // anchor in the middle: covers 12..52
        return p;
    }
};

TEST_F(RadialProgressTest, SweepsClockwiseFromTwelveOrCounterClockwiseWhenReversed) {
    for (bool reverse : {false, true}) {
        for (float percentage : {25.f, 40.f, 62.5f, 90.f, 100.f}) {
            SCOPED_TRACE(testing::Message() << percentage << "%" << (reverse ? " reversed" : ""));
            RadialProgress* progress = make();
            progress->setReverseDirection(reverse);
            progress->setPercentage(percentage);
            Pixels p = render(progress);
            const float sweep = percentage * 3.6f;
            // Points on a circle around the midpoint, every 10 degrees (clockwise from 12).
            for (int degrees = 5; degrees < 360; degrees += 10) {
                float along = reverse ? 360.f - float(degrees) : float(degrees);
                if (std::fabs(along - sweep) < 6.f) continue; // too close to the edge of the sweep
                float a = degreesToRadians(float(degrees));
                int x = int(std::floor(32.f + 15.f * std::sin(a)));
                int y = int(std::floor(32.f + 15.f * std::cos(a)));
                SCOPED_TRACE(testing::Message() << "at " << degrees << " degrees");
                EXPECT_PIXEL(p, x, y, along < sweep ? kWhite : kBlack);
            }
            EXPECT_PIXEL(p, 8, 32, kBlack);
        }
    }
}

TEST_F(RadialProgressTest, NothingAtZeroAndClampedPercentages) {
    RadialProgress* progress = make();
    progress->setPercentage(-10);
    EXPECT_EQ(progress->getPercentage(), 0.f);
    Pixels p = render(progress);
    EXPECT_PIXEL(p, 40, 40, kBlack);
    EXPECT_EQ(renderer().getDrawCalls(), 0u);
    progress->setPercentage(250);
    EXPECT_EQ(progress->getPercentage(), 100.f);
}

TEST_F(RadialProgressTest, TheSweepTurnsAroundTheMidpoint) {
    RadialProgress* progress = make();
    // From the bottom-left corner, 12 o'clock runs up the left edge and 90 degrees reach the
    // bottom edge: 12.5 % (45 degrees) covers the part above the diagonal.
    progress->setMidpoint(Vec2(0, 0));
    progress->setPercentage(12.5f);
    Pixels p = render(progress);
    EXPECT_PIXEL(p, 16, 40, kWhite);
    EXPECT_PIXEL(p, 30, 48, kWhite);
    EXPECT_PIXEL(p, 40, 16, kBlack);
    EXPECT_PIXEL(p, 48, 30, kBlack);
    progress->setPercentage(25.f);
    p = render(progress);
    EXPECT_PIXEL(p, 48, 14, kWhite);
    EXPECT_PIXEL(p, 14, 48, kWhite);

    // Reversed, the sweep turns left from 12 o'clock: out of the square until 270 degrees,
    // then it comes in from the bottom edge; at 87.5 % all but the part above the diagonal.
    progress->setReverseDirection(true);
    progress->setPercentage(50.f);
    p = render(progress);
    EXPECT_PIXEL(p, 32, 32, kBlack);
    EXPECT_PIXEL(p, 40, 16, kBlack);
    progress->setPercentage(87.5f);
    p = render(progress);
    EXPECT_PIXEL(p, 40, 16, kWhite);
    EXPECT_PIXEL(p, 48, 30, kWhite);
    EXPECT_PIXEL(p, 16, 40, kBlack);
    EXPECT_PIXEL(p, 30, 48, kBlack);

    // A gauge from the bottom centre: a quarter turn fills the right half.
    progress->setReverseDirection(false);
    progress->setMidpoint(Vec2(0.5f, 0));
    progress->setPercentage(25.f);
    p = render(progress);
    EXPECT_PIXEL(p, 40, 30, kWhite);
    EXPECT_PIXEL(p, 50, 14, kWhite);
    EXPECT_PIXEL(p, 24, 30, kBlack);
}

TEST_F(RadialProgressTest, BarsGrowFromTheirMidpointAlongTheChangeRate) {
    struct Case {
        Vec2 midpoint, rate;
        bool reverse;
        std::vector<std::pair<int, int>> filled, empty;
    };
    // At 50 %: the sprite covers 12..52.
    const Case cases[] = {
        {Vec2(0, 0.5f), Vec2(1, 0), false, {{14, 32}, {30, 50}}, {{34, 32}, {50, 14}}},
        {Vec2(1, 0.5f), Vec2(1, 0), false, {{34, 32}, {50, 14}}, {{14, 32}, {30, 50}}},
        {Vec2(0, 0.5f), Vec2(1, 0), true, {{34, 32}, {50, 14}}, {{14, 32}, {30, 50}}},
        {Vec2(0.5f, 0), Vec2(0, 1), false, {{14, 14}, {50, 30}}, {{14, 34}, {50, 50}}},
        {Vec2(0.5f, 0.5f), Vec2(1, 0), false, {{32, 14}, {40, 50}}, {{14, 32}, {50, 32}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "midpoint " << c.midpoint.x << "," << c.midpoint.y << " rate " << c.rate.x
                                        << "," << c.rate.y << (c.reverse ? " reversed" : ""));
        RadialProgress* progress = make();
        progress->setType(RadialProgress::Type::Bar);
        progress->setMidpoint(c.midpoint);
        progress->setBarChangeRate(c.rate);
        progress->setReverseDirection(c.reverse);
        progress->setPercentage(50);
        Pixels p = render(progress);
        for (auto [x, y] : c.filled)
            EXPECT_PIXEL(p, x, y, kWhite);
        for (auto [x, y] : c.empty)
            EXPECT_PIXEL(p, x, y, kBlack);
    }
}

TEST_F(RadialProgressTest, ColourAndOpacityOfTheNodeApply) {
    RadialProgress* progress = make();
    progress->setPercentage(100);
    progress->setColor(Color3B(255, 0, 0));
    progress->setOpacity(128);
    Pixels p = render(progress);
    EXPECT_PIXEL(p, 32, 32, Color4B(128, 0, 0, 255));
}

} // namespace
} // namespace qx::test
