#pragma once
// Runs a finite action `times` times in a row; its duration is that many times the action's.
// Time carries over between repetitions as in a Sequence: the action is restarted (from the
// target's state at that moment) as soon as a repetition ends, with the rest of the step.
#include "engine/actions/ActionInterval.h"
#include "engine/base/RefPtr.h"

namespace qx {

class Repeat : public ActionInterval {
public:
    // Null (one error line) on a null action, times == 0, or a total duration that overflows.
    static Repeat* create(FiniteTimeAction* action, unsigned times);

    Repeat* clone() const override;
    // Repeat of the action's reverse; null when it has none.
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    FiniteTimeAction* getInnerAction() const { return _inner.get(); }
    unsigned getTimes() const { return _times; }

protected:
    Repeat(FiniteTimeAction* action, unsigned times, float duration)
        : ActionInterval(duration), _inner(action), _times(times) {}

    RefPtr<FiniteTimeAction> _inner;
    unsigned _times;
    unsigned _completed = 0;
    bool _innerRunning = false;
};

} // namespace qx
