#pragma once
// Runs a finite action over and over until it is stopped; never done. Time carries over
// between repetitions (a step that ends one repetition runs the rest of its time in the next;
// a step longer than the action runs several). An action of duration 0 runs once per step.
#include "engine/actions/FiniteTimeAction.h"
#include "engine/base/RefPtr.h"

namespace qx {

class RepeatForever : public Action {
public:
    // Null (one error line) on a null action.
    static RepeatForever* create(FiniteTimeAction* action);

    RepeatForever* clone() const override;
    // RepeatForever of the action's reverse; null when it has none.
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dtSeconds) override;
    bool isDone() const override { return false; }

    FiniteTimeAction* getInnerAction() const { return _inner.get(); }

protected:
    explicit RepeatForever(FiniteTimeAction* action) : _inner(action) {}

    RefPtr<FiniteTimeAction> _inner;
    // Seconds into the current repetition.
    double _elapsed = 0;
    bool _innerRunning = false;
};

} // namespace qx
