/*
 * Eases a wrapped action along a sine, running ahead of linear progress until the end.
 */
#include "engine/actions/EaseSineOut.h"
#include "engine/actions/EaseSineIn.h"
#include "engine/base/Log.h"
#include <cmath>

namespace qx {

EaseSineOut* EaseSineOut::create(ActionInterval* action) {
    if (!action) {
        QX_LOG_ERROR("actions", "EaseSineOut: null action");
        return nullptr;
    }
    auto* ease = new EaseSineOut(action);
    ease->autorelease();
    return ease;
}

EaseSineOut* EaseSineOut::clone() const { return EaseSineOut::create(_inner->clone()); }

ActionEase* EaseSineOut::reverse() const {
    ActionInterval* r = _inner->reverse();
    // Played backwards, the sine becomes 1 - cos, so the matching reverse is the other class.
    return r ? EaseSineIn::create(r) : nullptr;
}

// Halfway, t = 0.5 gives about 0.71.
float EaseSineOut::ease(float t) const { return std::sin(t * kPi * 0.5f); }

} // namespace qx
