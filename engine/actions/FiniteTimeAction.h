#pragma once
// An action with a known duration in seconds (0 for instant actions). Only finite actions can
// be parts of a Sequence, Spawn or Repeat.
#include "engine/actions/Action.h"

namespace qx {

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }

    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override { return nullptr; }

    // Tolerance of time comparisons for a run of durationSeconds: a part that is due within
    // it counts as due, so that a sum of float frame steps that lands a hair short of a
    // boundary (10 x 0.7f < 7) does not finish a frame late. It is far below any frame.
    static double timeEpsilon(double durationSeconds);

protected:
    explicit FiniteTimeAction(float durationSeconds) : _duration(durationSeconds) {}
    // False (and one error line naming actionName) unless seconds is finite and >= 0.
    static bool checkDuration(float seconds, const char* actionName);

    float _duration;
};

} // namespace qx
