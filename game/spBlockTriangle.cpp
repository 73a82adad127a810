/*
 * Makes a triangular block from a picture and a three-point polygon body, then shrinks the whole
 * node.
 */
#include "game/spBlockTriangle.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Sprite.h"
#include "game/physicsManager.h"

using namespace qx;

spBlockTriangle* spBlockTriangle::create(const Vec2& position, int number, int maxValue, int rotateDir, float angle) {
    return createWith<spBlockTriangle>(position, number, maxValue, rotateDir, angle);
}

bool spBlockTriangle::init(const Vec2& position, int number, int maxValue, int rotateDir, float angle) {
    if (!initFirst(position, TYPE_TRIANGLE, number, maxValue, rotateDir, angle)) return false;
    if (Sprite* shape = Sprite::createWithSpriteFrameName("triangle_118")) {
        addChild(shape, kShapeZ);
        _shape = shape;
    }
    // Each corner lies about 69 from the origin and the three average to (0, 1/3), so a turning
    // block spins about its middle and its corners stay on one circle.
    const Vec2 points[3] = {{0, 69}, {60, -34}, {-60, -34}};
    _body = PhysicsBody::createPolygon(points, 3, physicsManager::getPhysicsMaterialWithBlock());
    initLast();
    // At this scale the base of 120 becomes 112.
    setScale(kNodeScale);
    return true;
}

Node* spBlockTriangle::getEdgeSprite() {
    Sprite* edge = Sprite::createWithSpriteFrameName("triangle_e_118");
    if (edge) edge->setRotation(getRotation());
    return edge;
}
