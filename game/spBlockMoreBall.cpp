/*
 * Makes a pulsing pickup that turns into a new ball when it is broken. init sets up picture, body
 * and pulse; collision remembers the place, lets the base class handle the hit and calls the
 * field's addNewBall only if the item did not survive.
 */
#include "game/spBlockMoreBall.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/RefPtr.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Sprite.h"
#include "game/fieldEvents.h"
#include "game/physicsManager.h"

using namespace qx;

namespace {
constexpr float kShapeScale = 0.5f;
// This is half a pulse: shrinking to 0.8 and growing back takes 0.68 s. The node's scale
// multiplies the picture's 0.5, so the picture swings between 0.4 and 0.5 of its size.
constexpr float kPulseSeconds = 0.34f;
const Vec2 kNewBallTarget(0, 1000);
} // namespace

spBlockMoreBall* spBlockMoreBall::create(const Vec2& position, int maxValue, int rotateDir, float angle) {
    return createWith<spBlockMoreBall>(position, maxValue, rotateDir, angle);
}

bool spBlockMoreBall::init(const Vec2& position, int maxValue, int rotateDir, float angle) {
    if (!initFirst(position, TYPE_MORE_BALL, 1, maxValue, rotateDir, angle)) return false;
    if (Sprite* shape = Sprite::createWithSpriteFrameName("more_ball")) {
        shape->setScale(kShapeScale);
        addChild(shape, kShapeZ);
        _shape = shape;
    }
    _body = PhysicsBody::createCircle(60.f * kShapeScale, physicsManager::getPhysicsMaterialWithBlock());
    initLast();
    // A fixed pulse: it does not follow the play speed.
    runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(kPulseSeconds, 0.8f), ScaleTo::create(kPulseSeconds, 1.0f))));
    return true;
}

bool spBlockMoreBall::collision(spBall* ball) {
    RefPtr<Node> keep(this);
    fieldEvents* field = fieldEvents::of(this); // a break takes the item off the field
    // Must be read before the base call, while the node is still in the tree.
    const Vec2 position = field ? field->toFieldSpace(this) : getPosition();
    const bool standing = spBlockBase::collision(ball);
    if (!standing && field) field->addNewBall(position, kNewBallTarget);
    return standing;
}
