// The bomb-chance button on a play field: a tap spends a chance and drops a bomb, or with no
// chance left offers a rewarded video when one can be shown; what a video watched to the end
// (or not) gives; the wait ring after it.
#include "_common/LocalizeManager.h"
#include "game/spBlockBomb.h"
#include "game/spBombBadge.h"
#include "game/ui/alertBox.h"
#include "game/ui/chanceLabel.h"
#include "tests/game/GameFieldFixture.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qx;

namespace {

// Stands in for the ad networks: ready or not, and a video that the test ends.
struct FakeVideo : _adsManager::VideoSource {
    bool ready = true;
    int shown = 0;
    std::function<void(bool)> playing;
    bool isReady() override { return ready && !playing; }
    bool show(std::function<void(bool rewarded)> finished) override {
        ++shown;
        playing = std::move(finished);
        return true;
    }
    void end(bool rewarded) {
        auto finished = std::move(playing);
        playing = nullptr;
        finished(rewarded);
    }
};

class BombChanceTest : public GameFieldTest {
protected:
    void TearDown() override {
        if (alertBox::_this) alertBox::_this->removeFromParent();
        _adsManager::getInstance()->setVideoSource(nullptr);
        PlatformManager::getInstance()->clearNetworkAvailable();
        GameFieldTest::TearDown();
    }
    // A new game at its first aiming phase; the main scene is made once per test.
    void newGame() {
        if (!mainScene::_this) runMainScene();
        gm()->startGame(-1, "");
        ASSERT_NE(field(), nullptr);
        ASSERT_TRUE(runUntil([] { return field()->isAiming(); }, 600));
    }
    static chanceLabel* button() { return field()->getHud().getChanceButton(); }
    static int listedBombs() {
        int n = 0;
        for (spBlockBase* b : spBlockBase::_blockList)
            n += b->getType() == spBlockBase::TYPE_BOMB;
        return n;
    }
    // A tap on the button as a player makes it (through the touch, not onClick).
    void tapButton() {
        const Vec2 at = button()->getParent()->convertToWorldSpace(button()->getPosition());
        tap(at, at);
    }
    // With no chance left: the aiming phase's enabling, then a second for the video check.
    void spendTheChance() {
        field()->bombs().setBombChances(0);
        button()->setChanceCnt(0, false);
        button()->setEnable(true);
        step(70);
    }

    std::shared_ptr<FakeVideo> source = std::make_shared<FakeVideo>();
    FakeVideo& video = *source;
};

TEST_F(BombChanceTest, ATapSpendsAChanceOrWithNoneOffersAVideoWhenOneCanBeShown) {
    struct Case {
        std::string name;
        std::uint64_t chances;
        bool videoReady, network;
        bool drops, offers;
    } cases[] = {
        {"a chance left", 1, false, false, true, false},
        {"three chances, a video too", 3, true, true, true, false},
        {"no chance, a video", 0, true, true, false, true},
        {"no chance, no video available", 0, false, true, false, false},
        {"no chance, a video but no network", 0, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newGame();
        video.ready = c.videoReady;
        _adsManager::getInstance()->setVideoSource(source);
        PlatformManager::getInstance()->setNetworkAvailable(c.network);
        field()->bombs().setBombChances(c.chances);
        button()->setChanceCnt(c.chances, false);
        step(70); // the button asks for a video once a second
        EXPECT_EQ(button()->getBomb()->getBadge()->getVideoIcon()->isVisible(), c.chances == 0);
        EXPECT_EQ(button()->isChanceEnabled(), c.chances != 0 || c.videoReady) << "greyed: nothing to give";
        const int bombs = listedBombs();
        tapButton();
        EXPECT_EQ(listedBombs(), bombs + (c.drops ? 1 : 0));
        EXPECT_EQ(field()->getBombs().getBombChances(), c.drops ? c.chances - 1 : c.chances);
        ASSERT_EQ(alertBox::_this != nullptr, c.offers);
        if (c.offers) {
            EXPECT_EQ(alertBox::_this->getText(),
                      LocalizeManager::getInstance()->getString("MSG_VIEW_ADS_FOR_BOMB_CHANCE"));
            EXPECT_EQ(alertBox::_this->getDimming(), 160);
            EXPECT_EQ(alertBox::_this->buttonKinds(), (std::vector<int>{2, 1})) << "No, Yes";
            alertBox::_this->onClick(2);
            EXPECT_EQ(video.shown, 0) << "No shows nothing";
        }
        EXPECT_EQ(video.shown, 0);
        gm()->changeScene(SCENE_MAIN, false);
        step(2);
    }
}

TEST_F(BombChanceTest, OnlyAVideoWatchedToTheEndDropsAFreeBombAndStartsTheWait) {
    for (bool rewarded : {true, false}) {
        SCOPED_TRACE(rewarded ? "watched to the end" : "ended early");
        newGame();
        video.shown = 0;
        _adsManager::getInstance()->setVideoSource(source);
        PlatformManager::getInstance()->setNetworkAvailable(true);
        spendTheChance();
        ASSERT_TRUE(button()->isChanceEnabled());
        const std::uint64_t views = gm()->getRewardViewCnt();
        const int bombs = listedBombs();
        tapButton();
        ASSERT_NE(alertBox::_this, nullptr);
        alertBox::_this->onClick(1);
        EXPECT_EQ(video.shown, 1);
        EXPECT_EQ(listedBombs(), bombs) << "nothing before the video ends";
        video.end(rewarded);
        EXPECT_EQ(listedBombs(), bombs + (rewarded ? 1 : 0));
        EXPECT_EQ(field()->getBombs().getBombChances(), 0u) << "the bomb is free";
        EXPECT_EQ(gm()->getRewardViewCnt(), views + (rewarded ? 1 : 0));
        EXPECT_EQ(button()->getBomb()->hasAdsTimer(), rewarded);
        if (rewarded) {
            // The wait ring keeps the button off for 60 s, even with a video ready.
            step(60);
            button()->setEnable(true);
            EXPECT_FALSE(button()->isChanceEnabled());
            step(60 * 60);
            EXPECT_FALSE(button()->getBomb()->hasAdsTimer());
            EXPECT_TRUE(button()->isChanceEnabled()) << "the last wish, once the wait is over";
        }
        gm()->changeScene(SCENE_MAIN, false);
        step(2);
    }
}

TEST_F(BombChanceTest, AVideoThatEndsAfterTheGameWasLeftGivesNothingToNoButton) {
    newGame();
    _adsManager::getInstance()->setVideoSource(source);
    PlatformManager::getInstance()->setNetworkAvailable(true);
    spendTheChance();
    tapButton();
    ASSERT_NE(alertBox::_this, nullptr);
    alertBox::_this->onClick(1);
    gm()->changeScene(SCENE_MAIN, false);
    step(2);
    ASSERT_EQ(chanceLabel::_this, nullptr);
    const std::uint64_t views = gm()->getRewardViewCnt();
    video.end(true);
    EXPECT_EQ(gm()->getRewardViewCnt(), views);
}

} // namespace
