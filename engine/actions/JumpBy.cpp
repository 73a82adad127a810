/*
 * Adds a hop height to a straight move and writes the sum as the target's position. Each update
 * first compares the node with the position written last time, so the path follows moves made by
 * others.
 */
#include "engine/actions/JumpBy.h"
#include "engine/base/Log.h"
#include <cmath>

namespace qx {

JumpBy* JumpBy::create(float durationSeconds, const Vec2& deltaPoints, float heightPoints, unsigned jumps) {
    if (!checkDuration(durationSeconds, "JumpBy")) return nullptr;
    if (jumps == 0) {
        QX_LOG_ERROR("actions", "JumpBy: jumps must be at least 1");
        return nullptr;
    }
    auto* action = new JumpBy(durationSeconds, deltaPoints, heightPoints, jumps);
    action->autorelease();
    return action;
}

JumpBy* JumpBy::clone() const { return JumpBy::create(_duration, _delta, _height, _jumps); }
// The height keeps its sign: a reversed jump still hops the same way.
JumpBy* JumpBy::reverse() const { return JumpBy::create(_duration, -_delta, _height, _jumps); }

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startPosition = _previousPosition = target->getPosition();
}

void JumpBy::update(float t) {
    // Height of the current hop: a parabola that is 0 at both ends of each hop.
    float hop = std::fmod(t * static_cast<float>(_jumps), 1.f);
    // The factor 4 makes the peak equal _height: with 2 jumps, t = 0.25 gives hop 0.5 and 4 * 0.5
    // * 0.5 = 1.
    float lift = t >= 1.f ? 0.f : _height * 4.f * hop * (1.f - hop);
    Vec2 moved = _target->getPosition() - _previousPosition;
    _startPosition += moved;
    Vec2 position = _startPosition + Vec2(_delta.x * t, _delta.y * t + lift);
    _target->setPosition(position);
    // The next update measures outside movement from here.
    _previousPosition = position;
}

} // namespace qx
