#include "engine/actions/MoveBy.h"

namespace qx {

MoveBy* MoveBy::create(float durationSeconds, const Vec2& deltaPoints) {
    if (!checkDuration(durationSeconds, "MoveBy")) return nullptr;
    auto* action = new MoveBy(durationSeconds, deltaPoints);
    action->autorelease();
    return action;
}

MoveBy* MoveBy::clone() const { return MoveBy::create(_duration, _delta); }
MoveBy* MoveBy::reverse() const { return MoveBy::create(_duration, -_delta); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startPosition = _previousPosition = target->getPosition();
}

void MoveBy::update(float t) {
    // Whatever moved the node since our last step (another action, game code) shifts our
    // path, so concurrent relative moves add up instead of overwriting each other.
    Vec2 moved = _target->getPosition() - _previousPosition;
    _startPosition += moved;
    Vec2 position = _startPosition + _delta * t;
    _target->setPosition(position);
    _previousPosition = position;
}

} // namespace qx
