/*
 * Builds a composite from a list of finite actions and drives its parts from one progress value.
 * The creation step stores each part's cumulative end time; each update turns progress into
 * seconds and walks a cursor through those ends, starting, updating and stopping parts in turn.
 * The cursor and its running flag are shared with start and stop, so stopping early reaches only
 * the part in progress.
 */
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include <algorithm>

namespace qx {

Sequence* Sequence::create(std::span<FiniteTimeAction* const> actions) {
    if (actions.empty()) {
        QX_LOG_ERROR("actions", "Sequence: no actions");
        return nullptr;
    }
    double total = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) {
            QX_LOG_ERROR("actions", "Sequence: null action in the list");
            return nullptr;
        }
        total += a->getDuration();
    }
    const float duration = static_cast<float>(total);
    // Parts that are each valid can still add up to more than a float holds, so the sum is checked
    // too.
    if (!checkDuration(duration, "Sequence")) return nullptr;
    auto* seq = new Sequence(actions.size(), duration);
    double end = 0;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        end += actions[i]->getDuration();
        seq->_actions[i] = {actions[i], end};
    }
    seq->_actions.back().end = duration; // the last part ends exactly when the sequence does
    seq->autorelease();
    return seq;
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(_actions.size());
    for (const Part& p : _actions)
        copies.push_back(p.action->clone());
    return create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(_actions.size());
    for (std::size_t i = _actions.size(); i-- > 0;) {
        FiniteTimeAction* r = _actions[i].action->reverse();
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _next = 0;
    _partRunning = false;
    _actions[0].action->startWithTarget(target);
    _partRunning = true;
}

void Sequence::stop() {
    if (_partRunning && _next < _actions.size()) {
        // Cleared first, so a nested stop() from the part's own stop() does not stop it twice.
        _partRunning = false;
        _actions[_next].action->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float t) {
    if (!_target) return;
    const double total = _duration;
    const double now = t >= 1.f ? total : static_cast<double>(t) * total;
    const double eps = timeEpsilon(total);
    const unsigned generation = _runGeneration;
    while (_next < _actions.size()) {
        FiniteTimeAction* part = _actions[_next].action.get();
        if (!_partRunning) {
            part->startWithTarget(_target);
            _partRunning = true;
        }
        const double begin = _next == 0 ? 0.0 : _actions[_next - 1].end;
        const double end = _actions[_next].end;
        if (now + eps < end) {
            // With ends 0.5 and 1.0, now = 0.75 gives the second part (0.75 - 0.5) / 0.5 = 0.5.
            // The clamp matters because eps can start a part slightly before its begin.
            part->update(static_cast<float>(std::clamp((now - begin) / (end - begin), 0.0, 1.0)));
            return;
        }
        // The part's time has passed: land it on its end and let the rest go to the next one.
        part->update(1.f);
        if (_runGeneration != generation) return; // a callback stopped or restarted us
        _partRunning = false;
        part->stop();
        // After a restart _next is 0 again; advancing it would skip the first part.
        if (_runGeneration != generation) return;
        ++_next;
    }
}

} // namespace qx
