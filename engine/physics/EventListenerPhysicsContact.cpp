/*
 * Returns the listener autoreleased, with both callbacks empty until the caller assigns them.
 */
#include "engine/physics/EventListenerPhysicsContact.h"

namespace qx {

EventListenerPhysicsContact* EventListenerPhysicsContact::create() {
    auto* l = new EventListenerPhysicsContact();
    l->autorelease();
    return l;
}

} // namespace qx
