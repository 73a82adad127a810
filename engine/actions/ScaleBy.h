#pragma once
// Multiplies the target's x/y scale by factors over a duration (from the scale at start).
#include "engine/actions/ActionInterval.h"

namespace qx {

class ScaleBy : public ActionInterval {
public:
    // Null on a negative or non-finite duration.
    static ScaleBy* create(float durationSeconds, float factor);
    static ScaleBy* create(float durationSeconds, float factorX, float factorY);

    ScaleBy* clone() const override;
    // ScaleBy of 1/factor; null when a factor is 0.
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleBy(float durationSeconds, float fx, float fy) : ActionInterval(durationSeconds), _factorX(fx), _factorY(fy) {}

    float _factorX, _factorY;
    float _startX = 1, _startY = 1;
};

} // namespace qx
