/*
 * Interpolates opacity from the value read at start. It has no reverse() of its own, so a plain
 * FadeTo returns null.
 */
#include "engine/actions/FadeTo.h"
#include <cmath>

namespace qx {

FadeTo* FadeTo::create(float durationSeconds, std::uint8_t opacity) {
    if (!checkDuration(durationSeconds, "FadeTo")) return nullptr;
    auto* action = new FadeTo(durationSeconds, opacity);
    action->autorelease();
    return action;
}

FadeTo* FadeTo::clone() const { return FadeTo::create(_duration, _to); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (t >= 1.f) {
        _target->setOpacity(_to);
        return;
    }
    // Computed in float so that a falling fade works: 200 to 50 at t = 0.5 gives 125.
    _target->setOpacity(static_cast<std::uint8_t>(std::lround(_from + (static_cast<float>(_to) - _from) * t)));
}

} // namespace qx
