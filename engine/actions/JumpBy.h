#pragma once
// Moves the target by a displacement in `jumps` parabolic hops of `height` points over a
// duration. Like MoveBy it adds up with other relative moves running on the same target.
#include "engine/actions/ActionInterval.h"

namespace qx {

class JumpBy : public ActionInterval {
public:
    // Null on a negative or non-finite duration or jumps == 0.
    static JumpBy* create(float durationSeconds, const Vec2& deltaPoints, float heightPoints, unsigned jumps);

    JumpBy* clone() const override;
    // JumpBy of -delta with the same height and jumps.
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    JumpBy(float durationSeconds, const Vec2& delta, float height, unsigned jumps)
        : ActionInterval(durationSeconds), _delta(delta), _height(height), _jumps(jumps) {}

    Vec2 _delta;
    float _height;
    unsigned _jumps;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

} // namespace qx
