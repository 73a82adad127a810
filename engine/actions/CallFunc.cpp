#include "engine/actions/CallFunc.h"

namespace qx {

CallFunc* CallFunc::create(std::function<void()> function) {
    auto* action = new CallFunc(std::move(function));
    action->autorelease();
    return action;
}

CallFunc* CallFunc::clone() const { return CallFunc::create(_function); }
CallFunc* CallFunc::reverse() const { return clone(); }

void CallFunc::update(float) {
    if (!_function) return;
    // Called through a copy: the function may drop the last reference to this action.
    auto function = _function;
    function();
}

} // namespace qx
