#pragma once
// The play field: the walls, the head-up display and the turn loop.
//
//   aiming   the guide arrow is visible; a drag below the launch point aims, a release below
//            it launches the volley (one counted ball every getDur(0.3) s)
//   volley   balls bounce off walls and blocks; the destruction of the last counted ball asks
//            for the end of the turn (touchReadyWithDelay)
//   scoring  a turn without numbered blocks left is perfect: the perfect count and the
//            multiplier (perfect count + 1) rise first, then the turn's points are multiplied
//            and added
//   rising   a new row is made below the field and every block rises one row gap; a numbered
//            block above the game-over line ends the game (SCENE_GAMEOVER), otherwise aiming
//            begins again
//
// Geometry for the window W x H (design points): launch point L = (W / 2, H - 120); bottom
// margin min(H - 855, 110); game-over line H - 170; danger base = game-over line - row gap;
// new rows are made at bottom margin - 60. The row gap is _gf_block_move_gap.
//
// At most one play field exists; _this points to it (null otherwise) and is cleared when the
// field is removed and before the field's children die, so balls and blocks destroyed with it
// call nothing on it (nor on a field that replaced it).
// Main thread only.
#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include "game/savePointData.h"
#include <cstdint>
#include <string>
#include <vector>

namespace qx {
class EventListenerTouchOneByOne;
class Event;
class Label;
class Sprite;
class Touch;
}
class chanceLabel;
class highScoreLabel;
class jewelShopBtn;
class menuLabel;
class spBall;
class spBlockBomb;
class spGuideArrow;
class spHelpArrow;
class speedLabel;
class spriteButton;
class uiFontLabel;

// The row gap of the current play field in design points (120 until a field is built).
extern float _gf_block_move_gap;

class gameLayer : public qx::Node {
public:
    // The play field alive now, or null.
    static inline gameLayer* _this = nullptr;

    static constexpr float kNominalRowGap = 120.f;
    static constexpr float kColumnSpacing = 126.f;
    static constexpr int kBlockZ = 100;
    static constexpr int kBallZ = 1200;
    static constexpr int kWaitTag = 12345;

    // gameFilePath: the in-game save to continue, empty for a new game.
    static gameLayer* create(const std::string& gameFilePath);

    // --- rules as functions (the field uses these; tests check them) ------------------------
    // The row gap for a screen of this height (design points).
    static float computeRowGap(float screenHeight);
    // The base number of the circles in the row made at step s.
    static int rowNumberForStep(std::uint64_t step);
    // x of column c (from 0, left) of a row of n columns in a field of this width.
    static float columnX(int column, int columns, float fieldWidth);
    // Guide rotation for an aim from `from` to `to`: the bearing (degrees clockwise from up)
    // clamped to 91..269.
    static float guideAngle(const qx::Vec2& from, const qx::Vec2& to);

    // --- screen flow --------------------------------------------------------------------------
    void selfPause();
    void selfResume();
    bool isSelfPaused() const { return _selfPaused; }
    // As a tap on the menu button.
    void onAndroidBackPress();
    int backPresses() const { return _backPresses; }
    const std::string& getGameFilePath() const { return _gameFilePath; }
    void refreshLocalize();
    // Removal for good (GameManager removes the field with cleanup): _this is cleared and the
    // field's balls and blocks leave _ballList and _blockList at once, since running actions or
    // the autorelease pool may keep the field alive until the end of the frame, and a new field
    // may already stand by then.
    void cleanup() override;

    // --- turn loop ----------------------------------------------------------------------------
    virtual bool onTouchBegan(qx::Touch* touch, qx::Event* event);
    virtual void onTouchMoved(qx::Touch* touch, qx::Event* event);
    virtual void onTouchEnded(qx::Touch* touch, qx::Event* event);
    // Rebuilds the waiting ball at position ((0, 0): where it is now).
    void makeBallGuide(const qx::Vec2& position);
    // Asks for the end of the turn (once per turn; waits for pending bomb breaks).
    void touchReadyWithDelay(float delaySeconds);
    // Adds to the turn's points.
    void addScore(int points);
    // Score multiplier: perfect count + 1, at most 100000.
    std::int64_t getScoreMultiValue() const;

    // --- blocks and items -------------------------------------------------------------------
    // One more counted ball from position, fast, towards target; the ball count rises by 1.
    void addNewBall(const qx::Vec2& position, const qx::Vec2& target);
    // One jewel for the player, thrown from position.
    void addJewel(const qx::Vec2& position, const qx::Vec2& velocity);
    void blockBreakAnimation(const qx::Vec2& position, bool shake);

    // --- bombs ----------------------------------------------------------------------------------
    void bombFire(const qx::Vec2& position);
    void bombFireFinish();
    void decWaitAnimation();
    void addBombChance(spBlockBomb* bomb);
    void addBombChanceFinish();
    // Drops a bomb above the highest blocks; spend uses a chance (nothing when none is left).
    void useBombChance(bool spend);
    void useBombChanceFinish();

    // --- rows -----------------------------------------------------------------------------------
    void makeBlocks();
    void makeBlockInPos(int number, const qx::Vec2& position);
    void calcNewBallIdx();

    // --- the in-game save file (gameLayerSaveFile.cpp) ------------------------------------------
    // File: AESEncrypt(plain text, application pass phrase) in lowercase hex, then "\n", in the
    // documents folder (GameManager::getGameDataFullPath). Name: prefix ("" for the current
    // game, "p_" for a save point), the local time "YYYYMMDDhhmmss", ".dat"; when that name is
    // taken (a file of that name exists, or GameManager names it) "_1", "_2", ... go before
    // ".dat", so a file another record names is never overwritten.
    //
    // The plain text of the current state: {"D":{...}} on one line with the members
    // "TopScore", "PerfectCnt", "BombChanceCnt", "GameLine", "BlockCount" (64-bit), "MakeBox",
    // "MakeTriangle", "MakeNewBall", "MakeDiamond", "MakeBomb", "BallCount", "NewBombNum",
    // "PerfectContinue" (32-bit) and "blocks" (spBlockBase::writeJsonData), in this order.
    std::string makeSaveGameText() const;
    // Writes the current state to a new file through qx::SafeFileWriter and returns its name.
    // "" when nothing was saved (one error line): no file of that name is left, and every
    // other file is untouched.
    std::string saveGameData(const std::string& prefix);
    // Reads the file at the full path into the field; true when a game was restored. False,
    // with the field unchanged, for an empty path and (one error line) for a file that is
    // missing, empty, larger than kMaxSaveFileBytes, not decryptable into JSON (wrong key,
    // truncated, garbage, nested past kJsonMaxDepth) or whose "D" is missing, null or not an
    // object. Members are read with JsonUtil's getters and their defaults (0; a missing
    // "BallCount" gives 0 balls); the 32-bit counters are kept within 0..kMaxSavedCount, and
    // "BallCount" within 0..GameSettings::kMaxBallCnt.
    // Then the blocks (spBlockBase::makeFromJsonData) and calcNewBallIdx().
    bool loadSavedGameData(const std::string& path);
    // Makes a new current game file (saveGameData("")) and names it in GameManager. The file
    // it replaces stays until the settings file naming the new one is written (the turn end
    // then calls removeUnnamedGameFiles), so a kill at any moment leaves the settings on disk
    // naming a complete file. When the save fails the current file and name stay.
    void resetCurGameSaveData();
    // Once the settings on disk match GameManager's: deletes every current-game file of the
    // documents folder (a name "YYYYMMDDhhmmss[_n].dat", no "p_") that neither the current
    // game, the continuable game nor a save point names. Replaced files go so, and so do
    // those a kill or a failed settings write left unnamed.
    static void removeUnnamedGameFiles();
    static constexpr long kMaxSaveFileBytes = 4L << 20;
    static constexpr int kMaxSavedCount = 1000000;

    void showHelpArrow();

    // --- state --------------------------------------------------------------------------------
    const qx::Vec2& getLaunchPoint() const { return _launchPoint; }
    float getDangerBase() const { return _dangerBase; }
    float getGameOverLine() const { return _dangerBase + _gf_block_move_gap; }
    float getNewRowLine() const { return _bottomMargin - 60.f; }
    float getBottomMargin() const { return _bottomMargin; }
    // Aiming is allowed (the guide arrow is visible).
    bool isAiming() const;
    int getBallsLeft() const { return _ballsLeft; }
    int getTurnScore() const { return _turnScore; }
    const savePointData& getGameRecord() const { return _gameRecord; }
    savePointData& gameRecord() { return _gameRecord; }
    int getPerfectStreak() const { return _perfectStreak; }
    bool isGameOver() const { return _gameOver; }
    bool isTurnEndArmed() const { return _turnEndArmed; }
    bool isTurnEndPending() const { return _turnEndPending; }
    int getPendingAnimations() const { return _pendingAnimations; }
    void setPendingAnimations(int count) { _pendingAnimations = count; }
    std::uint64_t getBombChances() const { return _bombChances; }
    std::uint64_t getBlocksMade() const { return _blocksMade; }
    int getPendingBoxes() const { return _pendingBoxes; }
    int getPendingTriangles() const { return _pendingTriangles; }
    int getPendingMoreBalls() const { return _pendingMoreBalls; }
    int getPendingDiamonds() const { return _pendingDiamonds; }
    int getPendingBombs() const { return _pendingBombs; }
    int getBombsMade() const { return _bombsMade; }
    double getNewBallThreshold() const { return _newBallThreshold; }
    double getThresholdIncrement() const { return _thresholdIncrement; }
    double getIncrementStep() const { return _incrementStep; }
    bool isSavePointMade() const { return _savePointMade; }
    // Whether the field continued a saved game.
    bool isResumed() const { return _resumed; }
    // Aiming-phase starts since the field was built (the first one included).
    std::uint64_t getAimingPhases() const { return _aimingPhases; }

    spGuideArrow* getGuideArrow() const { return _guideArrow; }
    spBall* getWaitingBall() const { return _waitingBall; }
    qx::Node* getBlockContainer() const { return _blockContainer; }
    uiFontLabel* getScoreLabel() const { return _scoreLabel; }
    uiFontLabel* getBallCntLabel() const { return _ballCntLabel; }
    uiFontLabel* getTurnScoreLabel() const { return _turnScoreLabel; }
    qx::Label* getPerfectLabel() const { return _perfectLabel; }
    chanceLabel* getChanceButton() const { return _chanceBtn; }
    highScoreLabel* getBestLabel() const { return _bestLabel; }
    jewelShopBtn* getJewelDisplay() const { return _jewelDisplay; }
    speedLabel* getSpeedLabel() const { return _speedLabel; }
    menuLabel* getMenuButton() const { return _menuBtn; }
    spHelpArrow* getHelpArrow() const { return _helpArrow; }
    qx::Node* getExplosion() const { return _explosion; }
    const qx::Vec2& getAimPoint() const { return _aimPoint; }

protected:
    gameLayer() { _this = this; }
    ~gameLayer() override;
    virtual bool init(const std::string& gameFilePath);

private:
    void buildWalls();
    void buildHud();
    void shotBall();
    void setGuideAngle(const qx::Vec2& point);
    void showBallCnt();
    void showPerfect();
    void moveBlocks(float duration);
    void moveBlocksFinish();
    void touchReady();
    void resetBackScore();
    void resetScore();
    void soundPerfect();
    void resetSkinNewMark();
    qx::Vec2 columnPosition(int column, int columns) const;
    bool touchesBlocked() const;

    float _dangerBase = 0;
    spBall* _waitingBall = nullptr;       // children of the field (not owned beyond the scene graph)
    spGuideArrow* _guideArrow = nullptr;
    qx::Sprite* _launchMark = nullptr;
    uiFontLabel* _ballCntLabel = nullptr;
    uiFontLabel* _turnScoreLabel = nullptr;
    int _turnScore = 0;
    int _pendingAnimations = 0;
    bool _turnEndPending = false;
    menuLabel* _menuBtn = nullptr;
    chanceLabel* _chanceBtn = nullptr;
    highScoreLabel* _bestLabel = nullptr;
    uiFontLabel* _scoreLabel = nullptr;
    qx::Label* _perfectLabel = nullptr;
    jewelShopBtn* _jewelDisplay = nullptr;
    speedLabel* _speedLabel = nullptr;
    qx::Node* _blockContainer = nullptr;
    qx::Sprite* _newMark = nullptr; // a child of the waiting ball
    spHelpArrow* _helpArrow = nullptr;
    std::uint64_t _bombChances = 1;
    std::uint64_t _blocksMade = 0;
    int _pendingBoxes = 0, _pendingTriangles = 0, _pendingMoreBalls = 0, _pendingDiamonds = 0, _pendingBombs = 0;
    int _bombsMade = 0;
    int _perfectStreak = 0;
    savePointData _gameRecord;
    qx::Node* _explosion = nullptr;
    int _ballsLeft = 0;
    qx::Vec2 _aimPoint;
    bool _gameOver = false;
    float _bottomMargin = 0;
    qx::Node* _scoreFly = nullptr;
    spBlockBomb* _flyingBomb = nullptr;
    bool _savePointMade = false;
    bool _turnEndArmed = true;
    double _newBallThreshold = 2.0, _thresholdIncrement = 5.0, _incrementStep = 7.0;

    qx::Vec2 _launchPoint;
    qx::Size _win;
    spriteButton* _skinButton = nullptr;
    std::string _gameFilePath;
    bool _selfPaused = false;
    int _backPresses = 0;
    std::uint64_t _aimingPhases = 0;
    bool _resumed = false;
};
