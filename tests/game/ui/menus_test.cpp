// The main menu, the game-over screen with its continue offer, and the save-point picker:
// layout by the number of save points, the countdown and the once-per-game offer, the price
// of a save-point start (charged once, refused without jewels, paid by a watched video).
#include "_common/LocalizeManager.h"
#include "_common/StrUtil.h"
#include "engine/base/RefPtr.h"
#include "engine/core/View.h"
#include "engine/scene/Label.h"
#include "engine/scene/RadialProgress.h"
#include "game/ui/alertBox.h"
#include "game/ui/ballMulti.h"
#include "game/ui/bestScore.h"
#include "game/ui/btnClassRanking.h"
#include "game/ui/btnClassRate.h"
#include "game/ui/highScoreLabel.h"
#include "game/ui/jewelLabel.h"
#include "game/ui/jewelShopBtn.h"
#include "game/ui/overlayGameOver.h"
#include "game/ui/overlayMain.h"
#include "game/ui/savePoint.h"
#include "game/ui/savePointBtn.h"
#include "game/ui/titleFrameNode.h"
#include "game/ui/uiFontLabel.h"
#include "tests/common/RecordingHostBridge.h"
#include "tests/game/GameFieldFixture.h"
#include <memory>

using namespace qx;

namespace {

// Rewarded videos on demand: show() starts one, finish() ends it.
struct TestVideos : _adsManager::VideoSource {
    bool ready = true;
    // Counts the starts. The tests compare it before and after a tap to see whether a second video
    // was started.
    int shows = 0;
    // Holds the caller's callback from show() until finish(), and is empty while no video plays.
    std::function<void(bool)> ended;
    // The answer does not change while a video plays, so it is up to the caller not to start a
    // second one.
    bool isReady() override { return ready; }
    // Reports a successful start at once and leaves the end to finish(), so a test can run frames
    // while the video plays. Another start before finish() would replace the stored callback, and
    // the first caller would never hear of the end.
    bool show(std::function<void(bool)> done) override {
        ++shows;
        ended = std::move(done);
        return true;
    }
    void finish(bool rewarded) {
        // The callback is moved out and the member cleared before the call, because the callback
        // may change the scene or start another video, which would store a new one. A second
        // finish() in a row does nothing.
        auto done = std::move(ended);
        ended = nullptr;
        if (done) done(rewarded);
    }
};

// Each test starts with the network on, since the continue offer and the paid video depend on it.
// The accessors return the overlay of the moment, or null if another kind is shown, so they are
// asked again after a scene change.
class Menus : public GameFieldTest {
protected:
    void SetUp() override {
        GameFieldTest::SetUp();
        PlatformManager::getInstance()->setNetworkAvailable(true);
    }
    void TearDown() override {
        // The platform manager is a singleton, so the setting would otherwise carry over into the
        // next test.
        PlatformManager::getInstance()->setNetworkAvailable(false);
        GameFieldTest::TearDown();
    }
    // The test keeps the returned pointer to count the starts and to end the videos that the game
    // begins through the ads manager.
    std::shared_ptr<TestVideos> installVideos() {
        auto videos = std::make_shared<TestVideos>();
        _adsManager::getInstance()->setVideoSource(videos);
        return videos;
    }
    static overlayMain* menu() { return dynamic_cast<overlayMain*>(gm()->getCurOverlay()); }
    static overlayGameOver* gameOver() { return dynamic_cast<overlayGameOver*>(gm()->getCurOverlay()); }
    // Fills the first count slots with distinct save points, each with its file on disk.
    void fillSavePoints(int count) {
        // The values differ from slot to slot so that a mix-up shows. Slot 0 gets step 10, score
        // 1000 and 3 balls, slot 2 gets step 12, score 3000 and 5 balls. Slots from count on are
        // left as they are.
        for (int i = 0; i < count; ++i) {
            savePointData d;
            d.step = 10u + unsigned(i);
            d.score = 1000u * unsigned(i + 1);
            d.perfect = unsigned(i + 1);
            d.ballCnt = 3 + i;
            d.gameDataFileName = "p_2026010112000" + std::to_string(i) + ".dat";
            gm()->setSavePointForTesting(i, d);
        }
    }
    // The menu rebuilt from the stored state.
    void showMenu() {
        // The main scene is refreshed if it is already the current one, and changed to otherwise.
        // In both cases the menu is built anew, so pointers into the old one must not be used
        // after this call.
        if (gm()->getCurScene() == SCENE_MAIN)
            gm()->refreshPopupScene();
        else
            gm()->changeScene(SCENE_MAIN, false);
        ASSERT_NE(menu(), nullptr);
        step();
    }
    // A game lost with this score and perfect count: the game-over screen over its field.
    void loseGame(std::uint64_t score, std::uint64_t perfect) {
        // The order matters: starting the game creates the field whose record is filled in next,
        // and the game-over screen shows that record, so it has to be complete before the scene
        // changes. Best values are not set here, a test that needs them sets them beforehand.
        gm()->startGame(-1, "");
        ASSERT_NE(field(), nullptr);
        field()->gameRecord().score = score;
        field()->gameRecord().perfect = perfect;
        gm()->changeScene(SCENE_GAMEOVER, false);
        ASSERT_NE(gameOver(), nullptr);
    }
    static Vec2 worldCentre(Node* node) {
        return node->convertToWorldSpace(Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
    }
    // A tap, then one more frame: effects are played from the main-thread queue.
    void tapAt(const Vec2& p) {
        tap(p, p);
        step();
    }
};

TEST_F(Menus, TheMenuLayoutFollowsTheNumberOfSavePoints) {
    // The rows have to run in rising order, because fillSavePoints() adds slots and does not clear
    // any. The buttons stand 198 apart around 300: one at 300, two at 300 - 99 and 300 + 99, three
    // at 102, 300 and 498.
    struct Case {
        int savePoints;
        float playHeight, gapToBest, gapToPlay;
        std::vector<float> buttonX;
    } cases[] = {{0, 140, 180, 200, {}},
                 {1, 90, 100, 120, {300}},
                 {2, 90, 100, 120, {201, 399}},
                 {3, 90, 100, 120, {102, 300, 498}}};
    // The best display is hidden while the best is 0, so a score is set before the layout is
    // checked.
    gm()->setHighScore(5000);
    runMainScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savePoints);
        fillSavePoints(c.savePoints);
        showMenu();
        overlayMain* m = menu();
        ASSERT_NE(m->getTitle(), nullptr);
        ASSERT_NE(m->getBest(), nullptr);
        ASSERT_NE(m->getPlayButton(), nullptr);
        EXPECT_EQ(m->getSavePointCount(), c.savePoints);
        EXPECT_EQ(m->getPlayButton()->getContentSize(), Size(300, c.playHeight));
        EXPECT_FLOAT_EQ(m->getTitle()->getPositionY() - m->getBest()->getPositionY(), c.gapToBest);
        EXPECT_FLOAT_EQ(m->getBest()->getPositionY() - m->getPlayButton()->getPositionY(), c.gapToPlay);
        EXPECT_EQ(m->getSavePoint() != nullptr, c.savePoints > 0);
        EXPECT_EQ(m->getRateButton() != nullptr, c.savePoints > 0) << "the rating star comes with the picker";
        if (m->getRateButton()) {
            EXPECT_FLOAT_EQ(m->getRateButton()->getPositionY(), m->getBest()->getPositionY());
            EXPECT_FLOAT_EQ(m->getRateButton()->getScale(), 0.66f);
        }
        if (savePoint* picker = m->getSavePoint()) {
            // With the anchor at the top edge, checked on the next line, the 60 is measured from
            // the play button's position down to the top of the picker.
            EXPECT_FLOAT_EQ(m->getPlayButton()->getPositionY() - picker->getPositionY(), 60);
            EXPECT_EQ(picker->getAnchorPoint(), Vec2(0.5f, 1));
            // An assert, because the loop below takes its bounds from the expected list and
            // indexes the real one.
            ASSERT_EQ(picker->getButtons().size(), c.buttonX.size());
            for (std::size_t i = 0; i < c.buttonX.size(); ++i) {
                savePointBtn* b = picker->getButtons()[i];
                EXPECT_FLOAT_EQ(b->getPositionX(), c.buttonX[i]);
                EXPECT_FLOAT_EQ(b->getPositionY(), 95);
                EXPECT_EQ(b->getSlotIndex(), int(i));
                EXPECT_EQ(b->getGameFilePath(), gm()->getGameDataFullPath(gm()->getSavePoint(int(i)).gameDataFileName));
                EXPECT_EQ(b->getPriceLabel()->getNumberLabel()->getString(), "5") << "getRewardAdsCnt";
                // 3 + i repeats the ball count from fillSavePoints(), so the third button shows
                // "x5".
                EXPECT_EQ(b->getBallMulti()->getNumberLabel()->getString(), "x" + std::to_string(3 + i));
            }
        }
    }
}

TEST_F(Menus, OnALowWindowTheContentIsScaledButNotTheJewelCounter) {
    // The scale is the height divided by 960, but not more than 1: 800 gives 0.833, while 1136
    // stays at 1 and is not enlarged.
    const struct { float height, scale; } cases[] = {{1136, 1.0f}, {960, 1.0f}, {800, 800.f / 960.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        // The view gets its new size first, then the game manager reads it, and only then is the
        // scene built, since the menu is laid out for the size known at that moment.
        Engine::getInstance()->getView()->setDesignResolution(Size(640, c.height));
        gm()->refreshWinSize();
        runMainScene();
        ASSERT_NE(menu(), nullptr);
        EXPECT_FLOAT_EQ(menu()->getContent()->getScale(), c.scale);
        ASSERT_NE(menu()->getJewelCounter(), nullptr);
        EXPECT_FLOAT_EQ(menu()->getJewelCounter()->getScale(), 1.0f);
        EXPECT_EQ(menu()->getJewelCounter()->getPosition(), Vec2(640, c.height - 50));
        // Both the scene and the game manager are reset, so the next height starts with a new
        // scene and not with the menu of the last one.
        mainScene::resetForTesting();
        gm()->resetForTesting();
    }
}

TEST_F(Menus, ThePlayButtonStartsANewGameAndTheBuiltInPlayerFindsIt) {
    // Set on purpose, so that the false expected below can only come from the play button. The
    // save points are there for the same reason: the slot of -1 is then a choice and not the lack
    // of any.
    gm()->setGameContinueMode(true);
    fillSavePoints(2);
    runMainScene();
    tapAt(menu()->getPlayButtonPosition());
    EXPECT_EQ(gm()->getCurScene(), SCENE_GAME);
    EXPECT_FALSE(gm()->isGameContinueMode());
    EXPECT_EQ(gm()->getSavePointIdx(), -1);
    EXPECT_EQ(gm()->getGameFilePath(), "");
    EXPECT_EQ(SoundManager::getInstance()->lastEffect(), 500);
}

TEST_F(Menus, TheBestResultShowsANewBestOnTheNextMenu) {
    runMainScene();
    EXPECT_FALSE(menu()->getBest()->isVisible()) << "a best of 0 shows nothing";
    EXPECT_EQ(menu()->getBest()->getPerfectLabel(), nullptr);
    highScoreLabel* line = highScoreLabel::create();
    mainScene::_this->addChild(line);
    // The stored best values are still 0, so both calls set a new best. The menu on screen was
    // built before that and is rebuilt below to show them.
    line->chkScore(43210);
    line->chkPerfect(7);
    EXPECT_EQ(gm()->bestChangedFlag, 1);
    showMenu();
    bestScore* best = menu()->getBest();
    EXPECT_TRUE(best->isVisible());
    EXPECT_EQ(best->getNumberLabel()->getString(), "43,210");
    ASSERT_NE(best->getPerfectLabel(), nullptr);
    EXPECT_EQ(best->getPerfectLabel()->getString(), LocalizeManager::getInstance()->getString("TEXT_PERFECT") + ": 7");
    // Two limits hold at once: a scale of at most 0.8 and a shown width of at most 350. A result
    // wider than 350 / 0.8 = 437.5 therefore has to shrink further.
    EXPECT_LE(best->getShownWidth() * best->getScale(), 350.f + 0.01f);
    EXPECT_LE(best->getScale(), 0.8f);
}

TEST_F(Menus, TheGameOverPanelShowsTheResultAndBlinksANewBest) {
    // best is the stored value at the moment the game ends. A score equal to it counts as a new
    // best, as in the first row, because play has already raised the stored value to the score.
    const struct {
        std::uint64_t score, perfect, best;
        bool blinks;
        float maxPanel;
    } cases[] = {
        {900, 0, 900, true, 380},         // the label raised the best during play: a new best
        {900, 2, 5000, false, 380},       // not a best
        {1234567, 3, 1234567, true, 380}, // too wide: the panel stops at 380, the score shrinks
    };
    runMainScene();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        gm()->setHighScore(c.best);
        // The stored perfect count is kept 10 above the one reached, so the score alone decides
        // whether the label blinks.
        gm()->setHighPerfect(c.perfect + 10);
        loseGame(c.score, c.perfect);
        overlayGameOver* over = gameOver();
        ASSERT_NE(over->getScoreLabel(), nullptr);
        EXPECT_EQ(over->getScoreLabel()->getString(), StrUtil::toNumberCommaVal(c.score));
        // The blinking is recognised by an action running on the label.
        EXPECT_EQ(over->getScoreLabel()->getNumberOfRunningActions() > 0, c.blinks);
        EXPECT_LE(over->getPanel()->getContentSize().width, c.maxPanel);
        // 340 leaves 40 of the widest panel, 380, free beside the number. The 0.01 allows for
        // rounding when the score is shrunk to fit.
        EXPECT_LE(over->getScoreLabel()->getContentSize().width, 340.f + 0.01f);
        EXPECT_EQ(over->getPerfectLabel() != nullptr, c.perfect > 0);
        if (over->getPerfectLabel()) {
            EXPECT_EQ(over->getPerfectLabel()->getString(),
                      LocalizeManager::getInstance()->getString("TEXT_PERFECT") + ": " + std::to_string(c.perfect));
        }
        gm()->gameRestart();
    }
}

TEST_F(Menus, APerfectLineMovesTheBestResultFifteenPointsDown) {
    runMainScene();
    gm()->setHighScore(100000); // the best display without a perfect line: the panel keeps its size
    loseGame(500, 0);
    // Both values are read before the restart, because the overlay they come from goes away with
    // it.
    const float without = gameOver()->getBest()->getPositionY();
    const float panel = gameOver()->getPanel()->getContentSize().height;
    gm()->gameRestart();
    loseGame(500, 4);
    EXPECT_FLOAT_EQ(gameOver()->getPanel()->getContentSize().height, panel);
    // y grows upwards, so a positive difference means that the display moved down.
    EXPECT_FLOAT_EQ(without - gameOver()->getBest()->getPositionY(), 15);
}

TEST_F(Menus, WithoutAVideoThereIsNoOfferAndRetryShowsAtOnce) {
    runMainScene();
    // Each row lacks exactly one condition for the offer: no video, no network, or a game that was
    // already continued once.
    const struct {
        bool network, video, continued;
    } cases[] = {{true, false, false}, {false, true, false}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.network << c.video << c.continued);
        PlatformManager::getInstance()->setNetworkAvailable(c.network);
        _adsManager::getInstance()->resetRecord();
        if (c.video) installVideos();
        // Set before the game is lost, because the screen decides about its offer when it is
        // built. The tap on retry has to clear the mode again, which the third row checks.
        gm()->setGameContinueMode(c.continued);
        loseGame(10, 0);
        overlayGameOver* over = gameOver();
        EXPECT_FALSE(over->hasOffer());
        EXPECT_TRUE(over->getRetryButton()->isVisible());
        // Retry: a new game from the start.
        tapAt(worldCentre(over->getRetryButton()));
        EXPECT_EQ(gm()->getCurScene(), SCENE_GAME);
        EXPECT_FALSE(gm()->isGameContinueMode());
    }
}

TEST_F(Menus, TheCountdownShowsFiveToOneAndEndsTheOfferAtZero) {
    auto videos = installVideos();
    runMainScene();
    loseGame(10, 0);
    overlayGameOver* over = gameOver();
    ASSERT_TRUE(over->hasOffer());
    EXPECT_FALSE(over->getRetryButton()->isVisible());
    EXPECT_EQ(over->getCountLabel()->getString(), "5");
    std::vector<int> shown;
    float gauge = 0;
    bool gaugeGrows = true;
    // Six seconds of frames are more than the five the countdown takes. The limit only keeps the
    // loop from running on if the offer does not end.
    for (int frame = 0; frame < 6 * 60 && over->hasOffer(); ++frame) {
        step(1, kFrame);
        // The frame that ends the offer is not recorded, so the list holds only what was shown
        // while the offer stood and ends with 1.
        if (!over->hasOffer()) break;
        // A second is added only when it differs from the last one, so about 300 frames shrink to
        // five entries.
        if (shown.empty() || shown.back() != over->getShownSecond()) shown.push_back(over->getShownSecond());
        // Once the gauge has gone back in a single frame, this stays false to the end. Standing
        // still is allowed.
        gaugeGrows = gaugeGrows && over->getGauge()->getPercentage() >= gauge;
        gauge = over->getGauge()->getPercentage();
    }
    EXPECT_EQ(shown, (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_TRUE(gaugeGrows);
    EXPECT_FALSE(over->hasOffer()) << "the offer ends when the gauge is full";
    EXPECT_NEAR(over->getRemainingSeconds(), 0, 2 * kFrame);
    EXPECT_TRUE(over->getRetryButton()->isVisible());
    EXPECT_EQ(videos->shows, 0);
    EXPECT_EQ(gm()->getCurScene(), SCENE_GAMEOVER) << "the end of the offer leaves the screen";
}

TEST_F(Menus, ATapBesideTheButtonsReturnsToTheMenuOnlyAfterTheFirstMoment) {
    installVideos();
    runMainScene();
    loseGame(10, 0);
    const Vec2 beside(320, 150);
    tapAt(beside); // 3 frames: well inside the first 0.6 s
    EXPECT_EQ(gm()->getCurScene(), SCENE_GAMEOVER);
    EXPECT_FALSE(gameOver()->isReady());
    // Together with the first tap this makes 43 frames, enough to pass the first moment in which
    // touches beside the buttons are ignored.
    step(40);
    ASSERT_TRUE(gameOver()->isReady());
    ASSERT_NE(gameOver()->getHint(), nullptr);
    // The offer is still running here, so the tap that follows shows that leaving does not have to
    // wait for the countdown.
    EXPECT_TRUE(gameOver()->hasOffer());
    tapAt(beside);
    EXPECT_EQ(gm()->getCurScene(), SCENE_MAIN);
    EXPECT_EQ(field(), nullptr) << "the lost field is gone";
    EXPECT_EQ(SoundManager::getInstance()->lastEffect(), 500);
}

TEST_F(Menus, AWatchedVideoContinuesTheGameAndTheOfferComesOncePerGame) {
    auto videos = installVideos();
    runMainScene();
    loseGame(10, 0);
    const std::uint64_t views = gm()->getRewardViewCnt();
    // A video closed before its end: no continue, the offer is over.
    tapAt(worldCentre(gameOver()->getContinueButton()));
    ASSERT_EQ(videos->shows, 1);
    // This is longer than the whole five-second countdown, so the offer would have run out by now
    // if the time had not been stopped.
    step(6 * 60);
    EXPECT_EQ(gm()->getCurScene(), SCENE_GAMEOVER) << "the countdown waits for the video";
    videos->finish(false);
    EXPECT_EQ(gm()->getCurScene(), SCENE_GAMEOVER);
    EXPECT_FALSE(gameOver()->hasOffer());
    EXPECT_TRUE(gameOver()->getRetryButton()->isVisible());
    EXPECT_EQ(gm()->getRewardViewCnt(), views);

    // A new game: a video watched to the end continues it.
    gm()->gameRestart();
    loseGame(20, 0);
    ASSERT_TRUE(gameOver()->hasOffer());
    const std::string continueFile = gm()->getContinueGameDataFullPath();
    tapAt(worldCentre(gameOver()->getContinueButton()));
    tapAt(worldCentre(gameOver()->getContinueButton())); // a second tap while the video plays
    // One start belongs to the first game and one to this game, so the second tap started nothing.
    EXPECT_EQ(videos->shows, 2);
    videos->finish(true);
    EXPECT_EQ(gm()->getCurScene(), SCENE_GAME);
    EXPECT_TRUE(gm()->isGameContinueMode());
    // Only the video watched to its end is counted. The one broken off earlier left the number
    // unchanged.
    EXPECT_EQ(gm()->getRewardViewCnt(), views + 1);
    ASSERT_NE(field(), nullptr);
    EXPECT_EQ(field()->getGameFilePath(), continueFile);

    // The continued game is lost again: no second offer.
    gm()->changeScene(SCENE_GAMEOVER, false);
    ASSERT_NE(gameOver(), nullptr);
    EXPECT_FALSE(gameOver()->hasOffer());
    EXPECT_TRUE(gameOver()->getRetryButton()->isVisible());
}

TEST_F(Menus, ASavePointStartChargesThePriceOnceAndKeepsTheSavePoint) {
    // A start costs 5. With 12 jewels one charge leaves 7 and a second would leave 2, so this row
    // shows a double charge. With 4 or 0 nothing is taken and the menu stays.
    const struct {
        std::uint64_t jewels;
        bool starts;
        std::uint64_t left;
    } cases[] = {{5, true, 0}, {12, true, 7}, {4, false, 4}, {0, false, 0}};
    fillSavePoints(2);
    runMainScene();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jewels);
        test::LogCapture log; // the saved moments' files are not on disk
        gm()->setJewelCnt(c.jewels);
        showMenu();
        // Held: a start closes the menu, and the button is tapped once more after it.
        RefPtr<savePointBtn> button(menu()->getSavePoint()->getButtons()[1]);
        // Path and save point are noted before the taps, to be compared with the game manager's
        // values after the start.
        const std::string path = button->getGameFilePath();
        const savePointData before = gm()->getSavePoint(1);
        // A double tap: the second touch comes in the same frame as the first.
        const Vec2 at = worldCentre(button.get());
        Engine* e = Engine::getInstance();
        // The events are queued here and not through tapAt(), which would run frames between the
        // taps. The two touch ids make them two separate touches.
        e->queueTouchBegan(1, toWindow(at));
        e->queueTouchEnded(1, toWindow(at));
        e->queueTouchBegan(2, toWindow(at));
        e->queueTouchEnded(2, toWindow(at));
        step(2);
        button->onClick(); // and once more straight away
        EXPECT_EQ(gm()->getJewelCnt(), c.left);
        EXPECT_EQ(gm()->getCurScene(), c.starts ? SCENE_GAME : SCENE_MAIN);
        EXPECT_EQ(alertBox::_this, nullptr) << "no video to offer";
        if (c.starts) {
            EXPECT_TRUE(log.contains("a new game starts")) << "a missing save-point file starts a new game";
            EXPECT_EQ(gm()->getSavePointIdx(), 1);
            EXPECT_EQ(gm()->getGameFilePath(), path);
            ASSERT_NE(field(), nullptr);
            EXPECT_EQ(field()->getGameFilePath(), path);
        }
        // The save point stays as it was.
        EXPECT_EQ(gm()->getSavePoint(1).gameDataFileName, before.gameDataFileName);
        EXPECT_EQ(std::uint64_t(gm()->getSavePoint(1).score), std::uint64_t(before.score));
        // Back to the menu whatever the outcome. Both save points must still be offered, so a
        // start does not use one up.
        gm()->changeScene(SCENE_MAIN, false);
        EXPECT_EQ(menu()->getSavePointCount(), 2);
    }
}

TEST_F(Menus, TooFewJewelsWithAVideoReadyOffersTheVideoAndOnlyAWatchedOnePays) {
    auto videos = installVideos();
    fillSavePoints(3);
    // One less than the price of 5, so the button has to ask instead of starting.
    gm()->setJewelCnt(4);
    runMainScene();
    const struct {
        bool yes, rewarded, starts;
    } cases[] = {{false, false, false}, {true, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.yes << c.rewarded);
        test::LogCapture log; // the saved moment's file is not on disk
        showMenu();
        savePointBtn* button = menu()->getSavePoint()->getButtons()[2];
        button->onClick();
        ASSERT_NE(alertBox::_this, nullptr);
        EXPECT_EQ(alertBox::_this->getText(),
                  LocalizeManager::getInstance()->getString("MSG_NOT_ENOUGH_JEWEL_FOR_SAVESTART1"));
        EXPECT_EQ(alertBox::_this->getDimming(), 160);
        EXPECT_EQ(alertBox::_this->buttonKinds(), (std::vector<int>{alertBox::kNo, alertBox::kYes}));
        // A second box or a second video would show in the checks below: the start count may rise
        // by one at most.
        button->onClick(); // the question is open: nothing more
        const int shows = videos->shows;
        alertBox::_this->onClick(c.yes ? alertBox::kYes : alertBox::kNo);
        step();
        EXPECT_EQ(videos->shows, shows + (c.yes ? 1 : 0));
        const std::uint64_t views = gm()->getRewardViewCnt();
        // After No there is no video to end. After Yes the start depends on the reward alone, so a
        // video that was broken off leaves the menu open.
        if (c.yes) videos->finish(c.rewarded);
        EXPECT_EQ(gm()->getCurScene(), c.starts ? SCENE_GAME : SCENE_MAIN);
        EXPECT_EQ(gm()->getJewelCnt(), 4u) << "a video start takes no jewels";
        EXPECT_EQ(gm()->getRewardViewCnt(), views + (c.rewarded ? 1 : 0));
        if (c.starts) {
            EXPECT_EQ(gm()->getSavePointIdx(), 2);
        }
    }
}

// Without network both explain themselves; with it the leaderboards need a sign-in (which
// fails while there is no game service) and the rating opens the store through the host.
TEST_F(Menus, TheRankingAndRatingButtonsNeedTheNetwork) {
    ScopedRecordingHost host;
    fillSavePoints(1);
    runMainScene();
    const struct {
        bool rate, network;
        const char* message; // the alert shown, or "" for none
        bool storeOpened;
    } cases[] = {{false, false, "MSG_NEED_NETWORK", false},
                 {false, true, "MSG_GC_NEED_CONNECT", false},
                 {true, false, "MSG_NEED_NETWORK", false},
                 {true, true, "", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.rate ? "rate" : "ranking") << c.network);
        PlatformManager::getInstance()->setNetworkAvailable(c.network);
        // The record is emptied for each row, so a store call from an earlier row cannot count for
        // this one.
        host->calls.clear();
        const int attempts = gm()->getGameCenterSignInAttempts();
        btnClassRound* button = nullptr;
        if (c.rate) {
            // The star is on the menu because one save point was filled above. The ranking button
            // is not taken from the menu but created here, and it gets a frame before the tap.
            button = dynamic_cast<btnClassRound*>(menu()->getRateButton());
        } else {
            button = btnClassRanking::create(false);
            button->setPosition(320, 150);
            menu()->addChild(button, 9000);
            step();
        }
        ASSERT_NE(button, nullptr);
        tapAt(worldCentre(button));
        // An empty message means that no alert is expected. An open alert is answered with OK, so
        // that it does not cover the button of the next row.
        if (*c.message) {
            ASSERT_NE(alertBox::_this, nullptr);
            EXPECT_EQ(alertBox::_this->getText(), LocalizeManager::getInstance()->getString(c.message));
            alertBox::_this->onClick(alertBox::kOk);
            step();
        } else {
            EXPECT_EQ(alertBox::_this, nullptr);
        }
        bool store = false;
        for (const RecordedHostCall& call : host->calls)
            store = store || call.method == "openIntent";
        EXPECT_EQ(store, c.storeOpened);
        // Only the ranking button with a network tries to sign in, and it does so once per tap.
        // The other three rows must leave the number alone.
        EXPECT_EQ(gm()->getGameCenterSignInAttempts(), attempts + (!c.rate && c.network ? 1 : 0));
        EXPECT_EQ(gm()->getLeaderboardShows(), 0) << "never without a sign-in";
        // Only the button created here is removed. The star belongs to the menu and is used by
        // both rating rows.
        if (!c.rate) button->removeFromParent();
    }
}

TEST_F(Menus, TheBallCounterAndTheTitleAreBuiltFromTheirFrames) {
    runMainScene();
    const struct {
        // The first row leaves plenty of room, the second very little. At the top scale of 0.5 a
        // pair may be 340 wide in the first and only 120 in the second, beyond that it has to
        // shrink further.
        std::uint64_t count;
        float maxWidth;
        const char* text;
    } cases[] = {{3, 170, "x3"}, {12345, 60, "x12,345"}};
    for (const auto& c : cases) {
        ballMulti* balls = ballMulti::create(c.count, c.maxWidth);
        ASSERT_NE(balls, nullptr);
        mainScene::_this->addChild(balls);
        EXPECT_EQ(balls->getNumberLabel()->getString(), c.text);
        EXPECT_LE(balls->getScale(), 0.5f);
        EXPECT_LE(balls->getPairWidth() * balls->getScale(), c.maxWidth + 0.01f);
    }
    titleFrameNode* title = menu()->getTitle();
    ASSERT_NE(title->getStencil(), nullptr);
    EXPECT_FLOAT_EQ(title->getAlphaThreshold(), 0.05f);
    // This has to be read before the 70 frames below, which are long enough for the fade to
    // finish.
    EXPECT_LT(title->getOpacity(), 255) << "it fades in";
    step(70);
    EXPECT_EQ(title->getOpacity(), 255);
    // The shine is still moving when the fade is over, so it does not end together with it.
    EXPECT_GT(title->getShine()->getNumberOfRunningActions(), 0u);
}

} // namespace
