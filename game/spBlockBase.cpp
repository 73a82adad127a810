/*
 * Runs a block from setup to removal: hits, break effects, the bomb countdown, the raising of rows
 * and the save file. A ball hit lowers the number and then plays either the touch or the break
 * effect; a bomb drives the same two effects from a timed countdown. The static functions work on
 * the shared _blockList, and a block leaves that list and the physics world together, in
 * removeFromBlockList. The resting place is _targetPosition, while the node's own position may be
 * off it during a bump, a shake or a move. Sounds, score and field effects go through the
 * singletons, and the layer and scene pointers are checked before use.
 */
#include "game/spBlockBase.h"
#include "_common/SoundManager.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/Spawn.h"
#include "engine/actions/TintTo.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/ParticleSystem.h"
#include "game/flow/GameManager.h"
#include "game/flow/mainScene.h"
#include "game/gameLayer.h"
#include "game/physicsManager.h"
#include "game/spBall.h"
#include "_common/JsonUtil.h"
#include "engine/base/Log.h"
#include "game/spBlockBomb.h"
#include "game/spBlockBox.h"
#include "game/spBlockCircle.h"
#include "game/spBlockDiamond.h"
#include "game/spBlockMoreBall.h"
#include "game/spBlockTriangle.h"
#include "game/ui/speedLabel.h"
#include "game/ui/uiFontLabel.h"
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

using namespace qx;

namespace {
constexpr int kTouchEffect = 503;
constexpr int kBreakEffect = 504;
constexpr int kBombTouchEffect = 512;
constexpr float kPushLength = 20.f;
constexpr float kNumberWidth = 66.f;
constexpr float kRotationPerSecond = 50.f;
constexpr float kShakeOffset = 1.5f;
constexpr float kShakeSeconds = 0.04f;
constexpr float kBombReachExtra = 50.f;
constexpr float kNearItemDistance = 90.f;
// Two shaking blocks of one row can differ by 3 points in y (1.5 each way), which this tolerance
// still takes as the same row.
constexpr float kSameRowTolerance = 5.f;
constexpr float kMiddleMargin = 40.f;

float getDur(float seconds) { return speedLabel::getDur(seconds); }

// +1.5 or -1.5: a set low bit means minus.
float shakeComponent() { return (random32() & 1) ? -kShakeOffset : kShakeOffset; }

float fieldWidth() { return GameManager::getInstance()->getWinSize().width; }

// A block's position in the play field's space (its container shakes and may be offset).
Vec2 toField(const Node* node) {
    // Without a layer or a parent there is nothing to convert through, so the raw position is
    // returned.
    if (!gameLayer::_this || !node->getParent()) return node->getPosition();
    return gameLayer::_this->convertToNodeSpace(node->getParent()->convertToWorldSpace(node->getPosition()));
}
}

// Listing happens in the constructor, so list order is construction order, and a block whose init
// fails stays listed until it is destroyed.
spBlockBase::spBlockBase() { _blockList.push_back(this); }

spBlockBase::~spBlockBase() { removeFromBlockList(); }

bool spBlockBase::isListed() const {
    return std::find(_blockList.begin(), _blockList.end(), this) != _blockList.end();
}

// First half of the setup. It leaves _body, _shape and _numberLabel alone; the body and the shape
// have to be set before initLast, which uses both.
bool spBlockBase::initFirst(const Vec2& position, TTYPE type, int number, int maxValue, int rotateDir, float angle) {
    _type = type;
    _angle = angle;
    _number = number;
    // A number of 7 with a maxValue of 0 or less gets a _maxValue of 7.
    _maxValue = maxValue > 0 ? maxValue : number;
    _rotateDir = rotateDir;
    if (!Node::init()) return false;
    setPosition(position);
    _targetPosition = position;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

// Second half of the setup. A block without a body skips the physics part, and the kind decides
// the rest: circles only show their number, boxes and triangles also turn, diamonds and bombs get
// their colour but no label.
void spBlockBase::initLast() {
    if (_body) {
        _body->setDynamic(false);
        _body->setGravityEnable(false);
        _body->setCategoryBitmask(physicsManager::kCategoryBlock);
        _body->setCollisionBitmask(physicsManager::kMaskBlock);
        _body->setContactTestBitmask(physicsManager::kMaskBlock);
        setPhysicsBody(_body);
    }
    if (_type <= TYPE_TRIANGLE) {
        _numberLabel = uiFontLabel::create(uiFontLabel::TYPE_1);
        if (_numberLabel) {
            _numberLabel->setScaleForWidth(kNumberWidth, 1.0f);
            _numberLabel->setPosition(0, 0);
            addChild(_numberLabel, kNumberZ);
        }
    }
    if (_type == TYPE_CIRCLE) {
        showNumber();
        return;
    }
    if (_type == TYPE_BOX || _type == TYPE_TRIANGLE) {
        // The random choice is stored, so a saved block turns the same way after loading.
        if (_rotateDir < 0) _rotateDir = int(random32() & 1);
        if (_angle != 0) {
            setRotation(_angle);
            // The label is a child and turns with the block; the opposite angle keeps the digits
            // upright. The counter-rotation below does the same while the block spins: +50 and -50
            // degrees in the same time cancel out.
            if (_numberLabel) _numberLabel->setRotation(-_angle);
        }
        const float turn = _rotateDir == 0 ? kRotationPerSecond : -kRotationPerSecond;
        const float seconds = getDur(1);
        runAction(RepeatForever::create(RotateBy::create(seconds, turn)));
        if (_numberLabel) _numberLabel->runAction(RepeatForever::create(RotateBy::create(seconds, -turn)));
        showNumber();
        return;
    }
    if (_type == TYPE_DIAMOND || _type == TYPE_BOMB) showNumber();
}

// Brings the colour and the label in line with _number. setNumber does not do this, so call it
// after changing the number of a visible block.
void spBlockBase::showNumber() {
    const Color3B colour = GameManager::getNumberColor(_number);
    if (_shape) _shape->setColor(colour);
    if (_numberLabel) _numberLabel->setString(std::to_string(_number));
    setBlockColor(colour);
}

// Lowers the number by one and shows the result. A number of 3 becomes 2 and the block bumps and
// stays; a number of 1 becomes 0 and the block breaks, leaving the list and its parent before
// false is returned.
bool spBlockBase::collision(spBall* ball) {
    RefPtr<Node> keep(this); // a break removes the block from the scene
    if (ball) ball->resetVelocityByCollision();
    // A hit may arrive in the middle of the previous bump. That bump is stopped and its scale
    // undone; the position needs no reset, because the new bump ends at _targetPosition anyway.
    stopActionByTag(kTagBump);
    setScale(1.0f);
    --_number;
    if (_number < 1) {
        showBreakAnimation(false);
        return false;
    }
    // Has to come after the decrement: the edge effect adds 1 to _number to get the colour the
    // block had before the hit.
    showTouchAnimation();
    Vec2 push;
    if (ball && ball->getParent() && getParent()) {
        // Ball and block may have different parents, so the ball's position is brought into the
        // block's parent space before subtracting. The push then points away from the ball and is
        // 20 points long.
        const Vec2 ballHere = getParent()->convertToNodeSpace(ball->getParent()->convertToWorldSpace(ball->getPosition()));
        push = (getPosition() - ballHere).normalized() * kPushLength;
    }
    showNumber();
    if (_shape) {
        _shape->runAction(Sequence::create(TintTo::create(0, Color3B::white()), DelayTime::create(getDur(0.1f)),
                                           TintTo::create(0, GameManager::getNumberColor(_number))));
    }
    // Moves out and back in getDur(0.05) each, while the scale goes to 1.2 and back in getDur(0.1)
    // each. MoveTo the target, rather than a reversed MoveBy, keeps repeated hits from adding up
    // to a drift.
    Action* bump = Spawn::create(
        Sequence::create(MoveBy::create(getDur(0.05f), push), MoveTo::create(getDur(0.05f), _targetPosition)),
        Sequence::create(ScaleTo::create(getDur(0.1f), 1.2f), ScaleTo::create(getDur(0.1f), 1.0f)));
    bump->setTag(kTagBump);
    runAction(bump);
    return true;
}

// The edge picture is added to the block's parent, not to the block, so it can finish its
// animation after a broken block has been removed.
void spBlockBase::runEdgeAnimation(float scaleTo, bool notify) {
    Node* edge = getEdgeSprite();
    if (!edge || !getParent()) {
        // With notify set, the report is made even when there is no edge to animate, so whoever
        // waits for it is not left waiting.
        if (notify && gameLayer::_this) gameLayer::_this->decWaitAnimation();
        return;
    }
    edge->setColor(GameManager::getNumberColor(_number + 1));
    edge->setPosition(getPosition());
    getParent()->addChild(edge, getLocalZOrder() + 1);
    const float d = getDur(0.4f);
    FiniteTimeAction* grow = nullptr;
    // A visible shape gets an edge that fades out fully from its normal size. For a hidden or
    // absent shape, as in a bomb countdown, the edge starts at half size and fades only to opacity
    // 64.
    if (_shape && _shape->isVisible()) {
        grow = Spawn::create(ScaleTo::create(d, scaleTo), FadeOut::create(d));
    } else {
        edge->setScale(0.5f);
        grow = Spawn::create(ScaleTo::create(d, scaleTo), FadeTo::create(d, 64));
    }
    std::vector<FiniteTimeAction*> steps{grow};
    // The callback captures nothing and looks the layer up again, because the block, and perhaps
    // the layer, can be gone when the animation ends.
    if (notify) steps.push_back(CallFunc::create([] {
        if (gameLayer::_this) gameLayer::_this->decWaitAnimation();
    }));
    steps.push_back(RemoveSelf::create());
    edge->runAction(Sequence::create(steps));
}

void spBlockBase::showTouchAnimation() {
    // breakForce hides the shape, so this also tells a ball hit from a countdown step, which gets
    // another sound and a particle effect. Only numbered blocks score here.
    const bool shapeShown = _shape && _shape->isVisible();
    if (isNumbered()) {
        if (mainScene::_this) mainScene::_this->setBackForBlockTouch();
        if (gameLayer::_this) gameLayer::_this->addScore(_pointsPerHit);
        SoundManager::getInstance()->playEffect(shapeShown ? kTouchEffect : kBombTouchEffect);
    }
    runEdgeAnimation(1.8f, false);
    if (!shapeShown && gameLayer::_this) {
        if (ParticleSystem* particle = ParticleSystem::create("particle/break_block2.plist")) {
            particle->setScale(2.0f);
            particle->setPosition(toField(this));
            gameLayer::_this->addChild(particle, 1000);
        }
    }
}

void spBlockBase::showBreakAnimation(bool notify) {
    // removeFromParent below may drop the last reference to this block.
    RefPtr<Node> keep(this);
    if (isNumbered()) {
        SoundManager::getInstance()->playEffect(kBreakEffect);
        if (gameLayer::_this) gameLayer::_this->addScore(_pointsPerHit);
        if (mainScene::_this) mainScene::_this->setBackForBlockBreak();
    }
    // The edge and the field position both need the parent, so these effects come before
    // removeFromParent.
    runEdgeAnimation(2.5f, notify);
    if (_shape && _shape->isVisible() && gameLayer::_this) gameLayer::_this->blockBreakAnimation(toField(this), true);
    removeFromBlockList();
    removeFromParent();
}

void spBlockBase::cleanup() {
    removeFromBlockList();
    Node::cleanup();
}

// May be called repeatedly: a break, cleanup and the destructor can all reach it for one block.
// The second call finds no body and no list entry and does nothing. _body is cleared because the
// node, not this pointer, keeps the body alive.
void spBlockBase::removeFromBlockList() {
    if (_body) {
        _body->removeFromWorld();
        _body = nullptr;
    }
    auto it = std::find(_blockList.begin(), _blockList.end(), this);
    if (it != _blockList.end()) _blockList.erase(it);
}

// --- the list ------------------------------------------------------------------------------------

int spBlockBase::getRemainBlockCnt() {
    return int(std::count_if(_blockList.begin(), _blockList.end(), [](const spBlockBase* b) { return b->isNumbered(); }));
}

// Changes every _targetPosition at once and lets the nodes follow. The return value is therefore
// known before any block has moved.
bool spBlockBase::moveAllBlocks(float duration, float limit) {
    const float d = getDur(duration);
    const float gap = _gf_block_move_gap;
    bool over = false;
    // A copy: nothing below unlists at once, but keep the walk independent of the list.
    const std::vector<spBlockBase*> blocks(_blockList.begin(), _blockList.end());
    for (spBlockBase* block : blocks) {
        // A running shake holds moves to the old target and would pull the block back down against
        // the raise.
        block->stopActionByTag(kTagDangerShake);
        block->_targetPosition.y += gap;
        const Vec2 target = block->_targetPosition;
        const bool above = target.y > limit;
        if (above && block->isNumbered()) over = true;
        if (d <= 0) {
            block->setPosition(target);
            continue;
        }
        std::vector<FiniteTimeAction*> steps{MoveTo::create(d, target)};
        // These steps run after the move, so the block is seen leaving the field. Bombs are
        // collected, and a block marked as in the danger row stays in place.
        if (above) {
            if (block->_type == TYPE_BOMB) {
                steps.push_back(CallFunc::create([block] { static_cast<spBlockBomb*>(block)->addBombChance(); }));
            } else if (!block->_inDangerRow) {
                steps.push_back(CallFunc::create([block] { block->removeFromParent(); }));
            }
        }
        block->runAction(Sequence::create(steps));
    }
    return over;
}

// Clears what lies above the line, then warns each block of the danger row and judges how serious
// the situation is.
bool spBlockBase::showAllLastBlockAnimation(int ballCount) {
    if (!gameLayer::_this) return false;
    const float line = gameLayer::_this->getGameOverLine();
    // Each removal changes the list and invalidates the iterator, so the search starts again from
    // the front until nothing matches.
    for (;;) {
        auto it = std::find_if(_blockList.begin(), _blockList.end(), [line](const spBlockBase* b) {
            return b->_targetPosition.y > line && !b->_inDangerRow && b->_type != TYPE_BOMB;
        });
        if (it == _blockList.end()) break;
        // Keeps the block alive from unlisting until it has left its parent.
        RefPtr<spBlockBase> block(*it);
        block->removeFromBlockList();
        block->removeFromParent();
    }
    const float middle = fieldWidth() / 2;
    bool left = false, right = false, tooStrong = false;
    const std::vector<spBlockBase*> blocks(_blockList.begin(), _blockList.end());
    for (spBlockBase* block : blocks) {
        if (!block->showLastBlockAnimation()) continue;
        const float x = block->_targetPosition.x;
        // The 80 points around the middle count for neither side: on a field 640 wide, left means
        // below 280 and right means above 360.
        if (x < middle - kMiddleMargin) left = true;
        if (x > middle + kMiddleMargin) right = true;
        // With 12 balls a warned block of 13 is too strong, one of 12 is not.
        if (ballCount < block->_number) tooStrong = true;
    }
    // The same as tooStrong || (left && right).
    return left ? (tooStrong || right) : tooStrong;
}

// Marks and animates a numbered block whose target is at or above the danger base. The mark
// exempts it from the removals in moveAllBlocks and showAllLastBlockAnimation.
bool spBlockBase::showLastBlockAnimation() {
    if (!isNumbered()) return false;
    if (!gameLayer::_this || _targetPosition.y < gameLayer::_this->getDangerBase()) return false;
    _inDangerRow = true;
    if (_shape) {
        const Color3B colour = GameManager::getNumberColor(_number);
        _shape->runAction(RepeatForever::create(Sequence::create(TintTo::create(0, Color3B::white()),
                                                                 DelayTime::create(getDur(0.1f)),
                                                                 TintTo::create(0, colour),
                                                                 DelayTime::create(getDur(0.1f)))));
    }
    showBlockShakeAnimation();
    return true;
}

// One round goes to a random diagonal offset, to its opposite and back to the target, 0.12 s in
// all and not scaled by getDur. The last step starts the next round with new signs and the target
// of that moment; stopping kTagDangerShake ends the chain.
void spBlockBase::showBlockShakeAnimation() {
    const float sx = shakeComponent();
    const float sy = shakeComponent();
    const Vec2 s(sx, sy);
    Action* shake = Sequence::create(MoveTo::create(kShakeSeconds, _targetPosition + s),
                                     MoveTo::create(kShakeSeconds, _targetPosition - s),
                                     MoveTo::create(kShakeSeconds, _targetPosition),
                                     CallFunc::create([this] { showBlockShakeAnimation(); }));
    shake->setTag(kTagDangerShake);
    runAction(shake);
}

// --- bombs -----------------------------------------------------------------------------------------

Vec2 spBlockBase::getBombChancePos() {
    // Relies on the list holding higher rows first: the first numbered block then sets the top,
    // and only blocks within 5 points of it widen the x range. Blocks at x 100 and 300 in the top
    // row give x 200, whatever lies in the rows below.
    float top = 0, left = 999999, right = 0;
    int count = 0;
    for (const spBlockBase* block : _blockList) {
        if (!block->isNumbered()) continue;
        const Vec2 p = block->getPosition();
        if (p.y > top && std::fabs(p.y - top) > kSameRowTolerance) {
            ++count;
            top = p.y;
        } else if (std::fabs(p.y - top) <= kSameRowTolerance) {
            ++count;
        } else {
            continue;
        }
        left = std::min(left, p.x);
        right = std::max(right, p.x);
    }
    if (count == 0) return Vec2::zero();
    return {(left + right) / 2, top + _gf_block_move_gap};
}

int spBlockBase::bombFire(const Vec2& position, float radius) {
    // The distance is measured to block centres: with a radius of 100, a centre 150 away is still
    // hit. The position must be in the space of the blocks' parent.
    const float reach = radius + kBombReachExtra;
    int count = 0;
    // breakForce unlists the block it is called on, which ends this loop and makes a fresh search
    // necessary after each call. The block may even be destroyed by then, so the iterator is not
    // used again.
    for (;;) {
        auto it = std::find_if(_blockList.begin(), _blockList.end(), [&](const spBlockBase* b) {
            return b->isNumbered() && b->getPosition().distance(position) <= reach;
        });
        if (it == _blockList.end()) break;
        (*it)->breakForce(); // unlists it
        ++count;
    }
    return count;
}

// Turns the number into at most 50 steps worth _pointsPerHit each, so large numbers do not take
// longer to count down. For 125: 1 and 2 points per step give 125 and 62 steps, which is too fast,
// and 3 gives 41 steps about 0.024 s apart. The remainder of 2 is scored at once, and 41 x 3 + 2
// is 125 again.
int spBlockBase::breakForce() {
    const int n = _number;
    int s = _pointsPerHit;
    // Done first: without a body the block takes no more ball hits during the countdown, and it no
    // longer counts as remaining or gets saved.
    removeFromBlockList();
    if (gameLayer::_this) gameLayer::_this->blockBreakAnimation(toField(this), false);
    // Hiding the shape switches the touch and break effects to their countdown form.
    if (_shape) _shape->setVisible(false);
    if (_numberLabel) _numberLabel->setVisible(false);
    // The interval is one second divided by the number of steps. A result of 1.0 for no steps
    // avoids a division by zero and ends the loop below.
    auto intervalFor = [n](int per) { return per > 0 && n / per > 0 ? 1.0 / double(n / per) : 1.0; };
    double interval = intervalFor(s);
    while (interval < 0.02) {
        ++s;
        interval = intervalFor(s);
    }
    _pointsPerHit = s;
    float stored = float(interval);
    // Small numbers would tick slowly: 5 steps would be 0.2 apart and are brought down to 0.15.
    if (stored > 0.15f) stored = 0.15f;
    const int remainder = s > 0 ? n % s : 0;
    if (remainder >= 1 && gameLayer::_this) gameLayer::_this->addScore(remainder);
    _number = s > 0 ? n / s : 0;
    _countdownInterval = getDur(stored);
    showContinueBreak();
    // A number of 1 breaks inside showContinueBreak, which may destroy this block, so the local
    // copy is returned and no member is read.
    return n;
}

// One countdown step, the first one without delay. From 3 it plays touch, touch, break, so the
// score is added once per step. The last step reports to the layer when its edge animation ends.
void spBlockBase::showContinueBreak() {
    const int before = _number;
    --_number;
    if (before < 1) return;
    if (_number < 1) {
        showBreakAnimation(true);
        return;
    }
    showTouchAnimation();
    // The action runs on the block itself, so capturing this is fine as long as the block runs it.
    runAction(Sequence::create(DelayTime::create(_countdownInterval), CallFunc::create([this] { showContinueBreak(); })));
}

// Takes the first match in list order, not the nearest one; numbered blocks are left alone.
void spBlockBase::removeNearBlock(const Vec2& position) {
    auto it = std::find_if(_blockList.begin(), _blockList.end(), [&](const spBlockBase* b) {
        return b->isItem() && b->getPosition().distance(position) < kNearItemDistance;
    });
    if (it == _blockList.end()) return;
    RefPtr<spBlockBase> block(*it);
    block->removeFromBlockList();
    block->removeFromParent();
}

// --- the in-game save file -----------------------------------------------------------------------

namespace {
// C's "%g" without the locale: a locale with a decimal comma would make the file unreadable.
void writeShortNumber(spBlockBase::JsonWriter& writer, float value) {
    // Six significant digits with sign, point and exponent need far fewer than 32 characters; the
    // error branch still writes a valid number.
    char text[32];
    const double v = std::isfinite(value) ? double(value) : 0.0;
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::general, 6);
    if (ec != std::errc()) {
        writer.Int(0);
        return;
    }
    // Written unquoted, as a JSON number: 320.0 becomes 320 and 1234.567 becomes 1234.57.
    writer.RawValue(text, std::size_t(end - text), rapidjson::kNumberType);
}

// Sets changed when it has to step in but never clears it, so one flag can collect the result of
// several calls.
float savedCoordinate(const rapidjson::Value& entry, const char* name, bool& changed) {
    const double v = getJsonDoubleValue(entry, name, 0.0);
    const double limit = spBlockBase::kMaxSavedCoordinate;
    // Checked as a double, before the cast to float: 250000 comes back as 100000 and -250000 as
    // -100000.
    if (std::isfinite(v) && v >= -limit && v <= limit) return float(v);
    changed = true;
    return v > 0 ? float(limit) : -float(limit);
}
}

// The target is saved instead of the node's position, so a block caught in a bump, shake or move
// is stored at its resting place. The angle is the current rotation, from which a loaded block
// goes on turning.
void spBlockBase::writeJsonData(JsonWriter& writer) {
    writer.Key("blocks");
    writer.StartArray();
    for (const spBlockBase* block : _blockList) {
        writer.StartObject();
        writer.Key("type");
        writer.Int(block->_type);
        writer.Key("num");
        writer.Int(block->_number);
        writer.Key("maxvalue");
        writer.Int(block->_maxValue);
        writer.Key("RotateDir");
        writer.Int(block->_rotateDir);
        writer.Key("posx");
        writeShortNumber(writer, block->_targetPosition.x);
        writer.Key("posy");
        writeShortNumber(writer, block->_targetPosition.y);
        writer.Key("angle");
        writeShortNumber(writer, block->getRotation());
        writer.EndObject();
    }
    writer.EndArray();
}

int spBlockBase::makeFromJsonData(const rapidjson::Value& value, Node* container) {
    QX_ASSERT(container != nullptr, "makeFromJsonData needs a container");
    // Kept next to the assertion so that a null container gives 0 where assertions are compiled
    // out.
    if (!container || !value.IsObject()) return 0;
    const auto member = value.FindMember("blocks");
    if (member == value.MemberEnd() || !member->value.IsArray()) return 0;
    const rapidjson::Value& entries = member->value;
    int made = 0, skipped = 0, changed = 0;
    std::vector<Vec2> taken; // target positions of the blocks made
    for (rapidjson::SizeType i = 0; i < entries.Size(); ++i) {
        const rapidjson::Value& entry = entries[i];
        // The cap counts blocks made, not entries read, and also limits how many positions each
        // overlap check has to compare.
        if (!entry.IsObject() || made >= kMaxSavedBlocks) {
            ++skipped;
            continue;
        }
        bool fixed = false;
        const int type = getJsonInt32Value(entry, "type", TYPE_CIRCLE);
        const int savedNumber = getJsonInt32Value(entry, "num", 1);
        const int number = std::clamp(savedNumber, 1, kMaxSavedNumber);
        const int savedMax = getJsonInt32Value(entry, "maxvalue", 3);
        // Only the upper end is limited: 0 or less may pass, because initFirst replaces it with
        // the number.
        const int maxValue = std::min(savedMax, kMaxSavedNumber);
        // A plain assignment, so it must stay before the savedCoordinate calls, which can only add
        // to the flag.
        fixed = number != savedNumber || maxValue != savedMax;
        const int rotateDir = getJsonInt32Value(entry, "RotateDir", 0);
        const float x = savedCoordinate(entry, "posx", fixed);
        const float y = savedCoordinate(entry, "posy", fixed);
        const float angle = savedCoordinate(entry, "angle", fixed);
        const Vec2 at(x, y);
        // Stacked blocks never come from a real field and make every physics step slow.
        const bool overlaps = std::any_of(taken.begin(), taken.end(),
                                          [&at](const Vec2& p) { return p.distance(at) < kMinSavedBlockSpacing; });
        if (overlaps) {
            ++skipped;
            continue;
        }
        spBlockBase* block = nullptr;
        switch (type) {
        case TYPE_BOX: block = spBlockBox::create(at, number, maxValue, rotateDir, angle); break;
        case TYPE_TRIANGLE: block = spBlockTriangle::create(at, number, maxValue, rotateDir, angle); break;
        case TYPE_MORE_BALL: block = spBlockMoreBall::create(at, maxValue, rotateDir, angle); break;
        case TYPE_DIAMOND: block = spBlockDiamond::create(at, number, maxValue, rotateDir, angle); break;
        case TYPE_BOMB: block = spBlockBomb::create(at, number, maxValue, rotateDir, angle); break;
        default: block = spBlockCircle::create(at, number, maxValue, rotateDir, angle); break;
        }
        if (!block) {
            ++skipped;
            continue;
        }
        container->addChild(block, gameLayer::kBlockZ);
        // Recorded only after the block was made, so a skipped entry does not block its place for
        // a later one. A distance of exactly 100 is accepted.
        taken.push_back(at);
        ++made;
        // Counts entries, not values: a block with three corrected members adds 1, and a skipped
        // entry adds nothing here.
        changed += fixed;
    }
    if (skipped || changed)
        QX_LOG_ERROR("game", "saved blocks: %d skipped, %d brought into range (damaged save file?)", skipped, changed);
    return made;
}
