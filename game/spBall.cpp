#include "game/spBall.h"
#include "_common/SoundManager.h"
#include "_common/StrUtil.h"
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

// The selected skin until the skin list exists: skin 0.
std::string skinImageName(int index) { return StrUtil::format("ball%03d", index < 0 ? 0 : index); }
} // namespace

spBall* spBall::create(int skinIndex, bool counted) { return createWith<spBall>(skinIndex, counted); }

bool spBall::init(int skinIndex, bool counted) {
    _counted = counted;
    // Listed before the picture is loaded: the destructor unlists it whatever happens.
    if (counted) _ballList.push_back(this);
    if (!Sprite::init()) return false;
    const std::string name = skinImageName(skinIndex);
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
    if (it == _ballList.end()) return;
    _ballList.erase(it);
    // A field that goes unlists the balls that report to it first, so _field is alive here.
    if (_counted && _ballList.empty() && _field) _field->touchReadyWithDelay(0.1f);
}

void spBall::onEnter() {
    Sprite::onEnter();
    _field = fieldEvents::of(this);
}

void spBall::setForce(const Vec2& target, bool fast) {
    setScale(0);
    const Vec2 direction = target - getPosition();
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
    body->setCollisionBitmask(physicsManager::kMaskMoving);
    body->setContactTestBitmask(physicsManager::kMaskMoving);
    setPhysicsBody(body);
    scheduleUpdate();
}

spMoveTrace* spBall::makeTrace() {
    if (!_trace) _trace = spMoveTrace::create(this, kTraceSeconds);
    return _trace.get();
}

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
}

void spBall::resetVelocityByCollision() {
    PhysicsBody* body = getPhysicsBody();
    if (!body) return;
    const Vec2 v = body->getVelocity();
    const float speed = v.length();
    if (speed < kMinSpeedAfterHit && speed > 0) body->setVelocity(v * (kMinSpeedAfterHit / speed));
}

void spBall::selfWave(float delaySeconds) {
    if (_home == Vec2::zero()) _home = getPosition();
    stopAllActions();
    setAnchorPoint(Vec2(0.5f, 0.3f));
    setPosition(_home);
    if (delaySeconds == 0) delaySeconds = float(random32() % 60) / 100.f;
    runAction(Sequence::create(DelayTime::create(delaySeconds), CallFunc::create([this] { realSelfWave(); })));
}

void spBall::realSelfWave() {
    runAction(RepeatForever::create(Sequence::create(MoveBy::create(kWaveSeconds, Vec2(-kWaveStep, -kWaveStep)),
                                                     MoveBy::create(kWaveSeconds, Vec2(kWaveStep, kWaveStep)),
                                                     MoveBy::create(kWaveSeconds, Vec2(kWaveStep, -kWaveStep)),
                                                     MoveBy::create(kWaveSeconds, Vec2(-kWaveStep, kWaveStep)))));
}
