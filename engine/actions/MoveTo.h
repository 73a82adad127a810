#pragma once
// Moves the target to an absolute position over a duration, from where it is at start.
// Absolute: it sets the position each step, so it wins over relative moves that ran earlier
// in the same frame, and the node ends exactly at the destination.
#include "engine/actions/ActionInterval.h"

namespace qx {

class MoveTo : public ActionInterval {
public:
    // Null on a negative or non-finite duration.
    static MoveTo* create(float durationSeconds, const Vec2& positionPoints);

    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveTo(float durationSeconds, const Vec2& end) : ActionInterval(durationSeconds), _endPosition(end) {}

    Vec2 _endPosition;
    Vec2 _startPosition;
};

} // namespace qx
