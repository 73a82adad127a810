#pragma once
// Runs finite actions one after another; its duration is the sum of theirs.
//
// Time is shared, not restarted: when a part finishes partway through a step, the rest of that
// step goes to the next part (a 0.5 s move then a 0.5 s move, stepped by 0.1 s, ends at exactly
// 1.0 s, in 10 steps). Each part gets update(1) and stop() when its time has passed, and is
// started when the previous one has finished (so a MoveTo starts from where the part before it
// left the node); the first part starts with the sequence. An instant part (CallFunc, ...)
// runs in the step in which the time before it has fully passed, in the same step as the part
// before it ends.
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionParts.h"
#include "engine/base/RefPtr.h"
#include <initializer_list>
#include <span>
#include <vector>

namespace qx {

class Sequence : public ActionInterval {
public:
    // Null (one error line) when the list is empty or holds a null, e.g. the result of a failed
    // create. The parts are retained; they must not run elsewhere at the same time.
    static Sequence* create(std::span<FiniteTimeAction* const> actions);
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions) {
        return create(std::span<FiniteTimeAction* const>(actions.begin(), actions.size()));
    }
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions) {
        return create(std::span<FiniteTimeAction* const>(actions));
    }
    template <class... Rest> static Sequence* create(FiniteTimeAction* first, Rest*... rest) {
        FiniteTimeAction* const parts[] = {first, rest...};
        return create(std::span<FiniteTimeAction* const>(parts));
    }

    Sequence* clone() const override;
    // The reversed parts in reverse order; null when a part has no reverse.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

    std::size_t getActionCount() const { return _actions.size(); }

protected:
    struct Part {
        RefPtr<FiniteTimeAction> action;
        double end = 0; // seconds from the sequence's start at which the part ends
    };
    Sequence(std::size_t count, float duration) : ActionInterval(duration), _actions(count) {}

    ActionParts<Part, 4> _actions;
    // The first part that has not finished, and whether it has been started.
    std::size_t _next = 0;
    bool _partRunning = false;
};

} // namespace qx
