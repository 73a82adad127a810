/*
 * Runs several actions side by side against one clock. startWithTarget starts them all, update
 * converts overall progress to seconds and rescales it to each part's own length, and _finished
 * records which parts have already been stopped, so that neither update nor stop touches them
 * again.
 */
#include "engine/actions/Spawn.h"
#include "engine/base/Log.h"
#include <algorithm>

namespace qx {

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    if (actions.empty()) {
        QX_LOG_ERROR("actions", "Spawn: no actions");
        return nullptr;
    }
    std::vector<RefPtr<FiniteTimeAction>> parts;
    float duration = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) {
            QX_LOG_ERROR("actions", "Spawn: null action in the list");
            return nullptr;
        }
        parts.emplace_back(a);
        // A maximum cannot exceed the parts' own durations, so no overflow check follows as it
        // does for a sum.
        duration = std::max(duration, a->getDuration());
    }
    auto* spawn = new Spawn(std::move(parts), duration);
    spawn->autorelease();
    return spawn;
}

// _finished is sized from _actions, so _actions has to be declared first. Starting as true means
// that stop() before any start calls no part.
Spawn::Spawn(std::vector<RefPtr<FiniteTimeAction>> actions, float duration)
    : ActionInterval(duration), _actions(std::move(actions)), _finished(_actions.size(), true) {}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const auto& a : _actions)
        copies.push_back(a->clone());
    return create(copies);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (const auto& a : _actions) {
        FiniteTimeAction* r = a->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (std::size_t i = 0; i < _actions.size(); ++i) {
        _actions[i]->startWithTarget(target);
        // Marked only after its start call, so a stop() in between passes over parts that have not
        // been started.
        _finished[i] = false;
    }
}

void Spawn::stop() {
    for (std::size_t i = 0; i < _actions.size(); ++i) {
        if (_finished[i]) continue;
        // Set before the call, so a nested stop() skips this part.
        _finished[i] = true;
        _actions[i]->stop();
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    if (!_target) return;
    const double total = _duration;
    const double now = t >= 1.f ? total : static_cast<double>(t) * total;
    const double eps = timeEpsilon(total);
    const unsigned generation = _runGeneration;
    for (std::size_t i = 0; i < _actions.size(); ++i) {
        if (_finished[i]) continue;
        FiniteTimeAction* part = _actions[i].get();
        const double length = part->getDuration();
        // With parts of 0.2 s and 1 s, t = 0.5 gives now = 0.5: the short part gets 1 and is
        // stopped, the long one gets 0.5.
        if (now + eps < length) {
            part->update(static_cast<float>(now / length));
            // Even an unfinished part's update may stop or restart the spawn; the remaining parts
            // would then be updated with a time from the old run.
            if (_runGeneration != generation) return;
            continue;
        }
        part->update(1.f);
        if (_runGeneration != generation) return;
        _finished[i] = true;
        part->stop();
        if (_runGeneration != generation) return;
    }
}

} // namespace qx
