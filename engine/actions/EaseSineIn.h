#pragma once
// Starts slow and speeds up along a quarter sine: progress 1 - cos(t * pi/2).
#include "engine/actions/ActionEase.h"

namespace qx {

class EaseSineIn : public ActionEase {
public:
    // Null (one error line) on a null action.
    static EaseSineIn* create(ActionInterval* action);

    EaseSineIn* clone() const override;
    // EaseSineOut of the reversed action; null when the action has no reverse.
    ActionEase* reverse() const override;

protected:
    explicit EaseSineIn(ActionInterval* action) : ActionEase(action) {}
    float ease(float t) const override;
};

} // namespace qx
