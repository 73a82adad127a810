#include "engine/actions/ActionEase.h"

namespace qx {

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
    _innerRunning = true;
}

void ActionEase::stop() {
    if (_innerRunning) {
        _innerRunning = false;
        _inner->stop();
    }
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    if (!_target) return;
    // The end is exact whatever the curve's rounding.
    _inner->update(t >= 1.f ? 1.f : t <= 0.f ? 0.f : ease(t));
}

} // namespace qx
