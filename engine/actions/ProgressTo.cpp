/*
 * Blends a RadialProgress from the percentage read at start to a fixed one, through a pointer that
 * startWithTarget caches for update.
 */
#include "engine/actions/ProgressTo.h"
#include "engine/base/Log.h"
#include "engine/scene/RadialProgress.h"

namespace qx {

ProgressTo* ProgressTo::create(float durationSeconds, float percent) {
    if (!checkDuration(durationSeconds, "ProgressTo")) return nullptr;
    auto* action = new ProgressTo(durationSeconds, percent);
    action->autorelease();
    return action;
}

// Only the destination is copied; the clone reads its own start value when it is started.
ProgressTo* ProgressTo::clone() const { return ProgressTo::create(_duration, _to); }

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _progress = dynamic_cast<RadialProgress*>(target);
    if (!_progress) {
        QX_LOG_ERROR("actions", "ProgressTo: the target is not a RadialProgress");
        // _from keeps its old value here, which update does not read while _progress is null.
        return;
    }
    _from = _progress->getPercentage();
}

void ProgressTo::update(float t) {
    if (_progress) _progress->setPercentage(t >= 1.f ? _to : _from + (_to - _from) * t);
}

} // namespace qx
