/*
 * Accumulates step time and replays an inner action for as long as it is stepped. Each full length
 * lands the inner action on its end, stops it and starts it again, and the remainder sets its
 * progress.
 */
#include "engine/actions/RepeatForever.h"
#include "engine/base/Log.h"
#include <algorithm>

namespace qx {

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) {
        QX_LOG_ERROR("actions", "RepeatForever: null action");
        return nullptr;
    }
    auto* repeat = new RepeatForever(action);
    repeat->autorelease();
    return repeat;
}

RepeatForever* RepeatForever::clone() const { return RepeatForever::create(_inner->clone()); }

RepeatForever* RepeatForever::reverse() const {
    FiniteTimeAction* r = _inner->reverse();
    return r ? RepeatForever::create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _elapsed = 0;
    _inner->startWithTarget(target);
    _innerRunning = true;
}

void RepeatForever::stop() {
    if (_innerRunning) {
        _innerRunning = false;
        _inner->stop();
    }
    Action::stop();
}

void RepeatForever::step(float dtSeconds) {
    if (!_target) return;
    // A zero or negative step adds no time but still updates the inner action.
    if (dtSeconds > 0.f) _elapsed += dtSeconds;
    const double length = _inner->getDuration();
    const double eps = FiniteTimeAction::timeEpsilon(length);
    const bool instant = length <= eps; // would otherwise loop without end
    const unsigned generation = _runGeneration;
    // With length 0.5, 0.4 s elapsed and a step of 0.7, the loop ends two repetitions, leaves 0.1
    // s and the last line sends 0.2.
    while (instant || _elapsed + eps >= length) {
        _inner->update(1.f);
        if (_runGeneration != generation) return; // a callback stopped or restarted us
        _innerRunning = false;
        _inner->stop();
        if (_runGeneration != generation) return;
        // The tolerance can end a repetition slightly early, which would make the difference
        // negative.
        _elapsed = instant ? 0.0 : std::max(0.0, _elapsed - length);
        _inner->startWithTarget(_target);
        _innerRunning = true;
        // Leaves before the division below, where length may be 0.
        if (instant) return;
    }
    _inner->update(static_cast<float>(_elapsed / length));
}

} // namespace qx
