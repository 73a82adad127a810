#pragma once
// Calls a function once, as an instant action (see ActionInstant for when it runs in a
// Sequence). The function may stop actions, remove the target from its parent or run new
// actions; the target stays alive until the current frame's actions are done.
// The stored function must not hold a strong reference to the target (it would keep it alive
// for as long as the action exists).
#include "engine/actions/ActionInstant.h"
#include <functional>

namespace qx {

class CallFunc : public ActionInstant {
public:
    // An empty function is allowed and does nothing.
    static CallFunc* create(std::function<void()> function);

    CallFunc* clone() const override;
    // The same call (a reversed Sequence still makes it).
    CallFunc* reverse() const override;
    void update(float t) override;

protected:
    explicit CallFunc(std::function<void()> function) : _function(std::move(function)) {}

    std::function<void()> _function;
};

} // namespace qx
