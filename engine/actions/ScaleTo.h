#pragma once
// Scales the target to absolute x/y scale factors over a duration.
#include "engine/actions/ActionInterval.h"

namespace qx {

class ScaleTo : public ActionInterval {
public:
    // Null on a negative or non-finite duration.
    static ScaleTo* create(float durationSeconds, float scale);
    static ScaleTo* create(float durationSeconds, float scaleX, float scaleY);

    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo(float durationSeconds, float sx, float sy) : ActionInterval(durationSeconds), _endX(sx), _endY(sy) {}

    float _endX, _endY;
    float _startX = 1, _startY = 1;
};

} // namespace qx
