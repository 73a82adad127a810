#pragma once
// The game's central singleton: the screen state machine (which screen shows, the stack of
// screens opened on top of another), the window size, and the player's settings (the
// persisted fields and save points of GameSettings, language, colours, services).
//
// Screens are overlays on the parent layer (the main scene's layer) at z 1000; the play field
// sits at z 500. Main thread only.
#include "_common/Singleton.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "game/flow/GameSettings.h"
#include "game/flow/TSceneType.h"
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace qx {
class Node;
}
class baseOverlay;
class gameLayer;

class GameManager : public qx::Ref, public Singleton<GameManager>, public GameSettings {
public:
    // --- screens ---------------------------------------------------------------------
    // Shows screen, replacing the current overlay; keep pauses (rather than removes) the play
    // field under the new screen. Nothing when screen is shown already.
    void changeScene(int screen, bool keep);
    // Remembers the current screen (unless it is the in-game menu) and shows screen over it.
    void pushScene(int screen);
    // Back to the screen on the stack; asks for an interstitial when that is the main menu or
    // the play field. Nothing when the stack is empty.
    void popScene();
    bool hasPopupScene() const { return !_sceneStack.empty(); }
    // popScene and true, or false when the stack is empty.
    bool closePopupScene();
    // Rebuilds the current screen's overlay (after a language change).
    void refreshPopupScene();
    // savePointIndex -1 for none; gameFilePath empty for a new game.
    void startGame(int savePointIndex, const std::string& gameFilePath);
    void gameRestart();
    void gameContinue();
    // Whether an interstitial was shown (never without network).
    bool showFullAds(bool counted);

    int getCurScene() const { return _curScene; }
    const std::deque<int>& getSceneStack() const { return _sceneStack; }
    baseOverlay* getCurOverlay() const { return _curOverlay; }
    qx::Node* getParentLayer() const { return _parentLayer; }
    void setParentLayer(qx::Node* layer) { _parentLayer = layer; }
    // The play field in the parent layer: built when the game screen shows, kept under the
    // game-over screen and under screens pushed over it; null once removed (or when there is
    // no parent layer).
    gameLayer* getGameLayer() const;
    const std::string& getGameFilePath() const { return _gameFilePath; }

    // Window size in design points (all layout measures the screen with it).
    const qx::Size& getWinSize() const { return _winSize; }
    void refreshWinSize();

    // --- flags of the running game ------------------------------------------------------
    std::uint8_t continuedGameFlag = 0; // set by gameContinue, cleared by the play field
    std::uint8_t bestChangedFlag = 0;   // a best value changed during the turn

    // --- settings: the persisted fields, save points and file paths are GameSettings' ------
    // Queues the save of privateinfo.dat with the settings of this moment
    // (privateInfo::queueSave), then sendAnalytics. False when nothing was queued (saving is
    // stopped). A write that fails is reported once per cause and leaves the previous file
    // whole.
    bool saveAllData();
    // The lost game's save file becomes the continue file and no game is current any more
    // (the next start shows the menu, and a continue offer loads that file); saveAllData.
    void handOffLostGame();

    // --- colours and fonts -------------------------------------------------------------
    // The colour of a block number: a wheel of 30 colours, by number modulo 30 (non-negative
    // remainder), so 0 and 30 share (0, 224, 255) and -1 is (0, 192, 255).
    static qx::Color3B getNumberColor(int number);
    // Per channel c, truncated towards zero and kept within 0..255 (rates outside 0..1 would
    // leave it): 255 - (255 - c) x rate (rate 1: unchanged, 0: white) ...
    static qx::Color3B getColorWithRate(const qx::Color3B& color, float rate);
    // ... c + (255 - c) x rate (rate 0: unchanged, 1: white) ...
    static qx::Color3B colorForceWhite(const qx::Color3B& color, float rate);
    // ... c x rate (rate 0: black, 1: unchanged).
    static qx::Color3B colorForceBlack(const qx::Color3B& color, float rate);
    // size x 0.878 when the resolved language is "ja", else size x 0.99.
    float getFontSize(float size) const { return size * (getResolvedLanguage() == "ja" ? 0.878f : 0.99f); }

    // --- language ----------------------------------------------------------------------
    struct Language {
        const char* code; // "auto" or a lower-case ISO 639-1 code
        const char* name; // shown as it stands by the language popup
    };
    static constexpr int kLanguageCount = 11;
    // The offered languages, "auto" first (0 .. kLanguageCount - 1).
    static const Language& getLanguage(int index);
    // The resolved code of the selected language: itself when it is one of the table's codes
    // other than "auto"; otherwise (also for a code outside the table) the device language
    // (PlatformManager), lower-cased, when the table has it, else "en".
    std::string getCurLanguageStr() const;
    // False when code is the selected language already. Otherwise selects it, stores the
    // resolved code and, when that differs from the texts' language of this process, makes it
    // the texts' language; true.
    bool selectUserLanguage(const std::string& code);
    // The resolved code the texts were last switched to in this process ("" before), and how
    // often they were switched.
    static const std::string& getTextLanguage();
    static int getTextLanguageSwitchCount();

    // --- services ------------------------------------------------------------------------
    // Sends the rewarded-video bucket as a screen view "QLX:ADS_SHOW_%05d" when the bucket
    // changed or the last send is 180 s old (steady clock). No analytics service exists yet:
    // a send is recorded (getAnalyticsHits: the screen names of the last 64) instead.
    void sendAnalytics();
    // The bucket of a rewarded-video count: n below 5; then 5, 10, 20, 30, 40, 50, 100, 500,
    // 1000, 10000 at the start of each band; 99999 from 100000 on.
    static int getAnalyticsBucket(std::uint64_t rewardViews);
    const std::vector<std::string>& getAnalyticsHits() const { return _analyticsHits; }
    // Tests: the clock of sendAnalytics in seconds (empty: the steady clock).
    void setAnalyticsClockForTesting(std::function<double()> clock) { _analyticsClock = std::move(clock); }

    // Signs in to the game service: done(true) when signed in; done(false) at once when not
    // explicit and the player never connected. No game service exists yet: a sign-in attempt
    // is counted (getGameCenterSignInAttempts) and fails, so done gets false.
    void connectGameCenter(bool explicitRequest, std::function<void(bool)> done);
    int getGameCenterSignInAttempts() const { return _gameCenterSignInAttempts; }
    // Uploads the three best values when signed in with network; without a game service
    // nobody is ever signed in, so it does nothing.
    void sendBestToGameCenter();
    // Shows every leaderboard of the game service (after a successful sign-in). No game
    // service exists yet, so nobody is signed in and it shows nothing; a call is counted.
    void showLeaderboards() { ++_leaderboardShows; }
    int getLeaderboardShows() const { return _leaderboardShows; }
    // Jewels of one rewarded video and the price of a save-point start: the application
    // record's "aort" (pelrikCommonSvrMgr's application record), at least 5.
    std::int64_t getRewardAdsCnt() const;

    // Back to the state of a fresh start (tests): screens, settings at their defaults, the
    // process-wide language and analytics memory forgotten, the texts back to their start.
    void resetForTesting();

private:
    friend class Singleton<GameManager>;
    GameManager();
    ~GameManager() override = default;
    virtual bool init();
    void closeCurrentOverlay();

    qx::Size _winSize;

    qx::Node* _parentLayer = nullptr;   // not owned
    baseOverlay* _curOverlay = nullptr; // not owned: its parent holds it
    int _curScene = SCENE_NONE;
    std::deque<int> _sceneStack;
    std::string _gameFilePath;

    std::vector<std::string> _analyticsHits;
    std::function<double()> _analyticsClock;
    int _lastAnalyticsBucket = -1;
    double _lastAnalyticsSeconds = -1;
    int _gameCenterSignInAttempts = 0;
    int _leaderboardShows = 0;
};
