#pragma once
// Runs finite actions at the same time; its duration is the longest of theirs. All parts
// start with the spawn; each one gets update(1) and stop() when its own duration has passed
// (a 0.2 s part of a 1 s spawn ends at 0.2 s), instant parts in the first step.
#include "engine/actions/ActionInterval.h"
#include "engine/base/RefPtr.h"
#include <initializer_list>
#include <vector>

namespace qx {

class Spawn : public ActionInterval {
public:
    // Null (one error line) when the list is empty or holds a null.
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    template <class... Rest> static Spawn* create(FiniteTimeAction* first, Rest*... rest) {
        return create(std::vector<FiniteTimeAction*>{first, rest...});
    }

    Spawn* clone() const override;
    // The reversed parts; null when a part has no reverse.
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    Spawn(std::vector<RefPtr<FiniteTimeAction>> actions, float duration);

    std::vector<RefPtr<FiniteTimeAction>> _actions;
    std::vector<bool> _finished;
};

} // namespace qx
