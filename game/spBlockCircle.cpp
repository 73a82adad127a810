/*
 * Makes a round block whose picture and circular body are both filled in between the base class's
 * initFirst and initLast.
 */
#include "game/spBlockCircle.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Sprite.h"
#include "game/physicsManager.h"

using namespace qx;

spBlockCircle* spBlockCircle::create(const Vec2& position, int number, int maxValue, int rotateDir, float angle) {
    return createWith<spBlockCircle>(position, number, maxValue, rotateDir, angle);
}

bool spBlockCircle::init(const Vec2& position, int number, int maxValue, int rotateDir, float angle) {
    if (!initFirst(position, TYPE_CIRCLE, number, maxValue, rotateDir, angle)) return false;
    if (Sprite* shape = Sprite::createWithSpriteFrameName("circle_100")) {
        addChild(shape, kShapeZ);
        _shape = shape;
    }
    _body = PhysicsBody::createCircle(50.f, physicsManager::getPhysicsMaterialWithBlock());
    initLast();
    return true;
}

// A circle looks the same at every angle, so this edge copies no rotation, unlike those of the box
// and the triangle.
Node* spBlockCircle::getEdgeSprite() { return Sprite::createWithSpriteFrameName("circle_e_100"); }
