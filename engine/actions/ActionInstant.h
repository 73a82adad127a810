#pragma once
// An action of duration 0: it does its work once, in update, and is done after its first step.
// Inside a Sequence it runs in the frame in which the time before it has fully passed.
#include "engine/actions/FiniteTimeAction.h"

namespace qx {

class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dtSeconds) override;
    bool isDone() const override { return _done; }

    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override { return nullptr; }

protected:
    ActionInstant() : FiniteTimeAction(0.f) {}

private:
    bool _done = false;
};

} // namespace qx
