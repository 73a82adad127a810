/*
 * Drives the game through its screens and checks what stands after each move: the current screen
 * id, the overlay, the play field and the stack of screens to go back to. A push stacks the screen
 * being left, unless it is the in-game menu, and a pop returns to the last one stacked. This state
 * sits in the object behind gm() and in singletons, so tests about start-up set file names before
 * runMainScene, which reads them. A plain table at the end covers version comparison.
 */
#include "engine/core/View.h"
#include "game/flow/introScene.h"
#include "game/gameLayer.h"
#include "game/ui/baseOverlay.h"
#include "tests/game/flow/GameFlowFixture.h"
#include <fstream>

namespace {

class ScreenFlow : public GameFlowTest {};

TEST_F(ScreenFlow, MainSceneShowsTheMainMenuWithAnEmptyStack) {
    runMainScene();
    EXPECT_EQ(gm()->getCurScene(), SCENE_MAIN);
    ASSERT_NE(gm()->getCurOverlay(), nullptr);
    EXPECT_EQ(gm()->getCurOverlay()->getParent(), mainScene::_this);
    EXPECT_EQ(gm()->getCurOverlay()->getLocalZOrder(), 1000);
    EXPECT_FALSE(gm()->hasPopupScene());
    EXPECT_EQ(gm()->getGameLayer(), nullptr);
}

TEST_F(ScreenFlow, PushingTheShownScreenDoesNothing) {
    runMainScene();
    gm()->pushScene(SCENE_SKIN);
    baseOverlay* skin = gm()->getCurOverlay();
    // The one stacked entry is the main screen. Stacking the skin screen on itself would make the
    // player close it twice.
    gm()->pushScene(SCENE_SKIN);
    EXPECT_EQ(gm()->getSceneStack().size(), 1u);
    EXPECT_EQ(gm()->getCurOverlay(), skin);
}

TEST_F(ScreenFlow, OptionsFromTheInGameMenuReturnToThePlayFieldResumed) {
    runMainScene();
    gm()->startGame(-1, "");
    gameLayer* field = gm()->getGameLayer();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getLocalZOrder(), 500);
    EXPECT_EQ(gm()->getCurOverlay(), nullptr) << "the play field has no overlay";

    gm()->pushScene(SCENE_MENU);
    EXPECT_TRUE(field->isSelfPaused());
    EXPECT_EQ(gm()->getSceneStack(), (std::deque<int>{SCENE_GAME}));
    // The push to the menu stacked SCENE_GAME and paused the field. Options now takes the menu's
    // place without stacking it, so a single pop skips the menu and lands in the game.
    gm()->pushScene(SCENE_OPTIONS);
    EXPECT_EQ(gm()->getSceneStack(), (std::deque<int>{SCENE_GAME})) << "the menu is never stacked";
    EXPECT_EQ(gm()->getCurScene(), SCENE_OPTIONS);

    gm()->popScene();
    EXPECT_EQ(gm()->getCurScene(), SCENE_GAME);
    EXPECT_EQ(gm()->getGameLayer(), field) << "kept, not rebuilt";
    EXPECT_FALSE(field->isSelfPaused());
    EXPECT_FALSE(gm()->hasPopupScene());
    EXPECT_EQ(_adsManager::getInstance()->fullAdsRequests(), 1) << "closing a stacked screen asks for an ad";
    EXPECT_TRUE(_adsManager::getInstance()->lastRequestCounted());
}

TEST_F(ScreenFlow, PopToAScreenOtherThanMainOrGameAsksForNoAd) {
    runMainScene();
    gm()->startGame(-1, "");
    gm()->pushScene(SCENE_SKIN);
    // The back of the deque is the next screen to return to: from {GAME, SKIN} the pop shows the
    // skin screen and leaves {GAME}.
    gm()->pushScene(SCENE_OPTIONS); // skin is stacked: it is not the menu
    EXPECT_EQ(gm()->getSceneStack(), (std::deque<int>{SCENE_GAME, SCENE_SKIN}));
    gm()->popScene();
    EXPECT_EQ(gm()->getCurScene(), SCENE_SKIN);
    EXPECT_EQ(_adsManager::getInstance()->fullAdsRequests(), 0);
    // True means a stacked screen was there to return to. The second call finds the stack empty
    // and gives false.
    EXPECT_TRUE(gm()->closePopupScene());
    EXPECT_EQ(gm()->getCurScene(), SCENE_GAME);
    EXPECT_FALSE(gm()->closePopupScene());
}

TEST_F(ScreenFlow, NoAdWithoutNetwork) {
    PlatformManager::getInstance()->setNetworkAvailable(false);
    runMainScene();
    gm()->pushScene(SCENE_OPTIONS);
    // This pop lands on the main screen, which would normally ask for an ad, so the zero count
    // comes from the missing network.
    gm()->popScene();
    EXPECT_EQ(_adsManager::getInstance()->fullAdsRequests(), 0);
    EXPECT_FALSE(gm()->showFullAds(true));
}

TEST_F(ScreenFlow, GameOverLeavesTheFieldAndRetryBuildsANewOne) {
    runMainScene();
    gm()->startGame(-1, "");
    gameLayer* field = gm()->getGameLayer();
    gm()->changeScene(SCENE_GAMEOVER, false);
    EXPECT_EQ(gm()->getGameLayer(), field);
    // Unlike the in-game menu, the game-over screen lies over a field that is kept but not paused.
    EXPECT_FALSE(field->isSelfPaused());
    ASSERT_NE(gm()->getCurOverlay(), nullptr);
    gm()->gameRestart();
    EXPECT_NE(gm()->getGameLayer(), nullptr);
    EXPECT_NE(gm()->getGameLayer(), field);
    EXPECT_EQ(gm()->getCurScene(), SCENE_GAME);
    EXPECT_FALSE(gm()->isGameContinueMode());
    EXPECT_EQ(gm()->getCurOverlay(), nullptr);
    int fields = 0;
    // Counting the children catches an old field still attached to the main scene, which
    // getGameLayer() alone would not reveal.
    for (qx::Node* child : mainScene::_this->getChildren())
        fields += dynamic_cast<gameLayer*>(child) != nullptr;
    EXPECT_EQ(fields, 1) << "the old field is gone, one new field stands";
}

// A tap on the game-over screen in its first 0.6 s is taken for a late one of the last turn;
// after that a tap anywhere but on its buttons goes back to the main menu (with the click).
TEST_F(ScreenFlow, AGameOverScreenTakesATapAnywhereBackToTheMainMenuAfterAMoment) {
    runMainScene();
    gm()->startGame(-1, "");
    gm()->changeScene(SCENE_GAMEOVER, false);
    // Below the retry button and the hint.
    const qx::Vec2 middle = qx::Engine::getInstance()->getView()->designToWindow(qx::Vec2(320, 150));
    auto tap = [&] {
        // Both touch events are only queued here, so one frame has to run before their effect can
        // be checked.
        qx::Engine::getInstance()->queueTouchBegan(3, middle);
        qx::Engine::getInstance()->queueTouchEnded(3, middle);
        step(1, 1.f / 60.f);
    };
    // 18 frames and the one inside tap() make about 0.32 s, still under 0.6 s. The 24 further
    // frames below bring the second tap to about 0.72 s.
    step(18, 1.f / 60.f);
    tap();
    EXPECT_EQ(gm()->getCurScene(), SCENE_GAMEOVER) << "too early";
    EXPECT_NE(gm()->getGameLayer(), nullptr);
    step(24, 1.f / 60.f);
    lastEffect();
    // Forgetting the earlier effects ensures that the 500 read below was played by the second tap.
    SoundManager::getInstance()->clearPlayedEffects();
    tap();
    EXPECT_EQ(gm()->getCurScene(), SCENE_MAIN);
    EXPECT_EQ(gm()->getGameLayer(), nullptr);
    EXPECT_EQ(lastEffect(), 500);
}

TEST_F(ScreenFlow, GameOverHandsTheLostGameToTheContinueFile) {
    runMainScene();
    gm()->startGame(-1, "");
    // Named only after the start, so the field itself was not built from this file. Game over then
    // moves the name from the current slot to the continue slot.
    gm()->setCurGameDataFileName("20261223120000.dat");
    gm()->changeScene(SCENE_GAMEOVER, false);
    EXPECT_EQ(gm()->getContinueGameDataFileName(), "20261223120000.dat");
    EXPECT_EQ(gm()->getCurGameDataFileName(), "") << "the next start must not resume a lost game";
}

TEST_F(ScreenFlow, ContinueStartsFromTheContinueFileWithTheFlagSet) {
    runMainScene();
    gm()->setContinueGameDataFileName("c_123.dat");
    gm()->startGame(2, "");
    gm()->changeScene(SCENE_GAMEOVER, false);
    gm()->gameContinue();
    EXPECT_TRUE(gm()->isGameContinueMode());
    EXPECT_EQ(gm()->continuedGameFlag, 1);
    EXPECT_EQ(gm()->getSavePointIdx(), 2);
    ASSERT_NE(gm()->getGameLayer(), nullptr);
    EXPECT_EQ(gm()->getGameLayer()->getGameFilePath(), gm()->getContinueGameDataFullPath());
}

TEST_F(ScreenFlow, ChangeToMainClearsTheStackAndRemovesTheField) {
    runMainScene();
    gm()->startGame(-1, "");
    gm()->pushScene(SCENE_MENU);
    // Opening the menu left SCENE_GAME on the stack. If it stayed there, the main menu would count
    // as a popup over a field that no longer exists.
    gm()->changeScene(SCENE_MAIN, false);
    EXPECT_FALSE(gm()->hasPopupScene());
    EXPECT_EQ(gm()->getGameLayer(), nullptr);
}

TEST_F(ScreenFlow, RefreshRebuildsTheOverlayAndKeepsTheStack) {
    runMainScene();
    gm()->pushScene(SCENE_OPTIONS);
    // The reference keeps the old overlay alive after it is closed, so its parent can still be
    // read and the new overlay cannot reuse its address.
    qx::RefPtr<baseOverlay> old = gm()->getCurOverlay();
    gm()->refreshPopupScene();
    EXPECT_EQ(gm()->getCurScene(), SCENE_OPTIONS);
    EXPECT_NE(gm()->getCurOverlay(), old.get());
    EXPECT_EQ(old->getParent(), nullptr) << "the old overlay was closed";
    EXPECT_EQ(gm()->getSceneStack(), (std::deque<int>{SCENE_MAIN}));
}

TEST_F(ScreenFlow, UnknownScreenClosesTheOverlayAndShowsNothing) {
    runMainScene();
    // The id is recorded as current even though no overlay is built for it.
    gm()->changeScene(3, false);
    EXPECT_EQ(gm()->getCurScene(), 3);
    EXPECT_EQ(gm()->getCurOverlay(), nullptr);
}

TEST_F(ScreenFlow, AnInterruptedGameOnDiskGoesOnAtOnce) {
    gm()->setCurGameDataFileName("g_1.dat");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // runMainScene looks for it. The name must be set first because the path is built from it.
    std::ofstream(gm()->getCurGameDataFullPath()) << "saved";
    runMainScene();
    EXPECT_EQ(gm()->getCurScene(), SCENE_GAME);
    ASSERT_NE(gm()->getGameLayer(), nullptr);
    EXPECT_EQ(gm()->getGameLayer()->getGameFilePath(), gm()->getCurGameDataFullPath());
}

TEST_F(ScreenFlow, AMissingGameFileShowsTheMainMenu) {
    gm()->setCurGameDataFileName("gone.dat");
    runMainScene();
    EXPECT_EQ(gm()->getCurScene(), SCENE_MAIN);
}

TEST(VersionCompare, AsTable) {
    struct Case {
        const char* a;
        const char* b;
        int want;
    };
    // Parts compare as numbers, so 1.9 is below 1.10. A missing part, an empty one or one without
    // digits counts as 0: "1.2" equals "1.2.0", and "1..2" equals "1.0.2".
    const Case cases[] = {
        {"1.2", "1.2.0", 0}, {"1.9", "1.10", -1}, {"2", "1.9.9", 1},    {"1.0.0", "1.0.1", -1},
        {"", "0.0.0", 0},    {"abc", "0", 0},     {"1.x", "1.0", 0},    {"1.2.3", "1.2", 1},
        {"0.0.0", "", 0},    {"10", "9", 1},      {"1..2", "1.0.2", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(introScene::compareVersion(c.a, c.b), c.want) << c.a << " vs " << c.b;
}

} // namespace
