/*
 * Resolves a contact's two shapes to their bodies and nodes, and serves its points and normal from
 * a cache that the first getter call fills from the Chipmunk arbiter.
 */
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include <algorithm>
#include <chipmunk/chipmunk.h>

namespace qx {

PhysicsBody* PhysicsContact::getBodyA() const { return _shapeA ? _shapeA->getBody() : nullptr; }
PhysicsBody* PhysicsContact::getBodyB() const { return _shapeB ? _shapeB->getBody() : nullptr; }
Node* PhysicsContact::getNodeA() const {
    PhysicsBody* b = getBodyA();
    return b ? b->getNode() : nullptr;
}
Node* PhysicsContact::getNodeB() const {
    PhysicsBody* b = getBodyB();
    return b ? b->getNode() : nullptr;
}

// Marks the cache as read before looking at the arbiter, so a contact without one keeps zero
// points and is not tried again.
void PhysicsContact::readPoints() const {
    _pointsRead = true;
    if (!_arbiter) return;
    const cpContactPointSet set = cpArbiterGetContactPointSet(_arbiter);
    _pointCount = std::clamp(set.count, 0, 2);
    for (int i = 0; i < _pointCount; ++i) {
        // Chipmunk gives one point on each surface: with pointA (0, 10) and pointB (0, 8),
        // listeners get (0, 9).
        const cpVect m = cpvlerp(set.points[i].pointA, set.points[i].pointB, 0.5);
        _points[i] = Vec2(float(m.x), float(m.y));
    }
    _normal = Vec2(float(set.normal.x), float(set.normal.y));
}

int PhysicsContact::getPointCount() const {
    if (!_pointsRead) readPoints();
    return _pointCount;
}

Vec2 PhysicsContact::getPoint(int i) const {
    if (!_pointsRead) readPoints();
    return i >= 0 && i < _pointCount ? _points[i] : Vec2::zero();
}

Vec2 PhysicsContact::getNormal() const {
    if (!_pointsRead) readPoints();
    return _normal;
}

} // namespace qx
