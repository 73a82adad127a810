/*
 * Ties the host's life-cycle calls to the engine, sound, saves and the game's hooks. Launch must
 * come first, since it installs the hooks that the other two calls use. Going to the background
 * stops the animation and sound and releases the GL programs, and coming back restarts the
 * animation before the rest.
 */
#include "game/flow/AppDelegate.h"
#include "_common/GLProgramManager.h"
#include "_common/PlatformManager.h"
#include "_common/SoundManager.h"
#include "_common/appCustomizeInfo.h"
#include "_common/saveQueue.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/scene/Scene.h"
#include "game/flow/gameCustomizeInfo.h"
#include "game/flow/introScene.h"

using namespace qx;

bool AppDelegate::applicationDidFinishLaunching() {
    // Before the first scene: the start-up scene already asks the hooks.
    gameCustomizeInfo::install();
    Engine* engine = Engine::getInstance();
    engine->setAnimationInterval(1.0 / 60.0);
    PlatformManager::getInstance()->initGLViewSizDynamic(Size(640, 960), Size(640, 2048));
    Scene* scene = introScene::createScene();
    if (!scene) return false;
    // This event runs just the hook; it neither drains the saves nor stops the animation.
    PlatformManager::getInstance()->setTelCallingEvent([] { appHooks().onApplicationDidEnterBackground(); });
    engine->runWithScene(scene);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    // The phone may end the process in the background without a word: the queued saves land.
    saveQueue::drain();
    appHooks().onApplicationDidEnterBackground();
    Engine::getInstance()->stopAnimation();
    SoundManager::getInstance()->pause();
    GLProgramManager::getInstance()->releaseAll();
}

void AppDelegate::applicationWillEnterForeground() {
    Engine* engine = Engine::getInstance();
    engine->startAnimation();
    // Sound and hook are posted, so they run when the main thread queue is worked off, not inside
    // the host's call.
    engine->getMainThreadQueue()->post([] {
        SoundManager::getInstance()->resume();
        appHooks().onApplicationWillEnterForeground();
    });
}
