/*
 * Runs the life of everything on the field that can be hit: setup, hits, breaks, row raises, the
 * danger warning and the bomb countdown. A subclass calls initFirst, makes its _shape and _body,
 * then calls initLast. A ball hit enters through collision, which lowers _number and ends in a
 * bump or in showBreakAnimation; an explosion enters through breakForce and reaches the same break
 * by timed ticks. The static functions walk the shared _blockList, whose raw pointers have to be
 * taken out before their blocks die. Bumps, raises and shakes all settle on _targetPosition.
 */
#include "game/spBlockBase.h"
#include "_common/SoundManager.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/FadeTo.h"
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
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/ParticleSystem.h"
#include "game/SoundIds.h"
#include "game/fieldEvents.h"
#include "game/flow/GameManager.h"
#include "game/flow/mainScene.h"
#include "game/physicsManager.h"
#include "game/rowGenerator.h"
#include "game/spBall.h"
#include "game/spBlockBomb.h"
#include "game/ui/speedLabel.h"
#include "game/ui/uiFontLabel.h"
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace qx;

namespace {
constexpr float kPushLength = 20.f;
constexpr float kNumberWidth = 66.f;
constexpr float kRotationPerSecond = 50.f;
// The danger shake takes its seconds as they are, while the other timed block animations here pass
// theirs through getDur.
constexpr float kShakeOffset = 1.5f;
constexpr float kShakeSeconds = 0.04f;
// Added to the radius given to bombFire: the test measures to a block's centre, so with a radius
// of 100 a block centred 150 away still breaks.
constexpr float kBombReachExtra = 50.f;
constexpr float kNearItemDistance = 90.f;
// Heights this close count as one row: with top at 600, a block at 604 joins the row and one at
// 606 starts a higher one.
constexpr float kSameRowTolerance = 5.f;
constexpr float kMiddleMargin = 40.f;

float getDur(float seconds) { return speedLabel::getDur(seconds); }

// +1.5 or -1.5: a set low bit means minus.
float shakeComponent() { return (random32() & 1) ? -kShakeOffset : kShakeOffset; }

float fieldWidth() { return GameManager::getInstance()->getWinSize().width; }

} // namespace

// Listing happens before any init, so a block whose init fails is in the list too, and the
// destructor takes it out again.
spBlockBase::spBlockBase() { _blockList.push_back(this); }

spBlockBase::~spBlockBase() { removeFromBlockList(); }

bool spBlockBase::isListed() const { return std::find(_blockList.begin(), _blockList.end(), this) != _blockList.end(); }

// First half of the setup; on false the subclass must stop. The target starts at the position, so
// the block is at rest until it is raised. A maxValue of 0 or less falls back to the number:
// number 7 with maxValue 0 gives _maxValue 7.
bool spBlockBase::initFirst(const Vec2& position, TTYPE type, int number, int maxValue, int rotateDir, float angle) {
    _type = type;
    _angle = angle;
    _number = number;
    _maxValue = maxValue > 0 ? maxValue : number;
    _rotateDir = rotateDir;
    if (!Node::init()) return false;
    setPosition(position);
    _targetPosition = position;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

// Second half of the setup, to be called once the subclass has made _shape and _body, because the
// body is attached and the pictures are coloured here. A null _body is allowed and leaves the
// block without contacts.
void spBlockBase::initLast() {
    if (_body) {
        _body->setDynamic(false);
        _body->setGravityEnable(false);
        _body->setCategoryBitmask(physicsManager::kCategoryBlock);
        _body->setCollisionBitmask(physicsManager::kMaskBlock);
        _body->setContactTestBitmask(physicsManager::kMaskBlock);
        setPhysicsBody(_body);
    }
    // Items get no label, so for them showNumber only sets colours.
    if (_type <= TYPE_TRIANGLE) {
        _numberLabel = uiFontLabel::create(uiFontLabel::TYPE_1);
        if (_numberLabel) {
            _numberLabel->setScaleForWidth(kNumberWidth, 1.0f);
            _numberLabel->setPosition(0, 0);
            addChild(_numberLabel, kNumberZ);
        }
    }
    // A circle neither turns nor uses the given angle.
    if (_type == TYPE_CIRCLE) {
        showNumber();
        return;
    }
    if (_type == TYPE_BOX || _type == TYPE_TRIANGLE) {
        // A negative direction becomes 0 or 1 at random; 0 then turns by +50 in each getDur(1) and
        // any other value by -50.
        if (_rotateDir < 0) _rotateDir = int(random32() & 1);
        if (_angle != 0) {
            setRotation(_angle);
            // The label is a child and turns with the block, so it gets the opposite angle to stay
            // upright: block 30, label -30.
            if (_numberLabel) _numberLabel->setRotation(-_angle);
        }
        const float turn = _rotateDir == 0 ? kRotationPerSecond : -kRotationPerSecond;
        const float seconds = getDur(1);
        runAction(RepeatForever::create(RotateBy::create(seconds, turn)));
        // Cancels the spin in the same way. Both actions need the same duration and opposite
        // turns, or the number would slowly tilt.
        if (_numberLabel) _numberLabel->runAction(RepeatForever::create(RotateBy::create(seconds, -turn)));
        showNumber();
        return;
    }
    // Diamonds and bombs are only coloured here; the more-ball item keeps the colours its own
    // class gave it.
    if (_type == TYPE_DIAMOND || _type == TYPE_BOMB) showNumber();
}

// Redraws whatever depends on _number, ending with the subclass hook setBlockColor. Nothing calls
// it on a change by itself: setNumber only stores the value, so a caller that wants the change
// seen must call this afterwards.
void spBlockBase::showNumber() {
    const Color3B colour = GameManager::getNumberColor(_number);
    if (_shape) _shape->setColor(colour);
    if (_numberLabel) _numberLabel->setString(std::to_string(_number));
    setBlockColor(colour);
}

bool spBlockBase::collision(spBall* ball) {
    // A bombed block counts down on its own and reports its end once: a ball that still
    // touches it in the step of the explosion (its body leaves the world after the step)
    // must not break it past the countdown.
    if (_countingDown) return false;
    RefPtr<Node> keep(this); // a break removes the block from the scene
    if (ball) ball->resetVelocityByCollision();
    // Drops a bump that is still running, so that two bumps never move and scale the block at
    // once. The block stays where the old one left it, and the new bump starts from there.
    stopActionByTag(kTagBump);
    --_number;
    if (_number < 1) {
        // The stopped bump may have left the block swollen to as much as 1.2.
        setScale(1.0f);
        showBreakAnimation(false);
        return false;
    }
    showTouchAnimation();
    Vec2 push;
    // Ball and block may have different parents, so the ball's position goes through world space
    // into the space of the block's parent. The push then points from the ball to the block with
    // length 20. Without a ball it stays zero, and the bump only swells the block and brings it
    // back to its target.
    if (ball && ball->getParent() && getParent()) {
        const Vec2 ballHere =
            getParent()->convertToNodeSpace(ball->getParent()->convertToWorldSpace(ball->getPosition()));
        push = (getPosition() - ballHere).normalized() * kPushLength;
    }
    showNumber();
    if (_shape) {
        _shape->runAction(Sequence::create(TintTo::create(0, Color3B::white()), DelayTime::create(getDur(0.1f)),
                                           TintTo::create(0, GameManager::getNumberColor(_number))));
    }
    // One push from where the block is, but never more than one push from its target: quick
    // hits would walk it off its row, and its way back would run over balls. Going out to the
    // target's far side instead would move it up to two pushes in one bump, into the balls
    // there. The swell goes on from the scale the block has: shrinking it at once and growing
    // it again would make a new contact, and so a new hit, with every ball resting on it.
    Vec2 out = getPosition() + push - _targetPosition;
    // For example, a block still 15 to the right of its target and pushed 20 further right would
    // be 35 out; this cuts it to 20.
    if (out.length() > kPushLength) out = out.normalized() * kPushLength;
    Action* bump =
        Spawn::create(Sequence::create(MoveTo::create(getDur(0.05f), _targetPosition + out),
                                       MoveTo::create(getDur(0.05f), _targetPosition)),
                      Sequence::create(ScaleTo::create(getDur(0.1f), 1.2f), ScaleTo::create(getDur(0.1f), 1.0f)));
    // The tag lets the next hit find and stop this bump.
    bump->setTag(kTagBump);
    runAction(bump);
    return true;
}

// Picks one of two ways: a hit on a standing, visible block shares the capped rings, while
// everything else gets a picture of its own. Callers lower _number first, so the colour of _number
// + 1 is the one the block had before the hit.
void spBlockBase::runEdgeAnimation(float scaleTo, bool notify) {
    Node* parent = getParent();
    const float d = getDur(0.4f);
    const bool shapeShown = _shape && _shape->isVisible();
    if (!notify && _number >= 1 && shapeShown) {
        // The hit of a block that stays: one of its few rings. Under a volley a block is hit
        // every frame or two, and a ring per hit stacked dozens of large blended sprites per
        // block; evenly spaced rings look the same and cost a fraction.
        if (!parent) return;
        const double now = Engine::getInstance()->getTotalTime();
        // With d at 0.4 the spacing is about 0.133: after a ring at 0, a hit at 0.05 adds nothing
        // and one at 0.14 starts the next. A negative start means there has been no ring yet, and
        // a clock that reads earlier than the last start does not suppress a ring.
        if (_newestHitEdgeStart >= 0 && now >= _newestHitEdgeStart && now - _newestHitEdgeStart < d / kHitEdges)
            return; // the newest ring, just started, stands for this hit
        // The rings run, from the oldest start to the newest: a new one below the cap, else
        // the oldest starts again.
        if (!_hitEdges) _hitEdges = std::make_shared<std::vector<RefPtr<Node>>>();
        std::vector<RefPtr<Node>>& rings = *_hitEdges;
        RefPtr<Node> edge;
        if (rings.size() < std::size_t(kHitEdges)) {
            edge = getEdgeSprite();
            if (!edge) return;
        } else {
            // The front is the oldest start, because each started ring is pushed to the back. The
            // RefPtr holds the ring while it is out of the list.
            edge = rings.front();
            rings.erase(rings.begin());
            // Also drops the old callback and RemoveSelf, which would otherwise take the restarted
            // ring away in the middle of its run.
            edge->stopAllActions();
        }
        rings.push_back(edge);
        _newestHitEdgeStart = now;
        // A reused ring is normally still under this parent; a new one, or one left under a former
        // parent, is added here.
        if (edge->getParent() != parent) {
            edge->removeFromParent();
            parent->addChild(edge, getLocalZOrder() + 1);
        }
        edge->setColor(GameManager::getNumberColor(_number + 1));
        edge->setPosition(getPosition());
        edge->setRotation(getRotation()); // as a new picture of the outline would be turned
        edge->setScale(1.0f);
        edge->setOpacity(255);
        // A finished ring leaves the list (weakly held: the block may be gone by then) and the
        // scene, and dies.
        std::weak_ptr<std::vector<RefPtr<Node>>> list = _hitEdges;
        // Used only for comparing. A RefPtr captured by an action that runs on the ring itself
        // would make the ring and its action hold each other.
        const Node* self = edge.get();
        edge->runAction(Sequence::create(
            Spawn::create(ScaleTo::create(d, scaleTo), FadeOut::create(d)), CallFunc::create([list, self] {
                if (auto l = list.lock())
                    l->erase(
                        std::remove_if(l->begin(), l->end(), [self](const RefPtr<Node>& e) { return e.get() == self; }),
                        l->end());
            }),
            RemoveSelf::create()));
        return;
    }
    Node* edge = getEdgeSprite();
    // With no picture to animate, the end is reported at once, so the field does not go on waiting
    // for an animation that never runs.
    if (!edge || !parent) {
        if (fieldEvents* field = notify ? fieldEvents::of(this) : nullptr) field->decWaitAnimation();
        return;
    }
    edge->setColor(GameManager::getNumberColor(_number + 1));
    edge->setPosition(getPosition());
    parent->addChild(edge, getLocalZOrder() + 1);
    FiniteTimeAction* grow = nullptr;
    if (shapeShown) {
        grow = Spawn::create(ScaleTo::create(d, scaleTo), FadeOut::create(d));
    } else {
        // With the shape hidden, the outline grows from half size and fades only to 64 of 255
        // before it is removed.
        edge->setScale(0.5f);
        grow = Spawn::create(ScaleTo::create(d, scaleTo), FadeTo::create(d, 64));
    }
    // The report comes before RemoveSelf, while the edge is still in the scene from which its
    // field is looked up. The raw edge pointer holds because the callback runs as part of the
    // edge's own action.
    std::vector<FiniteTimeAction*> steps{grow};
    if (notify)
        steps.push_back(CallFunc::create([edge] {
            if (fieldEvents* field = fieldEvents::of(edge)) field->decWaitAnimation();
        }));
    steps.push_back(RemoveSelf::create());
    edge->runAction(Sequence::create(steps));
}

void spBlockBase::showTouchAnimation() {
    const bool shapeShown = _shape && _shape->isVisible();
    fieldEvents* field = fieldEvents::of(this);
    // Items give no score and make no sound here; spBlockBomb plays its own touch sound.
    if (isNumbered()) {
        if (mainScene::_this) mainScene::_this->setBackForBlockTouch();
        if (field) field->addScore(_pointsPerHit);
        SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL,
                                                shapeShown ? SoundIds::kBlockTouch : SoundIds::kBombTouch);
    }
    runEdgeAnimation(1.8f, false);
    if (!shapeShown && field) field->blockTouchAnimation(field->toFieldSpace(this));
}

// The edge animation needs the parent and the field lookup needs the scene, so both come before
// the removal. The edge is added to the parent, not to the block, and so outlives it. keep holds
// the block until the last line.
void spBlockBase::showBreakAnimation(bool notify) {
    RefPtr<Node> keep(this);
    fieldEvents* field = fieldEvents::of(this);
    if (isNumbered()) {
        SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kBreakBlock);
        if (field) field->addScore(_pointsPerHit);
        if (mainScene::_this) mainScene::_this->setBackForBlockBreak();
    }
    runEdgeAnimation(2.5f, notify);
    if (_shape && _shape->isVisible() && field) field->blockBreakAnimation(field->toFieldSpace(this), true);
    removeFromBlockList();
    removeFromParent();
}

void spBlockBase::cleanup() {
    removeFromBlockList();
    Node::cleanup();
}

// Can run several times for one block, from a break, from cleanup and from the destructor: the
// cleared _body and the failed search turn later calls into no-ops.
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
    return int(
        std::count_if(_blockList.begin(), _blockList.end(), [](const spBlockBase* b) { return b->isNumbered(); }));
}

bool spBlockBase::moveAllBlocks(float duration, float limit) {
    const float d = getDur(duration);
    const float gap = _gf_block_move_gap;
    bool over = false;
    // A copy: nothing below unlists at once, but keep the walk independent of the list.
    const std::vector<spBlockBase*> blocks(_blockList.begin(), _blockList.end());
    for (spBlockBase* block : blocks) {
        // The shake moves towards the old target and would pull against the raise.
        // showLastBlockAnimation starts it again for blocks in the danger row.
        block->stopActionByTag(kTagDangerShake);
        block->_targetPosition.y += gap;
        const Vec2 target = block->_targetPosition;
        const bool above = target.y > limit;
        if (above && block->isNumbered()) over = true;
        // An immediate raise only sets the position; it queues no collecting or removing.
        if (d <= 0) {
            block->setPosition(target);
            continue;
        }
        std::vector<FiniteTimeAction*> steps{MoveTo::create(d, target)};
        if (above) {
            if (block->_type == TYPE_BOMB) {
                steps.push_back(CallFunc::create([block] { static_cast<spBlockBomb*>(block)->addBombChance(); }));
            } else if (!block->_inDangerRow) {
                // Numbered blocks go this way too if they were never warned. The raw pointer holds
                // because the action runs on the block itself.
                steps.push_back(CallFunc::create([block] { block->removeFromParent(); }));
            }
        }
        block->runAction(Sequence::create(steps));
    }
    return over;
}

// Works in two passes: first it takes out unwarned blocks and items above the game-over line,
// sparing bombs, then it warns the rest. The search starts anew after each removal, because
// erasing from the deque invalidates its iterators.
bool spBlockBase::showAllLastBlockAnimation(int ballCount) {
    for (;;) {
        // A block on no field has no game-over line.
        auto it = std::find_if(_blockList.begin(), _blockList.end(), [](const spBlockBase* b) {
            if (b->_inDangerRow || b->_type == TYPE_BOMB) return false;
            const fieldEvents* field = fieldEvents::of(b);
            return field && b->_targetPosition.y > field->getGameOverLine();
        });
        if (it == _blockList.end()) break;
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
        // On a field 720 wide, x below 320 is left and above 400 is right. A block at 380 is on
        // neither side but still counts for strength.
        if (x < middle - kMiddleMargin) left = true;
        if (x > middle + kMiddleMargin) right = true;
        if (ballCount < block->_number) tooStrong = true;
    }
    // The same as tooStrong, or left and right together.
    return left ? (tooStrong || right) : tooStrong;
}

bool spBlockBase::showLastBlockAnimation() {
    if (!isNumbered()) return false;
    const fieldEvents* field = fieldEvents::of(this);
    // A target exactly on the danger base already counts as in the danger row.
    if (!field || _targetPosition.y < field->getDangerBase()) return false;
    _inDangerRow = true;
    if (_shape) {
        const Color3B colour = GameManager::getNumberColor(_number);
        _shape->runAction(
            RepeatForever::create(Sequence::create(TintTo::create(0, Color3B::white()), DelayTime::create(getDur(0.1f)),
                                                   TintTo::create(0, colour), DelayTime::create(getDur(0.1f)))));
    }
    showBlockShakeAnimation();
    return true;
}

// One round goes to the target plus s, to the target minus s and back, 0.12 seconds in all, then
// calls itself for a new random diagonal. As the call is part of the tagged sequence, stopping
// that tag ends the whole shaking.
void spBlockBase::showBlockShakeAnimation() {
    const float sx = shakeComponent();
    const float sy = shakeComponent();
    const Vec2 s(sx, sy);
    Action* shake = Sequence::create(
        MoveTo::create(kShakeSeconds, _targetPosition + s), MoveTo::create(kShakeSeconds, _targetPosition - s),
        MoveTo::create(kShakeSeconds, _targetPosition), CallFunc::create([this] { showBlockShakeAnimation(); }));
    shake->setTag(kTagDangerShake);
    runAction(shake);
}

// --- bombs -----------------------------------------------------------------------------------------

Vec2 spBlockBase::getBombChancePos() {
    float top = 0, left = 999999, right = 0;
    int count = 0;
    for (const spBlockBase* block : _blockList) {
        if (!block->isNumbered()) continue;
        const Vec2 p = block->getPosition();
        // Relies on higher rows coming first in the list: left and right are not reset when a
        // higher row turns up, so a lower row met earlier would widen the range. Lower blocks met
        // later are skipped.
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
    // Blocks at x 100 and 500 in the top row give x 300.
    return {(left + right) / 2, top + _gf_block_move_gap};
}

int spBlockBase::bombFire(const Vec2& position, float radius) {
    const float reach = radius + kBombReachExtra;
    int count = 0;
    // breakForce unlists the block it breaks, so each round searches from the start, and the loop
    // ends when no numbered block is left in reach.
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

// Spreads the number over ticks at least 0.02 apart before getDur, by raising the points per tick.
// For 125, steps of 1 and 2 are too fast; 3 gives 41 ticks 1/41 apart, and the remainder 2 is
// scored at once: 41 * 3 + 2 = 125. Small numbers are capped at 0.15 between ticks. The first tick
// runs inside this call and may already break and free the block, so the result comes from the
// local n.
int spBlockBase::breakForce() {
    _countingDown = true;
    const int n = _number;
    int s = _pointsPerHit;
    removeFromBlockList();
    fieldEvents* field = fieldEvents::of(this);
    if (field) field->blockBreakAnimation(field->toFieldSpace(this), false);
    if (_shape) _shape->setVisible(false);
    if (_numberLabel) _numberLabel->setVisible(false);
    auto intervalFor = [n](int per) { return per > 0 && n / per > 0 ? 1.0 / double(n / per) : 1.0; };
    double interval = intervalFor(s);
    while (interval < 0.02) {
        ++s;
        interval = intervalFor(s);
    }
    _pointsPerHit = s;
    float stored = float(interval);
    if (stored > 0.15f) stored = 0.15f;
    const int remainder = s > 0 ? n % s : 0;
    if (remainder >= 1 && field) field->addScore(remainder);
    _number = s > 0 ? n / s : 0;
    _countdownInterval = getDur(stored);
    showContinueBreak();
    return n;
}

// Each tick, the breaking one included, scores _pointsPerHit once, so a start at 41 gives 40
// touches and one break.
void spBlockBase::showContinueBreak() {
    // The last tick breaks the block and reports the end of the countdown, however few were
    // left.
    if (_number <= 1) {
        _number = 0;
        showBreakAnimation(true);
        return;
    }
    --_number;
    showTouchAnimation();
    runAction(
        Sequence::create(DelayTime::create(_countdownInterval), CallFunc::create([this] { showContinueBreak(); })));
}

void spBlockBase::removeNearBlock(const Vec2& position) {
    // Takes the first match in list order, which need not be the nearest item.
    auto it = std::find_if(_blockList.begin(), _blockList.end(), [&](const spBlockBase* b) {
        return b->isItem() && b->getPosition().distance(position) < kNearItemDistance;
    });
    if (it == _blockList.end()) return;
    RefPtr<spBlockBase> block(*it);
    block->removeFromBlockList();
    block->removeFromParent();
}
