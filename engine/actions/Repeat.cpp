/*
 * Maps one overall progress value onto successive runs of a single inner action. startWithTarget
 * begins the first run; update finishes every run the elapsed time covers and starts the next
 * ones; stop ends a run still open. _completed and _innerRunning hold the place between updates.
 */
#include "engine/actions/Repeat.h"
#include "engine/base/Log.h"
#include <algorithm>

namespace qx {

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        QX_LOG_ERROR("actions", "Repeat: null action");
        return nullptr;
    }
    if (times == 0) {
        QX_LOG_ERROR("actions", "Repeat: times must be at least 1");
        return nullptr;
    }
    // Narrowed to float before the check, so that a total too large for float is refused.
    float duration = static_cast<float>(static_cast<double>(action->getDuration()) * times);
    if (!checkDuration(duration, "Repeat")) return nullptr;
    auto* repeat = new Repeat(action, times, duration);
    repeat->autorelease();
    return repeat;
}

Repeat* Repeat::clone() const { return Repeat::create(_inner->clone(), _times); }

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = _inner->reverse();
    return r ? Repeat::create(r, _times) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _completed = 0;
    _inner->startWithTarget(target);
    _innerRunning = true;
}

void Repeat::stop() {
    if (_innerRunning) {
        // Cleared first, so a nested stop() does not stop the inner action twice.
        _innerRunning = false;
        _inner->stop();
    }
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (!_target) return;
    const double total = _duration;
    const double now = t >= 1.f ? total : static_cast<double>(t) * total;
    const double eps = timeEpsilon(total);
    const double length = _inner->getDuration();
    const unsigned generation = _runGeneration;
    while (_completed < _times) {
        if (!_innerRunning) {
            _inner->startWithTarget(_target);
            _innerRunning = true;
        }
        const double begin = length * _completed;
        // The last run ends at the stored float total, so t = 1 reaches it despite rounding. With
        // 3 runs of 0.5 s, t = 0.5 gives now = 0.75: run one finishes and run two gets 0.5.
        const double end = _completed + 1 == _times ? total : begin + length;
        if (now + eps < end) {
            _inner->update(static_cast<float>(std::clamp((now - begin) / length, 0.0, 1.0)));
            return;
        }
        _inner->update(1.f);
        if (_runGeneration != generation) return;
        _innerRunning = false;
        _inner->stop();
        // After a stop or restart, _completed belongs to another run and must not be advanced.
        if (_runGeneration != generation) return;
        ++_completed;
    }
}

} // namespace qx
