#pragma once
// Starts fast and slows down along a quarter sine: progress sin(t * pi/2).
#include "engine/actions/ActionEase.h"

namespace qx {

class EaseSineOut : public ActionEase {
public:
    // Null (one error line) on a null action.
    static EaseSineOut* create(ActionInterval* action);

    EaseSineOut* clone() const override;
    // EaseSineIn of the reversed action; null when the action has no reverse.
    ActionEase* reverse() const override;

protected:
    explicit EaseSineOut(ActionInterval* action) : ActionEase(action) {}
    float ease(float t) const override;
};

} // namespace qx
