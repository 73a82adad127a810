/*
 * Holds the screen state and carries out every switch in changeScene; pushing, popping, refreshing
 * and starting a game only prepare the stack, the file path or _curScene before calling it. A
 * request for the screen already current is ignored, so code that wants a rebuild first sets
 * _curScene to SCENE_NONE. setParentLayer has to come before the first switch, because overlays
 * and the play field are attached to that layer. Settings live in the GameSettings base, and
 * saveAllData queues them and then passes on to the analytics throttle.
 */
#include "game/flow/GameManager.h"
#include "_common/LocalizeManager.h"
#include "_common/PlatformManager.h"
#include "_common/StrUtil.h"
#include "_common/_adsManager.h"
#include "_common/online/pelrikCommonSvrMgr.h"
#include "_common/saveQueue.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/View.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/flow/mainScene.h"
#include "game/flow/privateInfo.h"
#include "game/gameLayer.h"
#include "game/ui/overlayGameOver.h"
#include "game/ui/overlayMain.h"
#include "game/ui/overlayMenu.h"
#include "game/ui/overlayOptions.h"
#include "game/ui/overlaySkin.h"
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

namespace {
constexpr int kGameLayerZ = 500;
// getGameLayer finds the play field by this tag, so no other child of the parent layer may use it.
constexpr int kGameLayerTag = 500;
constexpr int kOverlayZ = 1000;
constexpr double kAnalyticsRepeatSeconds = 180;
constexpr std::size_t kKeptAnalyticsHits = 64;
constexpr std::int64_t kMinRewardAdsCnt = 5;

// Entry 0 is a choice, not a language, so the searches below start at 1. Codes must be lower-case,
// as the device's code is lowered before it is compared.
constexpr GameManager::Language kLanguages[GameManager::kLanguageCount] = {
    {"auto", "Auto"},   {"en", "English"},   {"ja", "日本語"},  {"ko", "한국어"},
    {"es", "Español"},  {"pt", "Português"}, {"ru", "русский"}, {"de", "Deutsch"},
    {"fr", "Français"}, {"it", "italiano"},  {"zh", "中国"}};

// The texts' language of the process: switching the texts again to the same code would
// reload every table for nothing.
std::string& textLanguage() {
    static std::string code;
    return code;
}
int textLanguageSwitches = 0;

// Truncated towards zero; NaN reads as 0.
std::uint8_t channel(float value) {
    // Written as a negated comparison so that NaN, for which every ordering test is false, ends up
    // here too. Both limits are checked before the cast because converting a float outside the
    // target's range is undefined.
    if (!(value > 0.f)) return 0;
    return value >= 255.f ? 255 : std::uint8_t(value);
}
} // namespace

// The singleton is itself the GameSettings object, so callers of this function share its state and
// may create it by calling.
GameSettings& persistedGameSettings() { return *GameManager::getInstance(); }

GameManager::GameManager() { init(); }

// Called from the constructor, where a virtual call does not reach an override in a derived class.
// The engine's view must exist by then, since the window size is read from it.
bool GameManager::init() {
    qx::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("image/game_img.plist");
    refreshWinSize();
    return true;
}

void GameManager::refreshWinSize() { _winSize = qx::Engine::getInstance()->getView()->getVisibleSize(); }

void GameManager::resetForTesting() {
    saveQueue::drain(); // nothing of the test before lands in the next one's folder
    _parentLayer = nullptr;
    _curOverlay = nullptr;
    _curScene = SCENE_NONE;
    _sceneStack.clear();
    _gameFilePath.clear();
    continuedGameFlag = 0;
    bestChangedFlag = 0;
    resetSettingsToDefaults();
    textLanguage().clear();
    textLanguageSwitches = 0;
    LocalizeManager::getInstance()->resetForTesting(); // the texts follow the language memory
    _analyticsHits.clear();
    _analyticsClock = nullptr;
    _lastAnalyticsBucket = -1;
    _lastAnalyticsSeconds = -1;
    _gameCenterSignInAttempts = 0;
    _leaderboardShows = 0;
    init(); // the engine's reset emptied the sprite-frame cache
}

qx::Color3B GameManager::getNumberColor(int number) {
    static const qx::Color3B kPalette[30] = {{0, 224, 255}, {0, 255, 255}, {0, 255, 224}, {0, 255, 192}, {0, 255, 128},
                                             {0, 255, 0},   {128, 255, 0}, {192, 255, 0}, {224, 255, 0}, {255, 255, 0},
                                             {255, 224, 0}, {255, 192, 0}, {255, 160, 0}, {255, 128, 0}, {255, 64, 0},
                                             {255, 0, 0},   {255, 0, 64},  {255, 0, 128}, {255, 0, 192}, {255, 0, 255},
                                             {224, 0, 255}, {192, 0, 255}, {160, 0, 255}, {128, 0, 255}, {96, 0, 255},
                                             {64, 0, 255},  {0, 0, 255},   {0, 64, 255},  {0, 128, 255}, {0, 192, 255}};
    // C++ keeps the sign in a remainder, so 30 is added and the modulo taken again: -31 gives -1,
    // then 29, the last colour. 45 gives 15, which is (255, 0, 0).
    const int index = ((number % 30) + 30) % 30;
    return kPalette[index];
}

qx::Color3B GameManager::getColorWithRate(const qx::Color3B& c, float rate) {
    // Shrinks the distance to white: a channel of 55 at rate 0.25 becomes 255 - 200 x 0.25 = 205.
    auto f = [rate](std::uint8_t v) { return channel(255.f - (255.f - v) * rate); };
    return {f(c.r), f(c.g), f(c.b)};
}

qx::Color3B GameManager::colorForceWhite(const qx::Color3B& c, float rate) {
    // Covers a share of the distance to white: 55 at rate 0.25 becomes 55 + 50 = 105.
    auto f = [rate](std::uint8_t v) { return channel(v + (255.f - v) * rate); };
    return {f(c.r), f(c.g), f(c.b)};
}

qx::Color3B GameManager::colorForceBlack(const qx::Color3B& c, float rate) {
    // 55 at rate 0.25 is 13.75, stored as 13.
    auto f = [rate](std::uint8_t v) { return channel(v * rate); };
    return {f(c.r), f(c.g), f(c.b)};
}

const GameManager::Language& GameManager::getLanguage(int index) {
    QX_ASSERT(index >= 0 && index < kLanguageCount, "language index out of range");
    // Keeps the lookup inside the table even where the assertion does not stop the program: -1
    // gives "auto", 11 gives the last entry.
    return kLanguages[std::clamp(index, 0, kLanguageCount - 1)];
}

std::string GameManager::getCurLanguageStr() const {
    const std::string& selected = getSelectedLanguage();
    for (int i = 1; i < kLanguageCount; ++i)
        if (selected == kLanguages[i].code) return selected;
    // "auto", and a code outside the table (only a damaged file has one), follow the device.
    std::string device = PlatformManager::getInstance()->getDeviceLanguageCode();
    // The lambda takes unsigned char because tolower is undefined for negative values other than
    // EOF.
    std::transform(device.begin(), device.end(), device.begin(),
                   [](unsigned char ch) { return char(std::tolower(ch)); });
    // Only a whole match counts: "KO" was lowered to "ko" and is found, while a code with a region
    // such as "pt-br" would fall through to "en".
    for (int i = 1; i < kLanguageCount; ++i)
        if (device == kLanguages[i].code) return device;
    return "en";
}

bool GameManager::selectUserLanguage(const std::string& code) {
    if (code == getSelectedLanguage()) return false;
    // The selection must be stored first, because getCurLanguageStr reads it. On a German device,
    // going from "de" to "auto" stores the new choice and returns true, but the resolved code
    // stays "de" and no texts are reloaded.
    setSelectedLanguage(code);
    setResolvedLanguage(getCurLanguageStr());
    // "auto" and the code it resolves to show the same texts: no second reload.
    if (getResolvedLanguage() != textLanguage()) {
        textLanguage() = getResolvedLanguage();
        ++textLanguageSwitches;
        LocalizeManager::getInstance()->setSelectLanguage(LocalizeManager::getCurrentLanguage(getResolvedLanguage()));
    }
    return true;
}

const std::string& GameManager::getTextLanguage() { return textLanguage(); }
int GameManager::getTextLanguageSwitchCount() { return textLanguageSwitches; }

void GameManager::closeCurrentOverlay() {
    if (_curOverlay) {
        // The member is cleared before selfClose, so anything that runs during the close finds no
        // current overlay and cannot close it a second time.
        baseOverlay* overlay = _curOverlay;
        _curOverlay = nullptr;
        overlay->selfClose();
    }
}

// Works in a fixed order: settle the old play field, close the old overlay, record the new screen,
// then build what it shows. _curScene changes before the build so that code run by the new overlay
// or field already sees the new screen.
void GameManager::changeScene(int screen, bool keep) {
    if (screen == _curScene) return;
    // The game-over screen leaves the field as it is, neither removed nor paused. For other
    // screens keep decides, and the pause happens only when leaving the game screen itself, so
    // moving from the menu to the options does not pause again.
    if (gameLayer* field = getGameLayer(); screen != SCENE_GAMEOVER && field) {
        if (!keep)
            field->removeFromParent(); // destroyed at once: nothing else holds it
        else if (_curScene == SCENE_GAME)
            field->selfPause();
    }
    closeCurrentOverlay();
    _curScene = screen;

    baseOverlay* overlay = nullptr;
    switch (screen) {
    case SCENE_MAIN:
        // The main menu is the root: there is nothing below it to go back to.
        _sceneStack.clear();
        overlay = overlayMain::create();
        if (mainScene::_this) mainScene::_this->setBackForMain();
        break;
    case SCENE_SKIN:
        overlay = overlaySkin::create();
        break;
    case SCENE_OPTIONS:
        overlay = overlayOptions::create();
        break;
    case SCENE_GAME:
        // Without keep the old field was removed above, so the lookup finds none and a new one is
        // built from _gameFilePath. With keep a field that is still there resumes where it was
        // paused.
        if (gameLayer* shown = getGameLayer(); !shown) {
            if (gameLayer* field = gameLayer::create(_gameFilePath); field && _parentLayer)
                _parentLayer->addChild(field, kGameLayerZ, kGameLayerTag);
        } else if (keep) {
            shown->selfResume();
        }
        if (mainScene::_this) mainScene::_this->setBackForGame();
        break;
    case SCENE_GAMEOVER:
        overlay = overlayGameOver::create();
        if (mainScene::_this) mainScene::_this->setBackForGameOver();
        break;
    case SCENE_MENU:
        overlay = overlayMenu::create();
        break;
    default:
        break;
    }
    if (overlay && _parentLayer) {
        _curOverlay = overlay;
        _parentLayer->addChild(overlay, kOverlayZ);
    }
}

gameLayer* GameManager::getGameLayer() const {
    // Null as well when the tagged child is not a gameLayer.
    return _parentLayer ? dynamic_cast<gameLayer*>(_parentLayer->getChildByTag(kGameLayerTag)) : nullptr;
}

void GameManager::pushScene(int screen) {
    if (screen == _curScene) return;
    // The in-game menu is never stacked: a screen opened from it returns below the menu.
    if (_curScene != SCENE_MENU) _sceneStack.push_back(_curScene);
    // From the game, opening the menu stacks the game; opening the options from that menu stacks
    // nothing, so closing them leads to the game and not to the menu.
    changeScene(screen, true);
}

void GameManager::popScene() {
    if (_sceneStack.empty()) return;
    // The entry is taken off before the switch, because changing to the main menu clears the
    // stack. The interstitial is asked for last, when the screen is already in place.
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
    // Without this changeScene would see the same screen and do nothing. It also keeps the field
    // from being paused, as that happens only when _curScene is SCENE_GAME.
    _curScene = SCENE_NONE;
    closeCurrentOverlay();
    changeScene(remembered, true);
}

// The path has to be set before changeScene, which builds the field from it. This does not reset
// _curScene, so when the game screen is current already the running field stays; gameRestart and
// gameContinue reset it for that reason.
void GameManager::startGame(int savePointIndex, const std::string& gameFilePath) {
    setSavePointIdx(savePointIndex);
    _gameFilePath = gameFilePath;
    changeScene(SCENE_GAME, false);
    saveAllData();
}

void GameManager::gameRestart() {
    setGameContinueMode(false);
    _curScene = SCENE_NONE;
    startGame(-1, "");
}

void GameManager::gameContinue() {
    // The mode and the flag are set before startGame, so they already hold when the field is built
    // inside it.
    setGameContinueMode(true);
    continuedGameFlag = 1;
    _curScene = SCENE_NONE;
    startGame(getSavePointIdx(), getContinueGameDataFullPath());
    saveAllData();
}

bool GameManager::showFullAds(bool counted) {
    if (!PlatformManager::getInstance()->isNetworkAvailable()) return false;
    return _adsManager::getInstance()->showFullAds({}, counted, false);
}

bool GameManager::saveAllData() {
    const bool queued = privateInfo().queueSave(); // a failure is reported when the writer meets it
    // Runs even when the save was refused; the throttle in sendAnalytics makes it cheap to call on
    // every save.
    sendAnalytics();
    return queued;
}

void GameManager::handOffLostGame() {
    // The name must be copied before the next line empties it.
    setContinueGameDataFileName(getCurGameDataFileName());
    setCurGameDataFileName("");
    saveAllData();
}

int GameManager::getAnalyticsBucket(std::uint64_t n) {
    if (n < 5) return int(n);
    // Integer division drops the last digit: 37 / 10 * 10 is 30, and 49 gives 40. From 5 to 9 that
    // would give 0, so these return 5.
    if (n < 50) return int(n < 10 ? 5 : n / 10 * 10);
    if (n < 100) return 50;
    if (n < 500) return 100;
    if (n < 1000) return 500;
    if (n < 10000) return 1000;
    if (n < 100000) return 10000;
    return 99999;
}

void GameManager::sendAnalytics() {
    const int bucket = getAnalyticsBucket(getRewardViewCnt());
    // A steady clock: a wall clock set back would silence the event until it caught up.
    const double now = _analyticsClock
                           ? _analyticsClock()
                           : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // A negative last time means nothing was sent yet. If the bucket stays the same after a send
    // at 100 s, a call at 279 s is dropped and one at 280 s goes out; a changed bucket goes out at
    // once.
    if (bucket == _lastAnalyticsBucket && _lastAnalyticsSeconds >= 0 &&
        now - _lastAnalyticsSeconds < kAnalyticsRepeatSeconds)
        return;
    _lastAnalyticsBucket = bucket;
    _lastAnalyticsSeconds = now;
    // The analytics client (its screen-view hit with the installed user id as client id) does
    // not exist yet: the hit is recorded.
    if (_analyticsHits.size() >= kKeptAnalyticsHits) _analyticsHits.erase(_analyticsHits.begin());
    // Padded to five digits, which also fits the largest bucket: 30 becomes "QLX:ADS_SHOW_00030".
    _analyticsHits.push_back(StrUtil::format("QLX:ADS_SHOW_%05d", bucket));
}

void GameManager::connectGameCenter(bool explicitRequest, std::function<void(bool)> done) {
    // No game service exists yet: nobody is signed in, and a sign-in (whose success would set
    // the connected flag) fails.
    if (!explicitRequest && !isConGameCenter()) {
        if (done) done(false); // never signs in on its own before the player asked once
        return;
    }
    // Counts only attempts that pass the check above. done is called before this method returns,
    // so a caller must be ready for that, and an empty done is allowed.
    ++_gameCenterSignInAttempts;
    if (done) done(false);
}

void GameManager::sendBestToGameCenter() {
    // Uploads only when signed in (never, without a game service) and with network.
}

std::int64_t GameManager::getRewardAdsCnt() const {
    // Read as a signed 32-bit number, so a value with the top bit set turns negative and the
    // minimum applies: 12 stays 12, while 0 and -1 both give 5.
    const std::int64_t aort = std::int32_t(pelrikCommonSvrMgr::getInstance()->getAppInfo().noticeOrder);
    return std::max(aort, kMinRewardAdsCnt);
}
