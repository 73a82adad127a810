#pragma once
// Physics contacts, registered with the EventDispatcher like any listener: with scene-graph
// priority (front-most node first, only while the node runs, is not paused and is in the
// running scene) or with a fixed priority. Every listener sees the contacts of the running
// scene's world.
//
// onContactBegin runs inside the simulation step when two shapes whose masks ask for a report
// (see PhysicsShape) start touching. Return false and the pair does not collide until the
// shapes separate; every listener is asked, one false is enough. Removing bodies or nodes
// from inside the callback is safe: it is carried out right after the current sub-step.
// onContactSeparate runs when a pair whose begin was reported stops touching, also when one
// of the bodies leaves the world while touching.
// The world gathers the listeners once per step: listeners added during a step take part
// from the next step on; a listener removed or disabled during the step hears nothing more.
#include "engine/core/EventListener.h"
#include <functional>

namespace qx {

class PhysicsContact;

class EventListenerPhysicsContact : public EventListener {
public:
    static EventListenerPhysicsContact* create();

    std::function<bool(PhysicsContact&)> onContactBegin;
    std::function<void(PhysicsContact&)> onContactSeparate;

private:
    EventListenerPhysicsContact() : EventListener(Type::PhysicsContact) {}
};

} // namespace qx
