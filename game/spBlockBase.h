#pragma once
// Everything on the field that waits to be hit: numbered blocks (circle, box, triangle) and
// items (more ball, diamond, bomb).
//
// Every block is listed in _blockList from construction until it breaks, is unlisted or is
// destroyed (creation order: older, higher rows first). A block has a non-dynamic body of
// category 8 (masks 6) that follows the node; a ball contact calls collision(ball) once per
// contact begin. The target position is where the block rests; every move animates towards
// it and raising adds one row gap (_gf_block_move_gap) to it.
//
// Main thread only. collision() runs inside the physics step: it may unlist the block and
// remove it from the scene, which the engine carries out after the step.
#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include <deque>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

namespace qx {
class PhysicsBody;
}
class spBall;
class uiFontLabel;

class spBlockBase : public qx::Node {
public:
    enum TTYPE : int {
        TYPE_NONE = 0,
        TYPE_CIRCLE = 1,
        TYPE_BOX = 2,
        TYPE_TRIANGLE = 3,
        TYPE_MORE_BALL = 4,
        TYPE_DIAMOND = 5,
        TYPE_BOMB = 6,
    };
    static constexpr int kTagBump = 1123;
    static constexpr int kTagDangerShake = 1129;
    static constexpr int kShapeZ = 100;
    static constexpr int kNumberZ = 10000;

    // The blocks and items on the field, in construction order (not owned).
    static inline std::deque<spBlockBase*> _blockList;

    // --- over _blockList -------------------------------------------------------------------
    // Listed numbered blocks (kinds 1 to 3).
    static int getRemainBlockCnt();
    // Raises every listed block by one row gap, animated over getDur(duration) (at once when
    // that is 0 or less). Blocks whose new target lies above limit are, at the end of their
    // move, collected (bombs) or removed (other blocks not in the danger row). True when a
    // numbered block's new target lies above limit.
    static bool moveAllBlocks(float duration, float limit);
    // Removes items above the game-over line, starts the danger-row warning; true when the
    // bomb-chance button should call for attention (a warned block stronger than ballCount,
    // or warned blocks both left and right of the middle).
    static bool showAllLastBlockAnimation(int ballCount);
    // One row gap above the highest numbered blocks, centred on their x range; (0, 0) when
    // there is none.
    static qx::Vec2 getBombChancePos();
    // Breaks every numbered block within radius + 50 of position with a countdown; returns
    // how many.
    static int bombFire(const qx::Vec2& position, float radius);
    // Unlists and removes the first item closer than 90 to position.
    static void removeNearBlock(const qx::Vec2& position);

    // --- the in-game save file -------------------------------------------------------------
    using JsonWriter = rapidjson::PrettyWriter<rapidjson::StringBuffer>;
    // Bounds of what a save file can make (a field never holds more than a few dozen blocks
    // with numbers below a hundred; a damaged or forged file must not make more).
    static constexpr int kMaxSavedBlocks = 512;
    static constexpr int kMaxSavedNumber = 1000000;
    static constexpr float kMaxSavedCoordinate = 100000.f; // |x|, |y| and |angle|
    // Closest two saved blocks may be (centre to centre): a block's shape is at most 100
    // points across, and a real field puts its cells at least 118 points apart.
    static constexpr float kMinSavedBlockSpacing = 100.f;
    // Writes the member "blocks" into the open object of writer: an array with one object per
    // listed block, in list order, members "type", "num", "maxvalue", "RotateDir" (integers),
    // "posx", "posy" (the target position) and "angle" (the node's rotation in degrees) in
    // this order. The three floating-point members are written in the form of C's "%g" (six
    // significant digits, so 320.0 is 320); a value that is not finite is written as 0.
    static void writeJsonData(JsonWriter& writer);
    // Rebuilds the blocks of the member "blocks" of value and adds them to container at z 100
    // in file order, so _blockList gets the saved order back. Nothing when value is not an
    // object or "blocks" is not an array. Per element (an element that is not an object is
    // skipped): "type" (default 1), "num" (1), "maxvalue" (3), "RotateDir" (0) as 32-bit
    // integers, "posx", "posy", "angle" (0) as numbers; kind 2 box, 3 triangle, 4 more ball
    // (its number is always 1), 5 diamond, 6 bomb, any other kind a circle. Values a field
    // cannot hold are brought into range: the number to 1..kMaxSavedNumber, the max value to
    // at most kMaxSavedNumber, coordinates and angle to +-kMaxSavedCoordinate. At most
    // kMaxSavedBlocks are made; an entry closer than kMinSavedBlockSpacing to a block already
    // made overlaps it and is skipped. One error line per call when something was skipped or
    // changed. Returns the number of blocks made.
    static int makeFromJsonData(const rapidjson::Value& value, qx::Node* container);

    // --- per block -----------------------------------------------------------------------------
    // One ball hit: true while the block still stands, false when it broke.
    virtual bool collision(spBall* ball);
    // A new picture of the outline, or null for kinds without one.
    virtual qx::Node* getEdgeSprite() = 0;
    virtual void setBlockColor(const qx::Color3B& colour) {}

    void showNumber();
    void showTouchAnimation();
    // notify: report the end of the edge animation to gameLayer::decWaitAnimation.
    void showBreakAnimation(bool notify);
    // Takes the body out of the world and unlists the block.
    void removeFromBlockList();
    // Removal for good unlists at once: a running action may keep the node alive a little longer.
    void cleanup() override;
    bool showLastBlockAnimation();
    void showBlockShakeAnimation();
    // The bomb countdown: unlists the block and counts its number down; returns the number
    // it had.
    int breakForce();
    void showContinueBreak();

    TTYPE getType() const { return _type; }
    bool isNumbered() const { return _type >= TYPE_CIRCLE && _type <= TYPE_TRIANGLE; }
    bool isItem() const { return _type >= TYPE_MORE_BALL; }
    int getNumber() const { return _number; }
    void setNumber(int number) { _number = number; }
    int getMaxValue() const { return _maxValue; }
    int getRotateDir() const { return _rotateDir; }
    float getAngle() const { return _angle; }
    const qx::Vec2& getTargetPosition() const { return _targetPosition; }
    void setTargetPosition(const qx::Vec2& position) { _targetPosition = position; }
    bool isInDangerRow() const { return _inDangerRow; }
    int getPointsPerHit() const { return _pointsPerHit; }
    float getCountdownInterval() const { return _countdownInterval; }
    qx::Node* getShape() const { return _shape; }
    uiFontLabel* getNumberLabel() const { return _numberLabel; }
    bool isListed() const;

protected:
    spBlockBase();
    ~spBlockBase() override;
    // maxValue 0 or less: the number. rotateDir < 0: random at initLast (boxes, triangles).
    bool initFirst(const qx::Vec2& position, TTYPE type, int number, int maxValue, int rotateDir, float angle);
    // Attaches the body (when made) with the block's bits, the number label, the rotation.
    void initLast();
    // The edge picture coloured and animated as the hit (grow 1.8) or break (grow 2.5) effect.
    void runEdgeAnimation(float scaleTo, bool notify);

    TTYPE _type = TYPE_NONE;
    qx::Node* _shape = nullptr;          // a child
    uiFontLabel* _numberLabel = nullptr; // a child
    int _number = 0;
    int _maxValue = 3;
    int _rotateDir = 0;
    float _angle = 0;
    qx::Vec2 _targetPosition;
    float _countdownInterval = 0.15f;
    int _pointsPerHit = 1;
    bool _inDangerRow = false;
    qx::PhysicsBody* _body = nullptr; // attached to this node (the node retains it)
};
