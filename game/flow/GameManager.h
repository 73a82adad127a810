#pragma once
// The game's central singleton: the screen state machine (which screen shows, the stack of
// screens opened on top of another), the window size, and the player's settings.
//
// Screens are overlays on the parent layer (the main scene's layer) at z 1000; the play field
// sits at z 500. Main thread only.
#include "_common/Singleton.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "game/flow/TSceneType.h"
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace qx {
class Node;
}
class baseOverlay;

class GameManager : public qx::Ref, public Singleton<GameManager> {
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
    void saveAllData();

    int getCurScene() const { return _curScene; }
    const std::deque<int>& getSceneStack() const { return _sceneStack; }
    baseOverlay* getCurOverlay() const { return _curOverlay; }
    qx::Node* getParentLayer() const { return _parentLayer; }
    void setParentLayer(qx::Node* layer) { _parentLayer = layer; }
    const std::string& getGameFilePath() const { return _gameFilePath; }

    // Window size in design points (all layout measures the screen with it).
    const qx::Size& getWinSize() const { return _winSize; }
    void refreshWinSize();

    // --- flags of the running game ------------------------------------------------------
    std::uint8_t continuedGameFlag = 0; // set by gameContinue, cleared by the play field
    std::uint8_t bestChangedFlag = 0;   // a best value changed during the turn

    // --- game settings, in memory for now (the settings file will keep them) --------------
    // Balls at the start of a new game (>= 1, default 1).
    int getInitBallCnt() const { return _initBallCnt; }
    void setInitBallCnt(int count) { _initBallCnt = count; }
    // Play speed factor: 1.0, 1.5 or 2.0 (default 1.0).
    double getPlaySpeed() const { return _playSpeed; }
    void setPlaySpeed(double speed) { _playSpeed = speed; }
    std::uint64_t getJewelCnt() const { return _jewelCnt; }
    void setJewelCnt(std::uint64_t count) { _jewelCnt = count; }
    std::uint64_t getHighScore() const { return _highScore; }
    void setHighScore(std::uint64_t score) { _highScore = score; }
    std::uint64_t getHighBall() const { return _highBall; }
    void setHighBall(std::uint64_t balls) { _highBall = balls; }
    std::uint64_t getHighPerfect() const { return _highPerfect; }
    void setHighPerfect(std::uint64_t perfect) { _highPerfect = perfect; }
    // The first-play help was closed (default false).
    bool isFirstHelpClose() const { return _firstHelpClose; }
    void setFirstHelpClose(bool closed) { _firstHelpClose = closed; }
    // The colour of a block number: a wheel of 30 colours, by number modulo 30 (non-negative
    // remainder), so 0 and 30 share (0, 224, 255) and -1 is (0, 192, 255).
    static qx::Color3B getNumberColor(int number);
    // A font size for the current language (x 0.99 until languages are resolved).
    float getFontSize(float size) const { return size * 0.99f; }

    // --- settings (persisted with the settings file) --------------------------------------
    int getSavePointIdx() const { return _savePointIdx; }
    bool isGameContinueMode() const { return _gameContinueMode; }
    void setGameContinueMode(bool on) { _gameContinueMode = on; }
    int getMaxParticleCnt() const { return _maxParticleCnt; }
    void setMaxParticleCnt(int n) { _maxParticleCnt = n; }
    const std::string& getCurGameDataFileName() const { return _curGameDataFileName; }
    void setCurGameDataFileName(const std::string& name) { _curGameDataFileName = name; }
    const std::string& getContinueGameDataFileName() const { return _continueGameDataFileName; }
    void setContinueGameDataFileName(const std::string& name) { _continueGameDataFileName = name; }
    // The documents folder followed by the name; "" for an empty name.
    std::string getGameDataFullPath(const std::string& fileName) const;
    std::string getCurGameDataFullPath() const { return getGameDataFullPath(_curGameDataFileName); }
    std::string getContinueGameDataFullPath() const { return getGameDataFullPath(_continueGameDataFileName); }
    // Signs in to the game service (silently unless explicit); done gets the result.
    void connectGameCenter(bool explicitRequest, std::function<void(bool)> done);
    void sendAnalytics() {}

    // Back to the state of a fresh start (tests).
    void resetForTesting();

private:
    friend class Singleton<GameManager>;
    GameManager();
    ~GameManager() override = default;
    virtual bool init();
    void closeCurrentOverlay();

    qx::Size _winSize;
    int _savePointIdx = -1;
    bool _gameContinueMode = false;
    int _maxParticleCnt = 20;
    std::string _curGameDataFileName, _continueGameDataFileName;
    int _initBallCnt = 1;
    double _playSpeed = 1.0;
    std::uint64_t _jewelCnt = 0, _highScore = 0, _highBall = 0, _highPerfect = 0;
    bool _firstHelpClose = false;

    qx::Node* _parentLayer = nullptr;   // not owned
    baseOverlay* _curOverlay = nullptr; // not owned: its parent holds it
    int _curScene = SCENE_NONE;
    std::deque<int> _sceneStack;
    std::string _gameFilePath;
};
