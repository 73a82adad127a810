#pragma once
// Changes the percentage of a RadialProgress to a value over a duration, from its
// percentage at start. On another kind of node it logs one error when it starts
// and then only waits out its duration.
#include "engine/actions/ActionInterval.h"

namespace qx {

class RadialProgress;

class ProgressTo : public ActionInterval {
public:
    // Null on a negative or non-finite duration. percent: 0..100.
    static ProgressTo* create(float durationSeconds, float percent);

    ProgressTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ProgressTo(float durationSeconds, float percent) : ActionInterval(durationSeconds), _to(percent) {}

    float _to;
    float _from = 0;
    RadialProgress* _progress = nullptr;
};

} // namespace qx
