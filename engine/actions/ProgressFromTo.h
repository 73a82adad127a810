#pragma once
// Changes the percentage of a RadialProgress from one value to another over a duration
// (whatever it showed before). On another kind of node it logs one error when
// it starts and then only waits out its duration.
#include "engine/actions/ActionInterval.h"

namespace qx {

class RadialProgress;

class ProgressFromTo : public ActionInterval {
public:
    // Null on a negative or non-finite duration. Percentages: 0..100.
    static ProgressFromTo* create(float durationSeconds, float fromPercent, float toPercent);

    ProgressFromTo* clone() const override;
    // From and to swapped.
    ProgressFromTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ProgressFromTo(float durationSeconds, float from, float to)
        : ActionInterval(durationSeconds), _from(from), _to(to) {}

    float _from, _to;
    RadialProgress* _progress = nullptr;
};

} // namespace qx
