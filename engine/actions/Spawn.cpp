/*
 * Runs several actions on one target and one clock. The factory takes the longest part's duration
 * as the group's, and clone() and reverse() go through it with new lists. update() turns the
 * shared progress into each part's own, and a finished flag per part keeps update() and stop()
 * from stopping one twice.
 */
#include "engine/actions/Spawn.h"
#include "engine/base/Log.h"
#include <algorithm>

namespace qx {

Spawn* Spawn::create(std::span<FiniteTimeAction* const> actions) {
    if (actions.empty()) {
        QX_LOG_ERROR("actions", "Spawn: no actions");
        return nullptr;
    }
    float duration = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) {
            QX_LOG_ERROR("actions", "Spawn: null action in the list");
            return nullptr;
        }
        duration = std::max(duration, a->getDuration());
    }
    auto* spawn = new Spawn(actions.size(), duration);
    for (std::size_t i = 0; i < actions.size(); ++i)
        spawn->_actions[i].action = actions[i];
    spawn->autorelease();
    return spawn;
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(_actions.size());
    for (const Part& p : _actions)
        copies.push_back(p.action->clone());
    return create(copies);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(_actions.size());
    for (const Part& p : _actions) {
        FiniteTimeAction* r = p.action->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (std::size_t i = 0; i < _actions.size(); ++i) {
        _actions[i].action->startWithTarget(target);
        _actions[i].finished = false;
    }
}

void Spawn::stop() {
    for (std::size_t i = 0; i < _actions.size(); ++i) {
        // Parts that update() ended have had their stop() already. Before the first start all
        // flags are true, so no part is stopped.
        if (_actions[i].finished) continue;
        _actions[i].finished = true;
        _actions[i].action->stop();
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
        if (_actions[i].finished) continue;
        FiniteTimeAction* part = _actions[i].action.get();
        const double length = part->getDuration();
        // Example: in a 2 s spawn, t = 0.1 gives now = 0.2, so a 0.5 s part gets 0.4; at t = 0.25
        // it takes the ending path below.
        if (now + eps < length) {
            part->update(static_cast<float>(now / length));
            // The part may have stopped or restarted this spawn; the old run's time must not reach
            // a new run.
            if (_runGeneration != generation) return;
            continue;
        }
        part->update(1.f);
        if (_runGeneration != generation) return;
        // Set before stop(), so that a stop() of the spawn from inside it skips this part.
        _actions[i].finished = true;
        part->stop();
        if (_runGeneration != generation) return;
    }
}

} // namespace qx
