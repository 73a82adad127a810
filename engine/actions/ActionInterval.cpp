/*
 * Turns frame times into progress for the subclasses' update().
 */
#include "engine/actions/ActionInterval.h"

namespace qx {

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
}

void ActionInterval::step(float dtSeconds) {
    if (!_target) return; // stopped: nothing to apply to
    if (dtSeconds > 0.f) _elapsed += dtSeconds;
    if (isDone()) {
        // Exactly 1 at the end, though _elapsed may have passed _duration; a zero duration also
        // ends here, before the division.
        update(1.f);
        return;
    }
    update(static_cast<float>(_elapsed / _duration));
}

bool ActionInterval::isDone() const { return _elapsed + timeEpsilon(_duration) >= _duration; }

} // namespace qx
