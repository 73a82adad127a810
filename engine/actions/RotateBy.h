#pragma once
// Rotates the target by an angle (degrees clockwise, any size) over a duration.
#include "engine/actions/ActionInterval.h"

namespace qx {

class RotateBy : public ActionInterval {
public:
    // Null on a negative or non-finite duration.
    static RotateBy* create(float durationSeconds, float deltaDegrees);

    RotateBy* clone() const override;
    // RotateBy of -delta.
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy(float durationSeconds, float delta) : ActionInterval(durationSeconds), _delta(delta) {}

    float _delta;
    float _startAngle = 0;
};

} // namespace qx
