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
#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"
#include "engine/scene/Node.h"
#include <deque>
#include <memory>
#include <vector>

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
    // Most hit rings of one standing block at a time (see runEdgeAnimation).
    static constexpr int kHitEdges = 3;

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

    // --- per block -----------------------------------------------------------------------------
    // One ball hit: true while the block still stands, false when it broke.
    virtual bool collision(spBall* ball);
    // A new picture of the outline, or null for kinds without one.
    virtual qx::Node* getEdgeSprite() = 0;
    virtual void setBlockColor(const qx::Color3B& colour) {}

    void showNumber();
    void showTouchAnimation();
    // notify: report the end of the edge animation to the field (decWaitAnimation).
    void showBreakAnimation(bool notify);
    // Takes the body out of the world and unlists the block.
    void removeFromBlockList();
    // Removal for good unlists at once: a running action may keep the node alive a little longer.
    void cleanup() override;
    bool showLastBlockAnimation();
    void showBlockShakeAnimation();
    // The bomb countdown: unlists the block and counts its number down; returns the number
    // it had. From here on ball hits do nothing, and the break at the end of the countdown
    // reports to the field's decWaitAnimation exactly once.
    int breakForce();
    void showContinueBreak();
    bool isCountingDown() const { return _countingDown; }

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
    // A hit of a block that stays standing (its shape shown) is one of at most kHitEdges
    // running rings of the block: a new ring starts only once the newest has run a
    // kHitEdges-th of its time (a hit before that is shown by it), so rings of a burst of hits
    // are evenly spaced; at the cap the oldest starts again. Breaks, and hits while the shape
    // is hidden (the bomb countdown), each get a picture of their own.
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
    bool _countingDown = false;
    qx::PhysicsBody* _body = nullptr; // attached to this node (the node retains it)
    // The running hit rings, oldest start first (a finished one takes itself out).
    std::shared_ptr<std::vector<qx::RefPtr<qx::Node>>> _hitEdges;
    double _newestHitEdgeStart = -1; // Engine::getTotalTime of the newest ring's start
};
