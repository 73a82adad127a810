#include "game/spBall.h"
#include "_common/SoundManager.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/SoundIds.h"
#include "game/fieldEvents.h"
#include "game/flow/GameManager.h"
#include "game/flow/skinManager.h"
#include "game/physicsManager.h"
#include "game/spMoveTrace.h"
#include "game/ui/speedLabel.h"
#include <algorithm>

using namespace qx;

namespace {
constexpr float kGrowSeconds = 0.2f;
constexpr float kTraceSeconds = 0.18f;
constexpr float kBodyRadiusPerScale = 50.f;
constexpr float kWaveStep = 15.f;
constexpr float kWaveSeconds = 0.3f;
// The push of a ball that makes no progress: down, and half as much towards the middle.
constexpr float kNudgeSideways = 0.5f;
constexpr std::uint8_t kDroppedOpacity = 128;

} // namespace

spBall* spBall::create(int skinIndex, bool counted) { return createWith<spBall>(skinIndex, counted); }

bool spBall::init(int skinIndex, bool counted) {
    _counted = counted;
    // Listed before the picture is loaded: the destructor unlists it whatever happens.
    if (counted) _ballList.push_back(this);
    if (!Sprite::init()) return false;
    const std::string name = skinManager::getInstance()->getSkinImageName(skinIndex);
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!frame) {
        QX_LOG_ERROR("game", "no ball skin frame '%s'", name.c_str());
        return false;
    }
    setSpriteFrame(frame);
    setScale(kScale);
    return true;
}

spBall::~spBall() {
    // The trace leaves its parent in the next frame: a destructor may run while the parent
    // walks its children.
    dropTrace();
    auto it = std::find(_ballList.begin(), _ballList.end(), this);
    // Uncounted balls leave here, and so do balls that a dying field has already unlisted, so
    // neither touches _field.
    if (it == _ballList.end()) return;
    _ballList.erase(it);
    // A field that goes unlists the balls that report to it first, so _field is alive here.
    if (_counted && _ballList.empty() && _field) _field->touchReadyWithDelay(0.1f);
}

void spBall::onEnter() {
    Sprite::onEnter();
    // Looked up again on every entry. A ball that never entered a scene has no field and reports
    // to nobody.
    _field = fieldEvents::of(this);
}

void spBall::setForce(const Vec2& target, bool fast) {
    setScale(0);
    const Vec2 direction = target - getPosition();
    // Only the direction to the target matters, not its distance: a target straight below gives
    // (0, -kSpeed). The velocity is kept until readyShot because the body does not exist yet.
    _launchVelocity = direction.normalized() * (fast ? kFastSpeed : kSpeed);
    runAction(Sequence::create(ScaleTo::create(speedLabel::getDur(kGrowSeconds), kScale),
                               CallFunc::create([this] { readyShot(); })));
}

void spBall::readyShot() {
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kBallShot);
    makePhysicsBody();
    if (!_trace) makeTrace();
    if (PhysicsBody* body = getPhysicsBody()) body->setVelocity(_launchVelocity);
}

void spBall::makePhysicsBody() {
    if (PhysicsBody* old = getPhysicsBody()) {
        old->removeFromWorld();
        setPhysicsBody(nullptr);
    }
    PhysicsBody* body =
        PhysicsBody::createCircle(kBodyRadiusPerScale * getScaleX(), physicsManager::getPhysicsMaterialWithBall());
    if (!body) return;
    body->setDynamic(true);
    body->setVelocityLimit(kSpeedLimit);
    body->setAngularVelocityLimit(kAngularSpeedLimit);
    body->setCategoryBitmask(physicsManager::kCategoryBall);
    // A dropped ball meets only the walls, and reports nothing: it can fall out from anywhere.
    body->setCollisionBitmask(_dropped ? physicsManager::kCategoryWall : physicsManager::kMaskMoving);
    body->setContactTestBitmask(_dropped ? 0 : physicsManager::kMaskMoving);
    setPhysicsBody(body);
    scheduleUpdate();
}

spMoveTrace* spBall::makeTrace() {
    if (!_trace) _trace = spMoveTrace::create(this, kTraceSeconds);
    return _trace.get();
}

// Clearing the pointer makes a second call harmless, as when the destructor follows update.
void spBall::dropTrace() {
    if (!_trace) return;
    _trace->detach();
    _trace = nullptr;
}

void spBall::update(float dt) {
    if (_removed) return;
    if (getPositionY() < 0) {
        _removed = true;
        if (_trace) {
            _trace->removeFromParent(); // at once: this is the ball's update, not a parent's walk
            dropTrace();
        }
        removeFromParent(); // the parent held the last reference: the destructor runs now
        return;
    }
    if (_trace) _trace->updateUI(dt);
    if (getPhysicsBody() && !_dropped) watchProgress(dt);
}

void spBall::watchProgress(float dt) {
    const float y = getPositionY();
    if (!_watching || y < _lowestY - kProgressDrop) {
        _watching = true;
        _lowestY = y;
        _stillSeconds = 0;
        return;
    }
    _stillSeconds += dt;
    if (_stillSeconds < speedLabel::getDur(kStillSeconds)) return;
    _stillSeconds = 0;
    if (_nudged) {
        drop();
        return;
    }
    _nudged = true;
    const float middle = GameManager::getInstance()->getWinSize().width / 2;
    const float side = getPositionX() < middle ? kNudgeSideways : -kNudgeSideways;
    if (PhysicsBody* body = getPhysicsBody()) body->setVelocity(Vec2(side, -1).normalized() * kMinSpeedAfterHit);
}

void spBall::drop() {
    _dropped = true;
    // A new body: the old one's contacts (what it rests on) would go on holding it.
    makePhysicsBody();
    if (PhysicsBody* body = getPhysicsBody()) body->setVelocity(Vec2(0, -kMinSpeedAfterHit));
    setOpacity(kDroppedOpacity);
}

void spBall::resetVelocityByCollision() {
    _stillSeconds = 0;
    _nudged = false;
    PhysicsBody* body = getPhysicsBody();
    if (!body) return;
    const Vec2 v = body->getVelocity();
    const float speed = v.length();
    if (speed < kMinSpeedAfterHit && speed > 0) body->setVelocity(v * (kMinSpeedAfterHit / speed));
}

void spBall::selfWave(float delaySeconds) {
    // The first position is remembered, so restarting in mid-swing does not shift the ball a
    // little each time.
    if (_home == Vec2::zero()) _home = getPosition();
    // This also cancels a launch that is still growing, so its readyShot will not run.
    stopAllActions();
    setAnchorPoint(Vec2(0.5f, 0.3f));
    setPosition(_home);
    // Zero asks for a random delay of 0 to 0.59 seconds, which keeps neighbouring balls out of
    // step.
    if (delaySeconds == 0) delaySeconds = float(random32() % 60) / 100.f;
    runAction(Sequence::create(DelayTime::create(delaySeconds), CallFunc::create([this] { realSelfWave(); })));
}

// The ball swings down left and back, then down right and back. The four moves add up to zero, so
// each 1.2-second round ends where it began.
void spBall::realSelfWave() {
    runAction(RepeatForever::create(Sequence::create(MoveBy::create(kWaveSeconds, Vec2(-kWaveStep, -kWaveStep)),
                                                     MoveBy::create(kWaveSeconds, Vec2(kWaveStep, kWaveStep)),
                                                     MoveBy::create(kWaveSeconds, Vec2(kWaveStep, -kWaveStep)),
                                                     MoveBy::create(kWaveSeconds, Vec2(-kWaveStep, kWaveStep)))));
}
