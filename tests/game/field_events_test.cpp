// How balls, blocks and the HUD reach their play field without a global: blocks find the field
// they stand in, a counted ball reports to the field it entered and never to one that is gone,
// and GameManager finds the field in its parent layer only.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "game/fieldEvents.h"
#include "game/spBlockCircle.h"
#include "game/ui/chanceLabel.h"
#include "tests/game/GameFieldFixture.h"

using namespace qx;

namespace {

class FieldEventsTest : public GameFieldTest {
protected:
    // A counted ball standing in the field (no body: nothing but the test removes it).
    spBall* countedBall() {
        spBall* ball = spBall::create(-1, true);
        ball->setPosition(320, 500);
        field()->addChild(ball, gameLayer::kBallZ);
        return ball;
    }
};

TEST_F(FieldEventsTest, ABlockReportsToTheFieldItStandsInAndNowhereElse) {
    startNewGame();
    spBall* ball = spBall::create(-1, false);
    ball->setPosition(320, 560);
    field()->addChild(ball);

    spBlockCircle* onField = spBlockCircle::create(Vec2(320, 500), 5, -1, -1, 0);
    field()->getBlockContainer()->addChild(onField, gameLayer::kBlockZ);
    EXPECT_EQ(fieldEvents::of(onField), field());
    const int score = field()->getTurnScore();
    EXPECT_TRUE(onField->collision(ball));
    EXPECT_EQ(field()->getTurnScore(), score + 1);

    // A block beside the field, and one on nothing, tell nobody.
    Node* elsewhere = Node::create();
    mainScene::_this->addChild(elsewhere);
    spBlockCircle* beside = spBlockCircle::create(Vec2(320, 500), 5, -1, -1, 0);
    elsewhere->addChild(beside);
    RefPtr<spBlockCircle> loose(spBlockCircle::create(Vec2(320, 500), 1, -1, -1, 0));
    EXPECT_EQ(fieldEvents::of(beside), nullptr);
    EXPECT_EQ(fieldEvents::of(loose.get()), nullptr);
    EXPECT_EQ(fieldEvents::of(nullptr), nullptr);
    EXPECT_TRUE(beside->collision(ball));
    EXPECT_FALSE(loose->collision(ball));
    EXPECT_EQ(field()->getTurnScore(), score + 1) << "neither hit scored on the field";

    EXPECT_EQ(countedBall()->getField(), field());
    spBall* outside = spBall::create(-1, true);
    elsewhere->addChild(outside);
    EXPECT_EQ(outside->getField(), nullptr);
    outside->removeFromParent();
}

TEST_F(FieldEventsTest, ABallThatOutlivesItsFieldReportsToNobody) {
    startNewGame();
    spBall::_ballList.clear();
    // One ball still on the field, one taken off it before the field goes: both are the old
    // field's and both outlive it.
    RefPtr<spBall> onField(countedBall());
    RefPtr<spBall> offField(countedBall());
    offField->removeFromParent();
    ASSERT_EQ(spBall::_ballList.size(), 2u);
    gm()->changeScene(SCENE_MAIN, false);
    EXPECT_EQ(field(), nullptr);
    EXPECT_TRUE(spBall::_ballList.empty()) << "the field unlisted every ball that reports to it";

    gm()->startGame(-1, "");
    ASSERT_TRUE(runUntil([] { return field() && field()->isAiming(); }, 600));
    const std::size_t actions = field()->getNumberOfRunningActions();
    onField = nullptr;
    offField = nullptr;
    EXPECT_TRUE(field()->isTurnEndArmed()) << "the new field's turn was not ended";
    EXPECT_EQ(field()->getNumberOfRunningActions(), actions);
}

TEST_F(FieldEventsTest, AFieldDestroyedWithoutCleanupIsNotCalledByTheBallsDyingWithIt) {
    startNewGame();
    spBall::_ballList.clear();
    for (int i = 0; i < 3; ++i)
        countedBall();
    RefPtr<gameLayer> held(field());
    held->removeFromParentAndCleanup(false);
    EXPECT_EQ(field(), nullptr) << "out of the parent layer";
    EXPECT_EQ(spBall::_ballList.size(), 3u) << "no cleanup ran";
    held = nullptr; // the field, and with it its balls, go once its own actions let it
    step(120);
    AutoreleasePool::drain();
    EXPECT_TRUE(spBall::_ballList.empty());
}

TEST_F(FieldEventsTest, GameManagerFindsTheFieldOnlyInItsLiveParentLayer) {
    EXPECT_EQ(gm()->getGameLayer(), nullptr) << "no parent layer yet";
    startNewGame();
    gameLayer* shown = gm()->getGameLayer();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getParent(), gm()->getParentLayer());
    gm()->pushScene(SCENE_OPTIONS);
    EXPECT_EQ(gm()->getGameLayer(), shown) << "kept under a pushed screen";
    gm()->popScene();
    gm()->changeScene(SCENE_MAIN, false);
    EXPECT_EQ(gm()->getGameLayer(), nullptr);

    gm()->startGame(-1, "");
    ASSERT_NE(gm()->getGameLayer(), nullptr);
    Engine::getInstance()->replaceScene(Scene::create());
    step(2);
    EXPECT_EQ(gm()->getParentLayer(), nullptr) << "the main scene is gone";
    EXPECT_EQ(gm()->getGameLayer(), nullptr);
}

TEST_F(FieldEventsTest, TheChanceButtonDropsItsBombThroughTheFieldsHandler) {
    startNewGame();
    ASSERT_EQ(field()->getBombs().getBombChances(), 1u);
    ASSERT_NE(spBlockBase::getBombChancePos(), Vec2::zero());
    field()->getHud().getChanceButton()->onClick();
    EXPECT_EQ(field()->getBombs().getBombChances(), 0u);
    EXPECT_EQ(lastEffect(), 508);

    // A button no field handles drops nothing.
    chanceLabel* loose = chanceLabel::create();
    mainScene::_this->addChild(loose);
    loose->setChanceCnt(2, false);
    const auto effects = playedSound()->effectsPlayed();
    loose->onClick();
    loose->useChance();
    EXPECT_EQ(playedSound()->effectsPlayed(), effects);
    loose->removeFromParent();
}

TEST_F(FieldEventsTest, ATapOnTheChanceButtonClicksBeforeTheBombDrops) {
    startNewGame();
    chanceLabel* button = field()->getHud().getChanceButton();
    ASSERT_NE(button, nullptr);
    const Vec2 at = button->getParent()->convertToWorldSpace(button->getPosition());
    playedSound()->clearPlayedEffects();
    tap(at, at);
    std::vector<int> ids;
    for (const SoundManager::PlayedEffect& e : playedSound()->playedEffects())
        ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<int>{500, 508}));
    EXPECT_EQ(field()->getBombs().getBombChances(), 0u);
}

} // namespace
