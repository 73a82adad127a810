#pragma once
// Moves the target by a displacement over a duration.
//
// MoveBy adds up with other relative moves of the same target (MoveBy, JumpBy) running at the
// same time: each step it adds only its own progress to wherever the node is, so two MoveBy
// of (100, 0) and (0, 50) end at the start + (100, 50).
#include "engine/actions/ActionInterval.h"

namespace qx {

class MoveBy : public ActionInterval {
public:
    // Null on a negative or non-finite duration.
    static MoveBy* create(float durationSeconds, const Vec2& deltaPoints);

    MoveBy* clone() const override;
    // MoveBy of -delta.
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy(float durationSeconds, const Vec2& delta) : ActionInterval(durationSeconds), _delta(delta) {}

    Vec2 _delta;
    Vec2 _startPosition;
    Vec2 _previousPosition;
};

} // namespace qx
