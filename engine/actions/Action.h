#pragma once
// Base of everything a node can run (see ActionManager for how actions are driven).
//
// Life of an action: created autoreleased by T::create(...), started on a target by
// Node::runAction (startWithTarget), stepped once per frame while it runs, stopped when it is
// done or removed (stop). An action runs on one target at a time; to run the same behaviour on
// another node at the same time, run a clone().
//
// Progress: update(t) applies the state at fraction t of the action's run, t in [0, 1], 0 the
// start and 1 the end; it is called with non-decreasing t, and a finished action always gets
// update(1) so it lands exactly on its end value.
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"

namespace qx {

class Action : public Ref {
public:
    // An unstarted copy with the same parameters (autoreleased). Composites copy their children.
    virtual Action* clone() const = 0;
    // The unstarted action that undoes this one (autoreleased); null where none exists
    // (absolute actions such as MoveTo).
    virtual Action* reverse() const { return nullptr; }

    // Binds the action to target and resets its progress. Called by the ActionManager and
    // by composite actions for their children.
    virtual void startWithTarget(Node* target);
    // Ends the run, finished or not; the target becomes null (the original target stays).
    virtual void stop();
    // Advances by dtSeconds (>= 0). The manager calls it once per frame while the action runs.
    virtual void step(float dtSeconds) = 0;
    // Applies the state at progress t (see above). Does nothing by default.
    virtual void update(float t) {}
    // True once the run is over; the manager then stops and drops the action.
    virtual bool isDone() const = 0;

    // The node the action runs on, null when it is not running.
    Node* getTarget() const { return _target; }
    // The node of the last start, kept after stop.
    Node* getOriginalTarget() const { return _originalTarget; }
    // Tags find actions again (Node::stopActionByTag); kInvalidTag by default.
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

    // Changes on every start and stop. A composite compares it before and after running a
    // child: a callback of the child may have stopped or restarted the composite meanwhile,
    // and the composite must then not touch its stale state.
    unsigned getRunGeneration() const { return _runGeneration; }

protected:
    Action() = default;

    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = kInvalidTag;
    unsigned _runGeneration = 0;
};

} // namespace qx
