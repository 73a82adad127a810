#pragma once
// Waits for its duration and changes nothing (a pause inside a Sequence).
#include "engine/actions/ActionInterval.h"

namespace qx {

class DelayTime : public ActionInterval {
public:
    // Null on a negative or non-finite duration.
    static DelayTime* create(float durationSeconds);

    DelayTime* clone() const override;
    DelayTime* reverse() const override;

protected:
    explicit DelayTime(float durationSeconds) : ActionInterval(durationSeconds) {}
};

} // namespace qx
