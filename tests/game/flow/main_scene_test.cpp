#include "engine/audio/AudioEngine.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/ParticleSystem.h"
#include "game/flow/AppDelegate.h"
#include "tests/game/flow/GameFlowFixture.h"

namespace {

class MainSceneTest : public GameFlowTest {};

TEST_F(MainSceneTest, DrawingOrderAndBackground) {
    runMainScene();
    const auto& children = mainScene::_this->getChildren();
    ASSERT_GE(children.size(), 4u);
    auto* back = dynamic_cast<qx::ColorLayer*>(children[0]);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getColor(), qx::Color3B(22, 22, 22));
    EXPECT_NE(dynamic_cast<qx::ParticleSystem*>(children[1]), nullptr) << "particles after the back layer";
    EXPECT_EQ(children[1], mainScene::getParticle());
    EXPECT_EQ(mainScene::getParticle()->getTotalParticles(), 20);
    EXPECT_FLOAT_EQ(mainScene::getParticle()->getScale(), 3.f);
    EXPECT_EQ(children[2], mainScene::_this->getTintLayer());
    EXPECT_EQ(mainScene::_this->getTintLayer()->getLocalZOrder(), 1);
    EXPECT_EQ(mainScene::_this->getTintLayer()->getOpacity(), 120) << "150 at creation, then the main menu's";
}

TEST_F(MainSceneTest, TintOperations) {
    runMainScene();
    qx::ColorLayer* tint = mainScene::_this->getTintLayer();
    mainScene::_this->setBackForGame();
    EXPECT_EQ(tint->getOpacity(), 252);
    mainScene::_this->setBackForGameOver();
    EXPECT_EQ(tint->getOpacity(), 160);
    // Hits within a fade: 15 darker each, down to 120, the fade getting longer.
    mainScene::_this->setBackForGame();
    const int expected[] = {237, 222, 207, 192, 177, 162, 147, 132, 120, 120};
    for (int want : expected) {
        mainScene::_this->setBackForBlockTouch();
        EXPECT_EQ(tint->getOpacity(), want);
    }
    // The fade from 120 lasts 136/500 s: not yet back after 0.25 s, back after 0.28 s.
    step(15, 1.f / 60.f);
    EXPECT_LT(tint->getOpacity(), 252);
    step(2, 1.f / 60.f);
    EXPECT_EQ(tint->getOpacity(), 252);
    mainScene::_this->setBackForBlockBreak();
    EXPECT_EQ(tint->getOpacity(), 120);
    step(17, 1.f / 60.f); // 0.283 s > 0.272 s
    EXPECT_EQ(tint->getOpacity(), 252);
    mainScene::_this->setBackForBlockTouch();
    mainScene::_this->setBackForMain();
    EXPECT_EQ(tint->getOpacity(), 120);
    step(30, 1.f / 60.f);
    EXPECT_EQ(tint->getOpacity(), 120) << "the running fade was stopped";
}

TEST_F(MainSceneTest, GuardLowersTheParticleBudgetAfterSixSlowChecksAndStopsAtTen) {
    gm()->setMaxParticleCnt(20);
    runMainScene();
    qx::ParticleSystem* particles = mainScene::getParticle();
    ASSERT_NE(particles, nullptr);
    // Slow frames (20 fps). The guard waits 3 s, then checks every frame once the timer
    // passes 0.1 s: the sixth slow check in a row lowers the budget.
    const float slow = 1.f / 20.f;
    step(61, slow); // the timer is just below 0.1: no check yet
    EXPECT_EQ(gm()->getMaxParticleCnt(), 20);
    step(5, slow);
    EXPECT_EQ(gm()->getMaxParticleCnt(), 20) << "five slow checks do not lower it";
    step(1, slow);
    const int first = gm()->getMaxParticleCnt();
    EXPECT_LT(first, 20);
    EXPECT_GE(first, 15) << "one step lowers by 1 to 5";
    EXPECT_EQ(particles->getTotalParticles(), first);
    // Keep being slow: the budget goes down to 10 and the guard switches itself off.
    step(400, slow);
    EXPECT_EQ(gm()->getMaxParticleCnt(), 10);
    EXPECT_EQ(particles->getTotalParticles(), 10);
}

TEST_F(MainSceneTest, ABudgetOfTenStopsAfterItsFirstReduction) {
    gm()->setMaxParticleCnt(4); // raised to the floor of 10
    runMainScene();
    EXPECT_EQ(mainScene::getParticle()->getTotalParticles(), 10);
    step(61 + 6, 1.f / 20.f);
    EXPECT_EQ(gm()->getMaxParticleCnt(), 10);
    // Stopped: fast frames no longer count, slow ones no longer lower anything.
    gm()->setMaxParticleCnt(18);
    step(200, 1.f / 20.f);
    EXPECT_EQ(gm()->getMaxParticleCnt(), 18);
}

TEST_F(MainSceneTest, GoodFramesSwitchTheGuardOff) {
    gm()->setMaxParticleCnt(20);
    runMainScene();
    // 60 fps: every check is good; after about 300 checks the guard stops for good.
    step(180 + 320 * 7, 1.f / 60.f);
    step(600, 1.f / 10.f); // slow now, but nobody is checking
    EXPECT_EQ(gm()->getMaxParticleCnt(), 20);
}

TEST_F(MainSceneTest, StartUpShowsTheSplashThenTheMainSceneAfterAboutNineTenths) {
    SoundManager::getInstance()->resetForTesting(); // the start-up registers the sounds itself
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    qx::Engine* engine = qx::Engine::getInstance();
    const float dt = 1.f / 60.f;
    step();
    ASSERT_NE(engine->getRunningScene(), nullptr);
    EXPECT_NE(engine->getRunningScene()->getChildByName("introScene"), nullptr);
    int frames = 1;
    while (!engine->getRunningScene()->getChildByName("mainScene") && frames < 600) {
        step(1, dt);
        ++frames;
    }
    ASSERT_NE(engine->getRunningScene()->getChildByName("mainScene"), nullptr);
    const float seconds = frames * dt;
    EXPECT_GE(seconds, 0.9f);
    EXPECT_LE(seconds, 1.0f);
    EXPECT_EQ(gm()->getCurScene(), SCENE_MAIN);
    EXPECT_EQ(gm()->getParentLayer(), mainScene::_this);
    SoundManager* sound = SoundManager::getInstance();
    EXPECT_EQ(sound->getCurrentBgmId(), 100);
    EXPECT_TRUE(sound->isBgmPlaying());
    qx::AudioEngine* audio = qx::AudioEngine::getInstance();
    EXPECT_EQ(audio->getBackgroundMusicName(), "sound/game_bgm.mp3");
    EXPECT_TRUE(audio->isBackgroundMusicLooping());
    EXPECT_EQ(audio->getBackgroundMusicState(), qx::AudioEngine::State::Playing);
    EXPECT_NE(engine->getRunningScene()->getPhysicsWorld(), nullptr);
}

TEST_F(MainSceneTest, BackgroundStopsTheLoopAndForegroundResumesSoundNextFrame) {
    runMainScene();
    SoundManager* sound = SoundManager::getInstance();
    qx::AudioEngine* audio = qx::AudioEngine::getInstance();
    sound->playBgm(100, true);
    ASSERT_EQ(audio->getBackgroundMusicState(), qx::AudioEngine::State::Playing);
    AppDelegate app;
    app.applicationDidEnterBackground();
    EXPECT_FALSE(qx::Engine::getInstance()->isAnimating());
    EXPECT_TRUE(sound->isBgmPaused());
    EXPECT_EQ(audio->getBackgroundMusicState(), qx::AudioEngine::State::Paused);
    app.applicationWillEnterForeground();
    EXPECT_TRUE(qx::Engine::getInstance()->isAnimating());
    EXPECT_TRUE(sound->isBgmPaused()) << "resumed from the task queue";
    step();
    EXPECT_FALSE(sound->isBgmPaused());
    EXPECT_EQ(audio->getBackgroundMusicState(), qx::AudioEngine::State::Playing);
}

} // namespace
