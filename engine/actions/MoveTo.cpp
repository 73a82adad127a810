/*
 * Blends a node's position linearly from the point read in startWithTarget to the stored end, so
 * an update needs a start before it.
 */
#include "engine/actions/MoveTo.h"

namespace qx {

MoveTo* MoveTo::create(float durationSeconds, const Vec2& positionPoints) {
    if (!checkDuration(durationSeconds, "MoveTo")) return nullptr;
    auto* action = new MoveTo(durationSeconds, positionPoints);
    action->autorelease();
    return action;
}

MoveTo* MoveTo::clone() const { return MoveTo::create(_duration, _endPosition); }

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startPosition = target->getPosition();
}

void MoveTo::update(float t) {
    // The end is assigned directly at t >= 1, because the blend could miss it by a rounding error.
    _target->setPosition(t >= 1.f ? _endPosition : _startPosition + (_endPosition - _startPosition) * t);
}

} // namespace qx
