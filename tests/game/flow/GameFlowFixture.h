#pragma once
// A main scene running on the engine (renderer off) with a fresh GameManager and the game's
// hooks registered as at launch, for the screen-flow tests.
#include "_common/PlatformManager.h"
#include "_common/SoundManager.h"
#include "_common/_adsManager.h"
#include "_common/online/pelrikCommonSvrMgr.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Scene.h"
#include "game/flow/GameManager.h"
#include "game/flow/gameCustomizeInfo.h"
#include "game/flow/mainScene.h"
#include "tests/support/TestSupport.h"

class GameFlowTest : public qx::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        qx::FileUtils::getInstance()->setWritablePath(dataDir.path());
        mainScene::resetForTesting();
        gm()->resetForTesting();
        SoundManager::getInstance()->resetForTesting();
        _adsManager::getInstance()->resetRecord();
        PlatformManager::getInstance()->setNetworkAvailable(true);
        gameCustomizeInfo::install();
        appHooks().initAudioResource();
        // Its records load from this test's folder when a start-up scene first asks for it.
        pelrikCommonSvrMgr::destroyForTesting();
    }
    void TearDown() override {
        PlatformManager::getInstance()->setNetworkAvailable(false);
        EngineTest::TearDown();
        pelrikCommonSvrMgr::destroyForTesting();
        appCustomizeInfo::setCurrent(nullptr);
        mainScene::resetForTesting();
        gm()->resetForTesting();
    }
    // Builds and runs the main scene (it shows the main menu unless a game file exists).
    void runMainScene() {
        qx::Scene* scene = mainScene::createScene();
        ASSERT_NE(scene, nullptr);
        qx::Engine::getInstance()->runWithScene(scene);
        step();
    }
    static GameManager* gm() { return GameManager::getInstance(); }
    // The effect played last, once the effects asked for so far have played (they play at
    // the start of the next frame; this runs that part of it now).
    static int lastEffect() {
        qx::Engine::getInstance()->getMainThreadQueue()->drain();
        return SoundManager::getInstance()->lastEffect();
    }
    qx::test::TempDir dataDir;
};
