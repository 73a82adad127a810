// The aim guide's dot stream, the help arrow and the first-play tutorial.
#include "engine/base/RefPtr.h"
#include "engine/scene/Sprite.h"
#include "game/spGuideArrow.h"
#include "tests/game/GameFieldFixture.h"
#include <algorithm>
#include <vector>

using namespace qx;

namespace {

class GuidesTest : public GameFieldTest {
protected:
    static std::vector<Node*> dots(Node* arrow) {
        return std::vector<Node*>(arrow->getChildren().begin(), arrow->getChildren().end());
    }
};

TEST_F(GuidesTest, TheGuideStartsWithFourteenEvenlySpacedShrinkingDots) {
    runMainScene();
    RefPtr<spGuideArrow> arrow(spGuideArrow::create());
    const std::vector<Node*> d = dots(arrow.get());
    ASSERT_EQ(d.size(), 14u);
    for (std::size_t i = 0; i < d.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(d[i]->getPositionX(), 0);
        EXPECT_NEAR(d[i]->getPositionY(), 300.f * float(i) / 14.f, 1e-3);
        EXPECT_NEAR(d[i]->getScale(), (14.f - float(i)) / 14.f * 0.1f + 0.02f, 1e-5);
        EXPECT_EQ(d[i]->getLocalZOrder(), 10);
        EXPECT_EQ(static_cast<Sprite*>(d[i])->getColor(), Color3B(255, 255, 160));
    }
    EXPECT_NEAR(d.back()->getScale(), 0.0271f, 1e-4);
}

TEST_F(GuidesTest, AtAnyPlaySpeedTheDotsKeepTheirSpacingAndTravelFasterWithTheSpeed) {
    runMainScene();
    for (float speed : {1.f, 2.f}) {
        SCOPED_TRACE(speed);
        gm()->setPlaySpeed(speed);
        RefPtr<spGuideArrow> arrow(spGuideArrow::create());
        mainScene::_this->addChild(arrow.get());
        step(240); // long enough for every first dot to be gone
        std::vector<Node*> d = dots(arrow.get());
        std::sort(d.begin(), d.end(), [](Node* a, Node* b) { return a->getPositionY() > b->getPositionY(); });
        ASSERT_GE(d.size(), 13u);
        ASSERT_LE(d.size(), 15u);
        for (std::size_t i = 1; i < d.size(); ++i)
            EXPECT_NEAR(d[i - 1]->getPositionY() - d[i]->getPositionY(), 300.f / 14.f, 2.5f) << i;
        // 300 points in 5 s at play speed 1: 60 points a second, 120 at play speed 2.
        Node* watched = d[d.size() / 2];
        RefPtr<Node> keep(watched);
        const float y0 = watched->getPositionY();
        step(30);
        EXPECT_NEAR(watched->getPositionY() - y0, 0.5f * 60.f * speed, 1.f);
        EXPECT_LT(watched->getScale(), 0.12f);
        arrow->removeFromParent();
    }
}

} // namespace
