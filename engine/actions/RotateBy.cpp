/*
 * Turns a node by a fixed amount from the angle read at start.
 */
#include "engine/actions/RotateBy.h"

namespace qx {

RotateBy* RotateBy::create(float durationSeconds, float deltaDegrees) {
    if (!checkDuration(durationSeconds, "RotateBy")) return nullptr;
    auto* action = new RotateBy(durationSeconds, deltaDegrees);
    action->autorelease();
    return action;
}

RotateBy* RotateBy::clone() const { return RotateBy::create(_duration, _delta); }
RotateBy* RotateBy::reverse() const { return RotateBy::create(_duration, -_delta); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startAngle = target->getRotation();
}

// Computed from the start angle, not the previous step, so rounding errors do not add up. From 30
// with a delta of 90, t = 0.5 sets 75.
void RotateBy::update(float t) { _target->setRotation(_startAngle + _delta * t); }

} // namespace qx
