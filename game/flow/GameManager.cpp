#include "game/flow/GameManager.h"
#include "_common/PathManager.h"
#include "_common/PlatformManager.h"
#include "_common/_adsManager.h"
#include "engine/core/Engine.h"
#include "engine/core/View.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/flow/mainScene.h"
#include "game/gameLayer.h"
#include "game/ui/overlayGameOver.h"
#include "game/ui/overlayMain.h"
#include "game/ui/overlayMenu.h"
#include "game/ui/overlayOptions.h"
#include "game/ui/overlaySkin.h"

namespace {
constexpr int kGameLayerZ = 500;
constexpr int kOverlayZ = 1000;
}

GameManager::GameManager() { init(); }

bool GameManager::init() {
    qx::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("image/game_img.plist");
    refreshWinSize();
    return true;
}

void GameManager::refreshWinSize() { _winSize = qx::Engine::getInstance()->getView()->getVisibleSize(); }

void GameManager::resetForTesting() {
    _parentLayer = nullptr;
    _curOverlay = nullptr;
    _curScene = SCENE_NONE;
    _sceneStack.clear();
    _gameFilePath.clear();
    _savePointIdx = -1;
    _gameContinueMode = false;
    _maxParticleCnt = 20;
    _curGameDataFileName.clear();
    _continueGameDataFileName.clear();
    continuedGameFlag = 0;
    bestChangedFlag = 0;
    _initBallCnt = 1;
    _playSpeed = 1.0;
    _jewelCnt = _highScore = _highBall = _highPerfect = 0;
    _firstHelpClose = false;
    init(); // the engine's reset emptied the sprite-frame cache
}

qx::Color3B GameManager::getNumberColor(int number) {
    static const qx::Color3B kPalette[30] = {
        {0, 224, 255}, {0, 255, 255}, {0, 255, 224}, {0, 255, 192}, {0, 255, 128}, {0, 255, 0},
        {128, 255, 0}, {192, 255, 0}, {224, 255, 0}, {255, 255, 0}, {255, 224, 0}, {255, 192, 0},
        {255, 160, 0}, {255, 128, 0}, {255, 64, 0},  {255, 0, 0},   {255, 0, 64},  {255, 0, 128},
        {255, 0, 192}, {255, 0, 255}, {224, 0, 255}, {192, 0, 255}, {160, 0, 255}, {128, 0, 255},
        {96, 0, 255},  {64, 0, 255},  {0, 0, 255},   {0, 64, 255},  {0, 128, 255}, {0, 192, 255}};
    const int index = ((number % 30) + 30) % 30;
    return kPalette[index];
}

void GameManager::closeCurrentOverlay() {
    if (_curOverlay) {
        baseOverlay* overlay = _curOverlay;
        _curOverlay = nullptr;
        overlay->selfClose();
    }
}

void GameManager::changeScene(int screen, bool keep) {
    if (screen == _curScene) return;
    if (screen != SCENE_GAMEOVER && gameLayer::_this) {
        if (!keep) gameLayer::_this->removeFromParent(); // destroyed at once: nothing else holds it
        else if (_curScene == SCENE_GAME) gameLayer::_this->selfPause();
    }
    closeCurrentOverlay();
    _curScene = screen;

    baseOverlay* overlay = nullptr;
    switch (screen) {
    case SCENE_MAIN:
        _sceneStack.clear();
        overlay = overlayMain::create();
        if (mainScene::_this) mainScene::_this->setBackForMain();
        break;
    case SCENE_SKIN: overlay = overlaySkin::create(); break;
    case SCENE_OPTIONS: overlay = overlayOptions::create(); break;
    case SCENE_GAME:
        if (!gameLayer::_this) {
            if (gameLayer* field = gameLayer::create(_gameFilePath); field && _parentLayer)
                _parentLayer->addChild(field, kGameLayerZ);
        } else if (keep) {
            gameLayer::_this->selfResume();
        }
        if (mainScene::_this) mainScene::_this->setBackForGame();
        break;
    case SCENE_GAMEOVER:
        overlay = overlayGameOver::create();
        if (mainScene::_this) mainScene::_this->setBackForGameOver();
        break;
    case SCENE_MENU: overlay = overlayMenu::create(); break;
    default: break;
    }
    if (overlay && _parentLayer) {
        _curOverlay = overlay;
        _parentLayer->addChild(overlay, kOverlayZ);
    }
}

void GameManager::pushScene(int screen) {
    if (screen == _curScene) return;
    // The in-game menu is never stacked: a screen opened from it returns below the menu.
    if (_curScene != SCENE_MENU) _sceneStack.push_back(_curScene);
    changeScene(screen, true);
}

void GameManager::popScene() {
    if (_sceneStack.empty()) return;
    int screen = _sceneStack.back();
    _sceneStack.pop_back();
    changeScene(screen, true);
    if (screen == SCENE_MAIN || screen == SCENE_GAME) showFullAds(true);
}

bool GameManager::closePopupScene() {
    if (_sceneStack.empty()) return false;
    popScene();
    return true;
}

void GameManager::refreshPopupScene() {
    int remembered = _curScene;
    _curScene = SCENE_NONE;
    closeCurrentOverlay();
    changeScene(remembered, true);
}

void GameManager::startGame(int savePointIndex, const std::string& gameFilePath) {
    _savePointIdx = savePointIndex;
    _gameFilePath = gameFilePath;
    changeScene(SCENE_GAME, false);
    saveAllData();
}

void GameManager::gameRestart() {
    _gameContinueMode = false;
    _curScene = SCENE_NONE;
    startGame(-1, "");
}

void GameManager::gameContinue() {
    _gameContinueMode = true;
    continuedGameFlag = 1;
    _curScene = SCENE_NONE;
    startGame(_savePointIdx, getContinueGameDataFullPath());
    saveAllData();
}

bool GameManager::showFullAds(bool counted) {
    if (!PlatformManager::getInstance()->isNetworkAvailable()) return false;
    return _adsManager::getInstance()->showFullAds({}, counted, false);
}

void GameManager::saveAllData() {
    // The settings file is written by the settings work; the analytics event goes out here.
    sendAnalytics();
}

std::string GameManager::getGameDataFullPath(const std::string& fileName) const {
    if (fileName.empty()) return "";
    return PathManager::getInstance()->getDocumentPath() + fileName;
}

void GameManager::connectGameCenter(bool, std::function<void(bool)> done) {
    // No game service on this platform yet: a silent sign-in fails at once.
    if (done) done(false);
}
