#pragma once
// The play field and its turn loop. It builds the walls and the frame, and hands the rest to
// its rooms: the head-up display (gameHud), the rows (rowGenerator), the bombs (bombChance)
// and the save file (gameSaveFile); the operations of those rooms stay callable here.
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
// GameManager builds the field into its parent layer and finds it there (getGameLayer). Balls
// and blocks report to the field they stand in through fieldEvents; when the field is removed,
// and before its children die, it unlists its balls and blocks, so nothing destroyed with it
// calls it (nor a field that replaced it).
// Main thread only.
#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include "game/bombChance.h"
#include "game/fieldEvents.h"
#include "game/fieldZOrder.h"
#include "game/gameHud.h"
#include "game/gameSaveFile.h"
#include "game/rowGenerator.h"
#include "game/savePointData.h"
#include <cstdint>
#include <string>

namespace qx {
class Event;
class Sprite;
class Touch;
} // namespace qx
class spBall;
class spBlockBomb;
class spGuideArrow;
class spHelpArrow;
class spriteButton;

class gameLayer : public qx::Node, public fieldEvents {
public:
    static constexpr int kBlockZ = fieldZOrder::kBlocks;
    static constexpr int kBallZ = fieldZOrder::kBalls;

    // gameFilePath: the in-game save to continue, empty for a new game.
    static gameLayer* create(const std::string& gameFilePath);

    // --- rules as functions (the field uses these; tests check them) ------------------------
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
    // Removal for good (GameManager removes the field with cleanup): the field's balls and
    // blocks leave _ballList and _blockList at once, since running actions or the autorelease
    // pool may keep the field alive until the end of the frame, and a new field may already
    // stand by then.
    void cleanup() override;

    // --- turn loop ----------------------------------------------------------------------------
    virtual bool onTouchBegan(qx::Touch* touch, qx::Event* event);
    virtual void onTouchMoved(qx::Touch* touch, qx::Event* event);
    virtual void onTouchEnded(qx::Touch* touch, qx::Event* event);
    // Rebuilds the waiting ball at position ((0, 0): where it is now).
    void makeBallGuide(const qx::Vec2& position);
    // Asks for the end of the turn (once per turn; waits for pending bomb breaks).
    void touchReadyWithDelay(float delaySeconds) override;
    // Adds to the turn's points.
    void addScore(int points) override;
    // Score multiplier: perfect count + 1, at most 100000.
    std::int64_t getScoreMultiValue() const;

    // --- blocks and items -------------------------------------------------------------------
    // One more counted ball from position, fast, towards target; the ball count rises by 1.
    void addNewBall(const qx::Vec2& position, const qx::Vec2& target) override;
    // One jewel for the player, thrown from position.
    void addJewel(const qx::Vec2& position, const qx::Vec2& velocity) override;
    void blockTouchAnimation(const qx::Vec2& position) override;
    void blockBreakAnimation(const qx::Vec2& position, bool shake) override;

    // --- bombs (bombChance) ------------------------------------------------------------------------
    void bombFire(const qx::Vec2& position) override;
    void bombFireFinish();
    void decWaitAnimation() override;
    void addBombChance(spBlockBomb* bomb) override;
    void addBombChanceFinish();
    // Drops a bomb above the highest blocks; spend uses a chance (nothing when none is left).
    void useBombChance(bool spend);
    void useBombChanceFinish();

    // --- rows (rowGenerator) ---------------------------------------------------------------------
    // The row of the current step; the step advances by one.
    void makeBlocks();
    void makeBlockInPos(int number, const qx::Vec2& position);
    // Moves the new-ball threshold past the current step.
    void calcNewBallIdx();

    // --- the in-game save file (gameSaveFile) --------------------------------------------------
    // The plain text of the current state (gameSaveFile::makeSaveGameText).
    std::string makeSaveGameText() const;
    // Writes the current state to a new file and returns its name; "" when nothing was saved.
    std::string saveGameData(const std::string& prefix);
    // Reads the file at the full path into the field, then calcNewBallIdx(); true when a game
    // was restored, false with the field unchanged otherwise (gameSaveFile::loadSavedGameData).
    bool loadSavedGameData(const std::string& path, std::string* problem = nullptr);
    // Makes a new current game file and names it in GameManager, then the settings naming it
    // (turnEndSave, off the frame). The file it replaces stays until the settings naming the
    // new one are on disk, so a kill at any moment leaves the settings on disk naming a
    // complete file. When the save fails the previous file and name come back.
    void resetCurGameSaveData();

    void showHelpArrow();

    // --- state --------------------------------------------------------------------------------
    const qx::Vec2& getLaunchPoint() const { return _launchPoint; }
    float getDangerBase() const override { return _dangerBase; }
    float getGameOverLine() const override { return _dangerBase + _gf_block_move_gap; }
    qx::Vec2 toFieldSpace(const qx::Node* node) const override;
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
    // The turn end that lost the game handed it off (GameManager::handOffLostGame) in its
    // save, so that no later start continues it.
    bool isLossSaved() const { return _lossSaved; }
    bool isTurnEndArmed() const { return _turnEndArmed; }
    bool isTurnEndPending() const { return _turnEndPending; }
    // The bombs: chances, pending breaks, the explosion.
    const bombChance& getBombs() const { return _bombs; }
    bombChance& bombs() { return _bombs; }
    // The row schedule: counters and new-ball threshold.
    const rowGenerator& getRows() const { return _rows; }
    bool isSavePointMade() const { return _savePointMade; }
    // Whether the field continued a saved game.
    bool isResumed() const { return _resumed; }
    // Aiming-phase starts since the field was built (the first one included).
    std::uint64_t getAimingPhases() const { return _aimingPhases; }

    spGuideArrow* getGuideArrow() const { return _guideArrow; }
    spBall* getWaitingBall() const { return _waitingBall; }
    qx::Node* getBlockContainer() const { return _blockContainer; }
    // The head-up display: labels, buttons, the perfect banner and the score fly.
    const gameHud& getHud() const { return _hud; }
    spHelpArrow* getHelpArrow() const { return _helpArrow; }
    const qx::Vec2& getAimPoint() const { return _aimPoint; }

protected:
    gameLayer() = default;
    ~gameLayer() override;
    using qx::Node::init;
    virtual bool init(const std::string& gameFilePath);

private:
    // Walls, top bar, bottom panel and launch mark.
    void buildFrame();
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
    gameSaveFile::Fields saveFields() const;
    bool touchesBlocked() const;
    // Unlists the balls that report to the field and the blocks standing in it.
    void forgetBallsAndBlocks();

    float _dangerBase = 0;
    spBall* _waitingBall = nullptr; // children of the field (not owned beyond the scene graph)
    spGuideArrow* _guideArrow = nullptr;
    qx::Sprite* _launchMark = nullptr;
    int _turnScore = 0;
    bool _turnEndPending = false;
    qx::Node* _blockContainer = nullptr;
    qx::Sprite* _newMark = nullptr; // a child of the waiting ball
    spHelpArrow* _helpArrow = nullptr;
    gameHud _hud;
    rowGenerator _rows;
    bombChance _bombs{*this};
    int _perfectStreak = 0;
    savePointData _gameRecord;
    int _ballsLeft = 0;
    qx::Vec2 _aimPoint;
    bool _gameOver = false;
    float _bottomMargin = 0;
    bool _savePointMade = false;
    bool _turnEndArmed = true;

    qx::Vec2 _launchPoint;
    qx::Size _win;
    spriteButton* _skinButton = nullptr;
    std::string _gameFilePath;
    bool _selfPaused = false;
    int _backPresses = 0;
    std::uint64_t _aimingPhases = 0;
    bool _resumed = false;
    bool _lossSaved = false;
};
