#pragma once
// A contact between two shapes, handed to EventListenerPhysicsContact callbacks.
//
// Valid only during the callback: do not store it (store the nodes, retained, instead).
// Shape A and B are in no particular order; the normal points from A to B. Points are in
// the scene's space. A separation has no points and a zero normal.
// Event::stopPropagation hides the contact from listeners of lower priority.
#include "engine/base/Types.h"
#include "engine/core/Event.h"

struct cpArbiter;

namespace qx {

class Node;
class PhysicsBody;
class PhysicsShape;

class PhysicsContact : public Event {
public:
    enum class EventCode { Begin, Separate };

    EventCode getEventCode() const { return _code; }
    PhysicsShape* getShapeA() const { return _shapeA; }
    PhysicsShape* getShapeB() const { return _shapeB; }
    PhysicsBody* getBodyA() const;
    PhysicsBody* getBodyB() const;
    // The bodies' nodes (null for a body without a node).
    Node* getNodeA() const;
    Node* getNodeB() const;

    // 0, 1 or 2 contact points.
    int getPointCount() const;
    // Point i (midway between the two surfaces); zero when there is none.
    Vec2 getPoint(int i = 0) const;
    Vec2 getNormal() const;

private:
    friend class PhysicsWorld;
    PhysicsContact(EventCode code, PhysicsShape* a, PhysicsShape* b, const cpArbiter* arbiter = nullptr)
        : _code(code), _shapeA(a), _shapeB(b), _arbiter(arbiter) {}
    // Most listeners never look at the points: they are read from the arbiter when asked.
    void readPoints() const;

    EventCode _code;
    PhysicsShape* _shapeA;
    PhysicsShape* _shapeB;
    const cpArbiter* _arbiter; // valid during the callback, as the contact is
    mutable Vec2 _points[2];
    mutable Vec2 _normal;
    mutable int _pointCount = 0;
    mutable bool _pointsRead = false;
};

} // namespace qx
