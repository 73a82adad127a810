/*
 * Flies a small jewel as a physics body that setForce launches and update checks on every frame.
 * The last position links the two: setForce seeds it, update refreshes it, and a jewel that
 * reaches a side wall falls back to its x.
 */
#include "game/spDiamond.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/flow/GameManager.h"
#include "game/physicsManager.h"

using namespace qx;

namespace {
constexpr float kScale = 0.3f;
constexpr float kSpeedLimit = 300.f;
} // namespace

spDiamond* spDiamond::create() { return createWith<spDiamond>(); }

bool spDiamond::init() {
    if (!Sprite::init()) return false;
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("item_jewel");
    if (!frame) return false;
    setSpriteFrame(frame);
    setScale(kScale);
    PhysicsBody* body = PhysicsBody::createCircle(40.f * kScale, physicsManager::getPhysicsMaterialWithJewel());
    if (!body) return false;
    body->setDynamic(true);
    body->setVelocityLimit(kSpeedLimit);
    body->setCategoryBitmask(physicsManager::kCategoryJewel);
    body->setCollisionBitmask(physicsManager::kMaskMoving);
    body->setContactTestBitmask(physicsManager::kMaskMoving);
    setPhysicsBody(body);
    scheduleUpdate();
    return true;
}

void spDiamond::setForce(const Vec2& velocity) {
    // Place the node before calling setForce, because a wall hit in the first frame returns to
    // this x.
    _lastPosition = getPosition();
    if (PhysicsBody* body = getPhysicsBody()) body->setVelocity(velocity);
}

void spDiamond::update(float) {
    Vec2 p = getPosition();
    if (p.y < 0) {
        removeFromParent();
        return;
    }
    const float width = GameManager::getInstance()->getWinSize().width;
    if (p.x <= 0 || p.x >= width) {
        // Only x goes back, so the fall continues: from a last x of 5, a new point (-2, 300)
        // becomes (5, 300).
        p = Vec2(_lastPosition.x, p.y);
        setPosition(p);
    }
    _lastPosition = p;
}
