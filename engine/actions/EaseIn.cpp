/*
 * Bends the progress of a wrapped action with a power curve.
 */
#include "engine/actions/EaseIn.h"
#include "engine/base/Log.h"
#include <cmath>

namespace qx {

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    if (!action) {
        QX_LOG_ERROR("actions", "EaseIn: null action");
        return nullptr;
    }
    // At rate 0 the power would be 1 from the first step on.
    if (!std::isfinite(rate) || rate <= 0.f) {
        QX_LOG_ERROR("actions", "EaseIn: invalid rate %g", static_cast<double>(rate));
        return nullptr;
    }
    auto* ease = new EaseIn(action, rate);
    ease->autorelease();
    return ease;
}

// The inner action is cloned too, as one action cannot run twice at once.
EaseIn* EaseIn::clone() const { return EaseIn::create(_inner->clone(), _rate); }

EaseIn* EaseIn::reverse() const {
    ActionInterval* r = _inner->reverse();
    return r ? EaseIn::create(r, 1.f / _rate) : nullptr;
}

// Rate 2 turns t = 0.5 into 0.25.
float EaseIn::ease(float t) const { return std::pow(t, _rate); }

} // namespace qx
