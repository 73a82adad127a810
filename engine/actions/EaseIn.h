#pragma once
// Starts slow and speeds up: progress t^rate (rate > 1 for a stronger effect).
#include "engine/actions/ActionEase.h"

namespace qx {

class EaseIn : public ActionEase {
public:
    // Null (one error line) on a null action or a rate that is not finite and > 0.
    static EaseIn* create(ActionInterval* action, float rate);

    EaseIn* clone() const override;
    // EaseIn of the reversed action with rate 1/rate; null when the action has no reverse.
    EaseIn* reverse() const override;

protected:
    EaseIn(ActionInterval* action, float rate) : ActionEase(action), _rate(rate) {}
    float ease(float t) const override;

    float _rate;
};

} // namespace qx
