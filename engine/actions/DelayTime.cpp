/*
 * Adds no update() of its own: the wait is just the time ActionInterval counts, and its reverse is
 * an equal wait.
 */
#include "engine/actions/DelayTime.h"

namespace qx {

DelayTime* DelayTime::create(float durationSeconds) {
    if (!checkDuration(durationSeconds, "DelayTime")) return nullptr;
    auto* action = new DelayTime(durationSeconds);
    action->autorelease();
    return action;
}

DelayTime* DelayTime::clone() const { return DelayTime::create(_duration); }
DelayTime* DelayTime::reverse() const { return clone(); }

} // namespace qx
