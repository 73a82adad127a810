/*
 * Makes an item that throws a jewel on each hit, whether or not the hit breaks it. collision looks
 * up the field and the position first, lets the base class handle the hit, then asks the field for
 * a jewel whose sideways speed comes from jewelSpeedX. setBlockColor turns the current number into
 * the fill of the ring.
 */
#include "game/spBlockDiamond.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/RadialProgress.h"
#include "engine/scene/Sprite.h"
#include "game/fieldEvents.h"
#include "game/physicsManager.h"

using namespace qx;

namespace {
constexpr float kShapeScale = 0.8f;
constexpr std::uint8_t kShapeOpacity = 32;
constexpr float kRingScale = 100.f / 108.f;
constexpr float kJewelIconScale = 0.6f;
constexpr float kJewelRise = 70.f;
constexpr float kJewelSpeedY = 200.f;
} // namespace

spBlockDiamond* spBlockDiamond::create(const Vec2& position, int number, int maxValue, int rotateDir, float angle) {
    return createWith<spBlockDiamond>(position, number, maxValue, rotateDir, angle);
}

bool spBlockDiamond::init(const Vec2& position, int number, int maxValue, int rotateDir, float angle) {
    if (!initFirst(position, TYPE_DIAMOND, number, maxValue, rotateDir, angle)) return false;
    if (Sprite* shape = Sprite::createWithSpriteFrameName("circle_100")) {
        shape->setScale(kShapeScale);
        shape->setOpacity(kShapeOpacity);
        addChild(shape, kShapeZ);
        _shape = shape;
        const Vec2 centre(shape->getContentSize().width / 2, shape->getContentSize().height / 2);
        _ringPicture = Sprite::createWithSpriteFrameName("circle_e4_108");
        if (_ringPicture) {
            _progressRing = RadialProgress::create(_ringPicture);
            _progressRing->setReverseDirection(true);
            _progressRing->setScale(kRingScale);
            _progressRing->setPosition(centre);
            shape->addChild(_progressRing, 10);
        }
        if (Sprite* jewel = Sprite::createWithSpriteFrameName("item_jewel")) {
            jewel->setScale(kJewelIconScale);
            jewel->setPosition(centre);
            shape->addChild(jewel, 10);
        }
    }
    _body = PhysicsBody::createCircle(50.f * kShapeScale, physicsManager::getPhysicsMaterialWithBlock());
    initLast();
    return true;
}

Node* spBlockDiamond::getEdgeSprite() { return Sprite::createWithSpriteFrameName("circle_e_100"); }

void spBlockDiamond::setBlockColor(const Color3B& colour) {
    if (_ringPicture) _ringPicture->setColor(colour);
    // With a maximum of 3 the ring goes 100, 66, 33 as the number falls from 3 to 1.
    if (_progressRing && _maxValue != 0) _progressRing->setPercentage(float(_number * 100 / _maxValue));
}

// Leaves a gap around 0 so that no jewel is launched straight up: a draw of 3 gives v = -2 and
// speed -7, 5 gives v = 0 and speed 6, 9 gives v = 4 and speed 10.
float spBlockDiamond::jewelSpeedX(std::uint32_t draw) {
    // The cast comes before the subtraction because an unsigned 3 - 5 would wrap round to a huge
    // value.
    const int v = int(draw % 10) - 5; // -5 .. 4
    return float(v < 0 ? v - 5 : v + 6);
}

bool spBlockDiamond::collision(spBall* ball) {
    RefPtr<Node> keep(this);
    fieldEvents* field = fieldEvents::of(this); // a break takes the item off the field
    // Converted to field space while the node is still in the tree. The fallback value is never
    // used for a jewel, since without a field none is thrown.
    const Vec2 position = field ? field->toFieldSpace(this) : getPosition();
    const bool standing = spBlockBase::collision(ball);
    // There is no test of standing here, so the breaking hit throws its jewel too.
    if (field) field->addJewel(Vec2(position.x, position.y + kJewelRise), Vec2(jewelSpeedX(random32()), kJewelSpeedY));
    return standing;
}
