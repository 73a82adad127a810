#pragma once
// Runs finite actions at the same time; its duration is the longest of theirs. All parts
// start with the spawn; each one gets update(1) and stop() when its own duration has passed
// (a 0.2 s part of a 1 s spawn ends at 0.2 s), instant parts in the first step.
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionParts.h"
#include "engine/base/RefPtr.h"
#include <initializer_list>
#include <span>
#include <vector>

namespace qx {

class Spawn : public ActionInterval {
public:
    // Null (one error line) when the list is empty or holds a null.
    static Spawn* create(std::span<FiniteTimeAction* const> actions);
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions) {
        return create(std::span<FiniteTimeAction* const>(actions.begin(), actions.size()));
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions) {
        return create(std::span<FiniteTimeAction* const>(actions));
    }
    template <class... Rest> static Spawn* create(FiniteTimeAction* first, Rest*... rest) {
        FiniteTimeAction* const parts[] = {first, rest...};
        return create(std::span<FiniteTimeAction* const>(parts));
    }

    Spawn* clone() const override;
    // The reversed parts; null when a part has no reverse.
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    struct Part {
        RefPtr<FiniteTimeAction> action;
        bool finished = true;
    };
    Spawn(std::size_t count, float duration) : ActionInterval(duration), _actions(count) {}

    ActionParts<Part, 4> _actions;
};

} // namespace qx
