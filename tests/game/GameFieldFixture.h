#pragma once
// A running main scene (renderer off, seeded random source) with a play field, and helpers
// that aim and release like a player, through the engine's queued touches.
#include "_common/PlatformManager.h"
#include "_common/SoundManager.h"
#include "_common/_adsManager.h"
#include "engine/base/Random.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/View.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/flow/GameManager.h"
#include "game/flow/gameCustomizeInfo.h"
#include "game/flow/mainScene.h"
#include "game/gameLayer.h"
#include "game/physicsManager.h"
#include "game/spBall.h"
#include "game/spBlockBase.h"
#include "tests/support/TestSupport.h"

class GameFieldTest : public qx::test::EngineTest {
protected:
    static constexpr float kFrame = 1.f / 60.f;

    void SetUp() override {
        EngineTest::SetUp();
        qx::seedRandom(7);
        qx::FileUtils::getInstance()->setWritablePath(dataDir.path());
        mainScene::resetForTesting();
        gm()->resetForTesting();
        SoundManager::getInstance()->resetForTesting();
        gameCustomizeInfo().initAudioResource();
        _adsManager::getInstance()->resetRecord();
    }
    void TearDown() override {
        EngineTest::TearDown();
        mainScene::resetForTesting();
        gm()->resetForTesting();
        physicsManager::getInstance()->resetForTesting();
        qx::unseedRandom();
    }
    static GameManager* gm() { return GameManager::getInstance(); }
    static gameLayer* field() { return gm()->getGameLayer(); }
    // Effects play at the start of the next frame; these run that part of it now, so that a
    // check right after an event sees its sound and no frame is added.
    static SoundManager* playedSound() {
        qx::Engine::getInstance()->getMainThreadQueue()->drain();
        return SoundManager::getInstance();
    }
    static int lastEffect() { return playedSound()->lastEffect(); }

    // The main scene with its physics world, showing the main menu.
    void runMainScene() {
        qx::Scene* scene = mainScene::createScene();
        ASSERT_NE(scene, nullptr);
        qx::Engine::getInstance()->runWithScene(scene);
        step();
    }
    // A new game, run until its first aiming phase.
    void startNewGame() {
        runMainScene();
        gm()->startGame(-1, "");
        ASSERT_NE(field(), nullptr);
        ASSERT_TRUE(runUntil([] { return field()->isAiming(); }, 600));
    }
    // Steps frames until done() or maxFrames; true when done() held.
    template <class F> bool runUntil(F done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            step(1, kFrame);
        }
        return done();
    }
    qx::Vec2 toWindow(const qx::Vec2& design) const {
        return qx::Engine::getInstance()->getView()->designToWindow(design);
    }
    // Touch down at a design point, optionally drag to a second one, release there.
    void tap(const qx::Vec2& down, const qx::Vec2& up) {
        qx::Engine* e = qx::Engine::getInstance();
        e->queueTouchBegan(1, toWindow(down));
        step(1, kFrame);
        e->queueTouchMoved(1, toWindow(up));
        step(1, kFrame);
        e->queueTouchEnded(1, toWindow(up));
        step(1, kFrame);
    }
    // Aims at target (a design point below the launch point) and releases.
    void shoot(const qx::Vec2& target) { tap(target, target); }
    // Plays one turn towards target: shoots and runs until aiming again or game over.
    bool playTurn(const qx::Vec2& target, int maxFrames = 60 * 120) {
        shoot(target);
        const std::uint64_t phases = field()->getAimingPhases();
        return runUntil([phases] { return !field() || field()->isGameOver() || field()->getAimingPhases() > phases; },
                        maxFrames);
    }

    qx::test::TempDir dataDir;
};
