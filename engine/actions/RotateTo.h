#pragma once
// Rotates the target to an absolute angle (degrees clockwise) over a duration, along the
// shorter way round: from 350 to 10 it turns +20 degrees (through 360), not -340. The node
// ends with its rotation exactly at the destination angle; at start it is renormalised to the
// equivalent angle within 180 degrees of it (which looks the same).
#include "engine/actions/ActionInterval.h"

namespace qx {

class RotateTo : public ActionInterval {
public:
    // Null on a negative or non-finite duration.
    static RotateTo* create(float durationSeconds, float degrees);

    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateTo(float durationSeconds, float degrees) : ActionInterval(durationSeconds), _endAngle(degrees) {}

    float _endAngle;
    float _startAngle = 0;
};

} // namespace qx
