/*
 * Follows a contact's shapes to their bodies and nodes at the time of the call, so the answer
 * reflects current attachments; a missing link gives null.
 */
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"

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

} // namespace qx
