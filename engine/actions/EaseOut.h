#pragma once
// Starts fast and slows down: progress t^(1/rate) (rate > 1 for a stronger effect).
#include "engine/actions/ActionEase.h"

namespace qx {

class EaseOut : public ActionEase {
public:
    // Null (one error line) on a null action or a rate that is not finite and > 0.
    static EaseOut* create(ActionInterval* action, float rate);

    EaseOut* clone() const override;
    // EaseOut of the reversed action with rate 1/rate; null when the action has no reverse.
    EaseOut* reverse() const override;

protected:
    EaseOut(ActionInterval* action, float rate) : ActionEase(action), _rate(rate) {}
    float ease(float t) const override;

    float _rate;
};

} // namespace qx
