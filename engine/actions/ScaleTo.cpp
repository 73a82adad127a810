/*
 * Blends both scale axes from the values read at start to fixed ends; startWithTarget has to run
 * before update.
 */
#include "engine/actions/ScaleTo.h"

namespace qx {

ScaleTo* ScaleTo::create(float durationSeconds, float scale) { return create(durationSeconds, scale, scale); }

ScaleTo* ScaleTo::create(float durationSeconds, float scaleX, float scaleY) {
    if (!checkDuration(durationSeconds, "ScaleTo")) return nullptr;
    auto* action = new ScaleTo(durationSeconds, scaleX, scaleY);
    action->autorelease();
    return action;
}

ScaleTo* ScaleTo::clone() const { return ScaleTo::create(_duration, _endX, _endY); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    // Sets the exact end values, which the blend below could miss by rounding.
    if (t >= 1.f) {
        _target->setScale(_endX, _endY);
        return;
    }
    // Each axis moves independently: from 1 to 3, t = 0.25 sets 1.5.
    _target->setScale(_startX + (_endX - _startX) * t, _startY + (_endY - _startY) * t);
}

} // namespace qx
