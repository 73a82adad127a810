#pragma once
// Base of easing wrappers: runs an interval action with its progress reshaped by ease(t),
// a curve with ease(0) = 0 and ease(1) = 1. Same duration as the wrapped action.
#include "engine/actions/ActionInterval.h"
#include "engine/base/RefPtr.h"

namespace qx {

class ActionEase : public ActionInterval {
public:
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    ActionInterval* getInnerAction() const { return _inner.get(); }

protected:
    explicit ActionEase(ActionInterval* inner) : ActionInterval(inner->getDuration()), _inner(inner) {}
    // The reshaped progress for t in [0, 1).
    virtual float ease(float t) const = 0;

    RefPtr<ActionInterval> _inner;
    bool _innerRunning = false;
};

} // namespace qx
