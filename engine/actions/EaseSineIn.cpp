/*
 * Eases a wrapped action along a cosine, lagging behind linear progress until the end.
 */
#include "engine/actions/EaseSineIn.h"
#include "engine/actions/EaseSineOut.h"
#include "engine/base/Log.h"
#include <cmath>

namespace qx {

EaseSineIn* EaseSineIn::create(ActionInterval* action) {
    if (!action) {
        QX_LOG_ERROR("actions", "EaseSineIn: null action");
        return nullptr;
    }
    auto* ease = new EaseSineIn(action);
    ease->autorelease();
    return ease;
}

EaseSineIn* EaseSineIn::clone() const { return EaseSineIn::create(_inner->clone()); }

ActionEase* EaseSineIn::reverse() const {
    ActionInterval* r = _inner->reverse();
    // Played backwards, 1 - cos becomes a sine, so the matching reverse is the other class.
    return r ? EaseSineOut::create(r) : nullptr;
}

// Halfway, t = 0.5 gives about 0.29.
float EaseSineIn::ease(float t) const { return 1.f - std::cos(t * kPi * 0.5f); }

} // namespace qx
