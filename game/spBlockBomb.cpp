/*
 * Builds the bomb item and turns its end into an explosion or a collected chance. init puts a
 * disc, a progress ring and a bomb picture together between the base class's initFirst and
 * initLast, and a negative number makes the button's version with a badge. On the field, collision
 * lets the base class count the hit and then fires through the field, while addBombChance is the
 * way out for a bomb raised too high. The badge methods do nothing on a bomb without a badge.
 */
#include "game/spBlockBomb.h"
#include "_common/SoundManager.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/RefPtr.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/RadialProgress.h"
#include "engine/scene/Sprite.h"
#include "game/SoundIds.h"
#include "game/fieldEvents.h"
#include "game/flow/GameManager.h"
#include "game/physicsManager.h"
#include "game/spBombBadge.h"

using namespace qx;

namespace {
constexpr float kShapeScale = 0.8f;
constexpr std::uint8_t kShapeOpacity = 128;
constexpr float kRingScale = 100.f / 108.f;
constexpr float kBombPictureScale = 0.9f;
const Color3B kDisabled(150, 150, 150);
} // namespace

spBlockBomb* spBlockBomb::create(const Vec2& position, int number, int maxValue, int rotateDir, float angle) {
    return createWith<spBlockBomb>(position, number, maxValue, rotateDir, angle);
}

bool spBlockBomb::init(const Vec2& position, int number, int maxValue, int rotateDir, float angle) {
    // The base constructor has already listed it, so it has to be taken out here.
    if (number < 0) removeFromBlockList(); // the button's picture is never on the field
    if (!initFirst(position, TYPE_BOMB, number, maxValue, rotateDir, angle)) return false;
    if (Sprite* shape = Sprite::createWithSpriteFrameName("circle_100")) {
        shape->setScale(kShapeScale);
        shape->setOpacity(kShapeOpacity);
        addChild(shape, kShapeZ);
        _shape = shape;
        // Children of the shape are placed in its own unscaled space, so the centre is half its
        // content size. They also inherit its scale: the ring ends up at 0.8 * 100 / 108, about
        // 0.74.
        const Vec2 centre(shape->getContentSize().width / 2, shape->getContentSize().height / 2);
        _ringPicture = Sprite::createWithSpriteFrameName("circle_e4_108");
        if (_ringPicture) {
            _progressRing = RadialProgress::create(_ringPicture);
            _progressRing->setReverseDirection(true);
            _progressRing->setScale(kRingScale);
            _progressRing->setPosition(centre);
            shape->addChild(_progressRing, 10);
        }
        _bombPicture = Sprite::createWithSpriteFrameName("item_bomb");
        if (_bombPicture) {
            _bombPicture->setScale(kBombPictureScale);
            _bombPicture->setPosition(centre);
            shape->addChild(_bombPicture, 10);
        }
    }
    // The radius is 40, scaled like the disc.
    if (number >= 1)
        _body = PhysicsBody::createCircle(50.f * kShapeScale, physicsManager::getPhysicsMaterialWithBlock());
    // Has to follow the pictures, because it colours them through setBlockColor. It also comes
    // before the badge exists, so the button's ring gets its first colour here as well.
    initLast();
    if (number < 0) {
        _badge = spBombBadge::create();
        if (_badge) {
            _badge->setPosition(50.f * kShapeScale, 50.f * kShapeScale - 7.f);
            addChild(_badge, 200);
        }
    }
    return true;
}

Node* spBlockBomb::getEdgeSprite() { return Sprite::createWithSpriteFrameName("circle_e_100"); }

void spBlockBomb::setBlockColor(const Color3B& colour) {
    // Once the badge is there, setEnable alone decides the button's colours.
    if (_badge) return;
    if (_ringPicture) _ringPicture->setColor(colour);
    // Integer division gives whole percents: 2 of 3 shows 66. A _maxValue of zero is skipped, as
    // it would divide by zero.
    if (_progressRing && _maxValue != 0) _progressRing->setPercentage(float(_number * 100 / _maxValue));
}

bool spBlockBomb::collision(spBall* ball) {
    RefPtr<Node> keep(this);
    // Position and field are read before the hit, since a break removes the bomb from the scene.
    const Vec2 position = getPosition();
    fieldEvents* field = fieldEvents::of(this); // a break takes the bomb off the field
    const bool standing = spBlockBase::collision(ball);
    if (!standing) {
        if (field) field->bombFire(position);
    } else {
        // The base class plays touch sounds for numbered blocks only.
        SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kBlockTouch);
    }
    return standing;
}

void spBlockBomb::addBombChance() {
    RefPtr<Node> keep(this);
    // Unlisted first, so later walks over the list no longer raise or count it. Without a field to
    // take it, the bomb is just removed.
    removeFromBlockList();
    if (fieldEvents* field = fieldEvents::of(this))
        field->addBombChance(this);
    else
        removeFromParent();
}

void spBlockBomb::setBadgeCnt(std::uint64_t count) {
    if (_badge) _badge->setNumber(count);
}

void spBlockBomb::badgeAnimation() {
    if (!_badge) return;
    // A pulse cut short by the next one would leave the badge at some size between 0.4 and 0.6, so
    // each starts again from 0.4.
    _badge->stopAllActions();
    _badge->setScale(0.4f);
    _badge->runAction(Sequence::create(ScaleTo::create(0.1f, 0.6f), ScaleTo::create(0.1f, 0.4f)));
}

void spBlockBomb::setEnable(bool enabled) {
    if (enabled) {
        const Color3B colour = GameManager::getNumberColor(_number);
        if (_shape) _shape->setColor(colour);
        if (_ringPicture) _ringPicture->setColor(colour);
        if (_bombPicture) _bombPicture->setColor(Color3B::white());
        if (_badge) _badge->setColor(Color3B(240, 240, 240));
    } else {
        for (Node* n : std::initializer_list<Node*>{_shape, _ringPicture, _bombPicture, _badge})
            if (n) n->setColor(kDisabled);
    }
    if (_progressRing) {
        // The ring is full in both looks. Going through 0 makes the second call a real change even
        // when it already stood at 100.
        _progressRing->setPercentage(0);
        _progressRing->setPercentage(100);
    }
}

bool spBlockBomb::hasAdsTimer() const { return _badge && _badge->hasTimer(); }

void spBlockBomb::startTimer() {
    if (_badge) _badge->startTimer();
}

void spBlockBomb::stopTimer() {
    if (_badge) _badge->stopTimer();
}
