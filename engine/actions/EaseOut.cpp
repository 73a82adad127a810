/*
 * Bends the progress of a wrapped action with the inverse power of its rate.
 */
#include "engine/actions/EaseOut.h"
#include "engine/base/Log.h"
#include <cmath>

namespace qx {

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    if (!action) {
        QX_LOG_ERROR("actions", "EaseOut: null action");
        return nullptr;
    }
    // The rate is a divisor in ease() and reverse(), so 0 cannot be let through.
    if (!std::isfinite(rate) || rate <= 0.f) {
        QX_LOG_ERROR("actions", "EaseOut: invalid rate %g", static_cast<double>(rate));
        return nullptr;
    }
    auto* ease = new EaseOut(action, rate);
    ease->autorelease();
    return ease;
}

EaseOut* EaseOut::clone() const { return EaseOut::create(_inner->clone(), _rate); }

EaseOut* EaseOut::reverse() const {
    ActionInterval* r = _inner->reverse();
    // Checked here so that an irreversible inner action gives null without create() logging an
    // error.
    return r ? EaseOut::create(r, 1.f / _rate) : nullptr;
}

// Rate 2 turns t = 0.25 into 0.5.
float EaseOut::ease(float t) const { return std::pow(t, 1.f / _rate); }

} // namespace qx
