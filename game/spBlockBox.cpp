/*
 * Makes a square block by stretching a small nine-slice frame to the size of its box body. The
 * shape and the body are filled in between the base class's initFirst and initLast.
 */
#include "game/spBlockBox.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/NineSliceSprite.h"
#include "game/physicsManager.h"

using namespace qx;

namespace {
// Borders of 5 keep their size and the 1 x 1 middle stretches, to 90 - 5 - 5 = 80 for an 11 x 11
// frame.
const Rect kCapInsets(5, 5, 1, 1);
const Size kBoxSize(90, 90);
} // namespace

spBlockBox* spBlockBox::create(const Vec2& position, int number, int maxValue, int rotateDir, float angle) {
    return createWith<spBlockBox>(position, number, maxValue, rotateDir, angle);
}

bool spBlockBox::init(const Vec2& position, int number, int maxValue, int rotateDir, float angle) {
    if (!initFirst(position, TYPE_BOX, number, maxValue, rotateDir, angle)) return false;
    if (NineSliceSprite* shape = NineSliceSprite::createWithSpriteFrameName("box_11", kCapInsets)) {
        shape->setContentSize(kBoxSize);
        addChild(shape, kShapeZ);
        _shape = shape;
    }
    _body = PhysicsBody::createBox(kBoxSize, physicsManager::getPhysicsMaterialWithBlock());
    initLast();
    return true;
}

Node* spBlockBox::getEdgeSprite() {
    NineSliceSprite* edge = NineSliceSprite::createWithSpriteFrameName("box_e_11", kCapInsets);
    if (!edge) return nullptr;
    edge->setContentSize(kBoxSize);
    // Copies the block's angle at the moment of the call, so that the outline lines up with a
    // turned square.
    edge->setRotation(getRotation());
    return edge;
}
