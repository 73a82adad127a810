/*
 * Drives a RadialProgress between two percentages fixed at creation; startWithTarget resolves the
 * node's type once, and update writes through that cached pointer.
 */
#include "engine/actions/ProgressFromTo.h"
#include "engine/base/Log.h"
#include "engine/scene/RadialProgress.h"

namespace qx {

ProgressFromTo* ProgressFromTo::create(float durationSeconds, float fromPercent, float toPercent) {
    if (!checkDuration(durationSeconds, "ProgressFromTo")) return nullptr;
    auto* action = new ProgressFromTo(durationSeconds, fromPercent, toPercent);
    action->autorelease();
    return action;
}

ProgressFromTo* ProgressFromTo::clone() const { return ProgressFromTo::create(_duration, _from, _to); }
ProgressFromTo* ProgressFromTo::reverse() const { return ProgressFromTo::create(_duration, _to, _from); }

void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // A failed cast also clears the pointer of an earlier run, so update cannot write to a former
    // target.
    _progress = dynamic_cast<RadialProgress*>(target);
    if (!_progress) QX_LOG_ERROR("actions", "ProgressFromTo: the target is not a RadialProgress");
}

void ProgressFromTo::update(float t) {
    // From 20 to 80, t = 0.25 sets 35.
    if (_progress) _progress->setPercentage(t >= 1.f ? _to : _from + (_to - _from) * t);
}

} // namespace qx
