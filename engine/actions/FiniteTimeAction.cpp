#include "engine/actions/FiniteTimeAction.h"
#include "engine/base/Log.h"
#include <algorithm>
#include <cmath>

namespace qx {

double FiniteTimeAction::timeEpsilon(double durationSeconds) {
    // Relative part: composites see their time as float progress x duration, whose rounding
    // grows with the duration.
    return 1e-5 * std::max(1.0, durationSeconds);
}

bool FiniteTimeAction::checkDuration(float seconds, const char* actionName) {
    if (std::isfinite(seconds) && seconds >= 0.f) return true;
    QX_LOG_ERROR("actions", "%s: invalid duration %g s", actionName, static_cast<double>(seconds));
    return false;
}

} // namespace qx
