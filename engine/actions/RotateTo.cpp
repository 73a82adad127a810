/*
 * Picks an equivalent start angle near the destination once, in startWithTarget, so that update
 * can be a plain linear blend.
 */
#include "engine/actions/RotateTo.h"
#include <cmath>

namespace qx {

RotateTo* RotateTo::create(float durationSeconds, float degrees) {
    if (!checkDuration(durationSeconds, "RotateTo")) return nullptr;
    auto* action = new RotateTo(durationSeconds, degrees);
    action->autorelease();
    return action;
}

RotateTo* RotateTo::clone() const { return RotateTo::create(_duration, _endAngle); }

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Difference wrapped into [-180, 180): the start angle is the end minus that.
    float diff = std::fmod(_endAngle - target->getRotation(), 360.f);
    // fmod leaves a value strictly between -360 and 360, so one correction is enough. From 350 to
    // 10, -340 becomes 20 and the start becomes -10.
    if (diff >= 180.f) diff -= 360.f;
    if (diff < -180.f) diff += 360.f;
    _startAngle = _endAngle - diff;
}

void RotateTo::update(float t) {
    _target->setRotation(t >= 1.f ? _endAngle : _startAngle + (_endAngle - _startAngle) * t);
}

} // namespace qx
