/*
 * Runs two linked cycles for the field's bombs. An explosion adds its countdown breaks to
 * _pendingAnimations and grows a disc; each ended break returns through decWaitAnimation, and the
 * disc goes once both its animation and the breaks are done. A collected bomb flies to the button
 * and counts as a chance on arrival, while a used chance sends a picture bomb to its target, where
 * a new bomb replaces it. _explosion and _flyingBomb are raw pointers to scene children, so each
 * removal here also sets them to null.
 */
#include "game/bombChance.h"
#include "_common/SoundManager.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Sprite.h"
#include "game/SoundIds.h"
#include "game/fieldZOrder.h"
#include "game/gameLayer.h"
#include "game/spBlockBomb.h"
#include "game/spGuideArrow.h"
#include "game/ui/chanceLabel.h"
#include "game/ui/speedLabel.h"

using namespace qx;

namespace {
// Explosion times pass through speedLabel; the 0.3 s flights and the one-second clock do not.
float getDur(float seconds) { return speedLabel::getDur(seconds); }
} // namespace

// The count is added to, not set, so a bomb set off by another one joins the breaks still running.
// It is also added before the disc is made: if the sprite is unavailable, the turn still waits for
// the breaks.
void bombChance::bombFire(const Vec2& position) {
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kBomb);
    _pendingAnimations += spBlockBase::bombFire(position, kBombReach);
    if (_explosion) {
        _explosion->removeFromParent();
        _explosion = nullptr;
    }
    Sprite* disc = Sprite::createWithSpriteFrameName("circle_100");
    if (!disc) return;
    disc->setCascadeOpacityEnabled(true);
    disc->setScale(0);
    disc->setColor(Color3B(255, 0, 0));
    // position is in the block container's space but the disc becomes a child of the field, hence
    // the container's offset.
    disc->setPosition(position + _field.getBlockContainer()->getPosition());
    disc->setOpacity(128);
    if (Sprite* core = Sprite::createWithSpriteFrameName("white_circle")) {
        core->setScale(0.390625f);
        core->setColor(Color3B(255, 0, 0));
        core->setOpacity(128);
        core->setPosition(disc->getContentSize().width / 2, disc->getContentSize().height / 2);
        disc->addChild(core, 10);
    }
    _field.addChild(disc, fieldZOrder::kExplosion);
    _explosion = disc;
    disc->runAction(Sequence::create(ScaleTo::create(getDur(0.25f), 5.12f), FadeTo::create(getDur(0.2f), 16),
                                     CallFunc::create([this] { bombFireFinish(); })));
}

void bombChance::bombFireFinish() {
    // With breaks pending the disc stays, faded to opacity 16, and decWaitAnimation removes it
    // after the last one.
    if (_explosion && _pendingAnimations <= 0) {
        _explosion->removeFromParent();
        _explosion = nullptr;
    }
}

bool bombChance::decWaitAnimation() {
    // Stopping the clock first gives the remaining breaks a fresh full second; otherwise
    // waitForBreaks would find the old clock and keep its shorter rest. With 3 pending, a report
    // leaves 2, restarts the clock and returns false. If no more reports come, the clock takes off
    // one per second until the count is 0.
    _field.stopActionByTag(kWaitTag);
    // A break that reports after the clock has drained the count belongs to no later bomb.
    if (_pendingAnimations > 0) --_pendingAnimations;
    if (_pendingAnimations >= 1) {
        waitForBreaks();
        return false;
    }
    if (_explosion) {
        _explosion->removeFromParent();
        _explosion = nullptr;
    }
    return true;
}

void bombChance::waitForBreaks() {
    if (_field.getActionByTag(kWaitTag)) return;
    // The clock reports to the field, not to this object, so a timed-out break takes the same path
    // as one that really ended.
    Action* clock = Sequence::create(DelayTime::create(1.0f), CallFunc::create([this] { _field.decWaitAnimation(); }));
    clock->setTag(kWaitTag);
    _field.runAction(clock);
}

void bombChance::addBombChance(spBlockBomb* bomb) {
    if (!bomb) return;
    // Holds a reference across the change of parent, since the old parent may own the last one.
    RefPtr<spBlockBomb> keep(bomb);
    chanceLabel* button = _field.getHud().getChanceButton();
    // Must be worked out before removeFromParent, because the conversion needs the old parent.
    const Vec2 here = bomb->getParent()
                          ? _field.convertToNodeSpace(bomb->getParent()->convertToWorldSpace(bomb->getPosition()))
                          : bomb->getPosition();
    bomb->removeFromParent();
    bomb->setPhysicsBody(nullptr); // a collected bomb flies over the field untouchable
    bomb->setPosition(here);
    bomb->setScale(0.8f);
    const int z = button ? button->getLocalZOrder() + 1 : fieldZOrder::kHud + 1;
    _field.addChild(bomb, z);
    // Without a button the bomb waits 0.3 s where it is and still becomes a chance.
    const Vec2 to = button ? button->getPosition() : here;
    bomb->runAction(Sequence::create(MoveTo::create(0.3f, to), CallFunc::create([this] { addBombChanceFinish(); }),
                                     RemoveSelf::create()));
}

void bombChance::addBombChanceFinish() {
    ++_bombChances;
    if (chanceLabel* button = _field.getHud().getChanceButton()) button->setChanceCnt(_bombChances, true);
}

void bombChance::useBombChance(bool spend) {
    chanceLabel* button = _field.getHud().getChanceButton();
    if (spend) {
        // The count is unsigned, so taking one from 0 would wrap to a huge number. Leaving here
        // also keeps the button's state as it was.
        if (_bombChances == 0) return;
        --_bombChances;
        if (button) button->setChanceCnt(_bombChances, true);
    }
    if (button) button->setEnable(false);
    const spGuideArrow* guide = _field.getGuideArrow();
    Vec2 target = spBlockBase::getBombChancePos();
    // A target higher than 10 below the guide arrow moves under the arrow's x. With the arrow at
    // (320, 800), a target of (100, 795) becomes (320, 795), while (100, 780) stays.
    if (target.y > guide->getPositionY() - 10) target.x = guide->getPositionX();
    const Vec2 from = button ? button->getPosition() : _field.getLaunchPoint();
    // One bomb flies at a time: an earlier one still in the air is removed and does not land.
    if (_flyingBomb) {
        _flyingBomb->removeFromParent();
        _flyingBomb = nullptr;
    }
    _flyingBomb = spBlockBomb::create(from, 1, -1, -1, 0);
    if (_flyingBomb) {
        _flyingBomb->setScale(0.8f);
        _field.addChild(_flyingBomb, (button ? button->getLocalZOrder() : fieldZOrder::kHud) + 1);
        _flyingBomb->runAction(
            Sequence::create(MoveTo::create(0.3f, target), CallFunc::create([this] { useBombChanceFinish(); })));
    }
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kBombChance);
}

void bombChance::useBombChanceFinish() {
    if (!_flyingBomb) return;
    const Vec2 a = _field.getGuideArrow()->getPosition();
    Vec2 b = _flyingBomb->getPosition();
    const bool onField = b.y > a.y - 10;
    // Uses the same limit of 10 as the launch, then settles the bomb 5 below the arrow: with the
    // arrow at y 800, a bomb at 795 or 830 lands at 795.
    if (onField) b.y = a.y - 5;
    // The near-item scan runs while the flying bomb is still listed (ahead of the new bomb):
    // it takes an older item within 90 of b, or else the flying bomb's own entry, and never
    // the bomb that lands.
    spBlockBase::removeNearBlock(b);
    _flyingBomb->removeFromParent();
    _flyingBomb = nullptr;
    spBlockBomb* bomb = spBlockBomb::create(b, 1, -1, -1, 0);
    if (bomb) {
        // Near the arrow the bomb belongs to the field itself, at z 1100 above the block
        // container's 100; lower down it joins the other blocks in the container.
        if (onField)
            _field.addChild(bomb, fieldZOrder::kFieldBomb);
        else
            _field.getBlockContainer()->addChild(bomb, gameLayer::kBlockZ);
    }
}
