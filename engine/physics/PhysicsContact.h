#pragma once
// A contact between two shapes, handed to EventListenerPhysicsContact callbacks.
//
// Valid only during the callback: do not store it (store the nodes, retained, instead).
// Shape A and B are in no particular order; the normal points from A to B. Points are in
// the scene's space. A separation has no points and a zero normal.
// Event::stopPropagation hides the contact from listeners of lower priority.
#include "engine/base/Types.h"
#include "engine/core/Event.h"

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
    int getPointCount() const { return _pointCount; }
    // Point i (midway between the two surfaces); zero when there is none.
    Vec2 getPoint(int i = 0) const { return i >= 0 && i < _pointCount ? _points[i] : Vec2::zero(); }
    Vec2 getNormal() const { return _normal; }

private:
    friend class PhysicsWorld;
    PhysicsContact(EventCode code, PhysicsShape* a, PhysicsShape* b) : _code(code), _shapeA(a), _shapeB(b) {}

    EventCode _code;
    PhysicsShape* _shapeA;
    PhysicsShape* _shapeB;
    Vec2 _points[2];
    Vec2 _normal;
    int _pointCount = 0;
};

} // namespace qx
