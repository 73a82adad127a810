#pragma once
// An action that runs over its duration: progress = elapsed / duration.
//
// Time is exact under a fixed step: every step adds its whole dt (a first step of dt 0 shows
// the start state and loses no time), so an action of 0.5 s stepped by 0.1 s is done in
// exactly 5 steps and gets update(1) in the fifth. A duration of 0 finishes in its first step.
#include "engine/actions/FiniteTimeAction.h"

namespace qx {

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dtSeconds) override;
    bool isDone() const override;
    // Seconds run since start (may pass the duration by less than one step).
    float getElapsed() const { return static_cast<float>(_elapsed); }

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

protected:
    explicit ActionInterval(float durationSeconds) : FiniteTimeAction(durationSeconds) {}

    // Double: thousands of float steps add up without drifting off the frame grid.
    double _elapsed = 0;
};

} // namespace qx
