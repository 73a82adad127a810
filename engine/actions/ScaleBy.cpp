/*
 * Scales a node relative to the scale read at start, blending linearly towards start times factor
 * on each axis.
 */
#include "engine/actions/ScaleBy.h"

namespace qx {

ScaleBy* ScaleBy::create(float durationSeconds, float factor) { return create(durationSeconds, factor, factor); }

ScaleBy* ScaleBy::create(float durationSeconds, float factorX, float factorY) {
    if (!checkDuration(durationSeconds, "ScaleBy")) return nullptr;
    auto* action = new ScaleBy(durationSeconds, factorX, factorY);
    action->autorelease();
    return action;
}

ScaleBy* ScaleBy::clone() const { return ScaleBy::create(_duration, _factorX, _factorY); }

ScaleBy* ScaleBy::reverse() const {
    // One zero factor is enough to refuse, since its reciprocal does not exist.
    if (_factorX == 0.f || _factorY == 0.f) return nullptr;
    return ScaleBy::create(_duration, 1.f / _factorX, 1.f / _factorY);
}

void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
}

void ScaleBy::update(float t) {
    // Derived from the start scale, not the current one, so the factor is not compounded on each
    // step. Start 2 with factor 3 ends at 6 and passes 4 at t = 0.5.
    float endX = _startX * _factorX, endY = _startY * _factorY;
    if (t >= 1.f) {
        _target->setScale(endX, endY);
        return;
    }
    _target->setScale(_startX + (endX - _startX) * t, _startY + (endY - _startY) * t);
}

} // namespace qx
