/*
 * Plays a list of actions back to back on one timeline. create turns their durations into
 * cumulative end times, and update converts progress to seconds, finishes each part whose end has
 * passed and hands the remaining time to the next. _next and _partRunning keep the place between
 * updates and tell stop which part is still open.
 */
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include <algorithm>

namespace qx {

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    if (actions.empty()) {
        QX_LOG_ERROR("actions", "Sequence: no actions");
        return nullptr;
    }
    std::vector<RefPtr<FiniteTimeAction>> parts;
    std::vector<double> ends;
    double total = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) {
            QX_LOG_ERROR("actions", "Sequence: null action in the list");
            return nullptr;
        }
        parts.emplace_back(a);
        total += a->getDuration();
        // Durations 0.5, 0.25 and 1 give ends 0.5, 0.75 and 1.75; summing in double limits the
        // rounding drift.
        ends.push_back(total);
    }
    float duration = static_cast<float>(total);
    if (!checkDuration(duration, "Sequence")) return nullptr;
    ends.back() = duration; // the last part ends exactly when the sequence does
    auto* seq = new Sequence(std::move(parts), std::move(ends), duration);
    seq->autorelease();
    return seq;
}

Sequence::Sequence(std::vector<RefPtr<FiniteTimeAction>> actions, std::vector<double> ends, float duration)
    : ActionInterval(duration), _actions(std::move(actions)), _ends(std::move(ends)) {}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const auto& a : _actions)
        copies.push_back(a->clone());
    return create(copies);
}

Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = _actions.rbegin(); it != _actions.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        // One part without a reverse makes the whole sequence irreversible, rather than dropping
        // that part.
        if (!r) return nullptr;
        reversed.push_back(r);
    }
    return create(reversed);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _next = 0;
    _partRunning = false;
    // Index 0 exists because create refuses an empty list.
    _actions[0]->startWithTarget(target);
    _partRunning = true;
}

void Sequence::stop() {
    if (_partRunning && _next < _actions.size()) {
        // Cleared before the call so that a nested stop() does not stop the part again.
        _partRunning = false;
        _actions[_next]->stop();
    }
    ActionInterval::stop();
}

void Sequence::update(float t) {
    if (!_target) return;
    const double total = _duration;
    const double now = t >= 1.f ? total : static_cast<double>(t) * total;
    const double eps = timeEpsilon(total);
    const unsigned generation = _runGeneration;
    // Once the last part is done _next equals the size, so further updates do nothing until a
    // restart.
    while (_next < _actions.size()) {
        FiniteTimeAction* part = _actions[_next].get();
        if (!_partRunning) {
            part->startWithTarget(_target);
            _partRunning = true;
        }
        const double begin = _next == 0 ? 0.0 : _ends[_next - 1];
        const double end = _ends[_next];
        if (now + eps < end) {
            // The tolerance may have ended the previous part just before begin, hence the clamp.
            // With two 0.5 s parts and now = 0.7, the first gets 1 and the second 0.4.
            part->update(static_cast<float>(std::clamp((now - begin) / (end - begin), 0.0, 1.0)));
            return;
        }
        // The part's time has passed: land it on its end and let the rest go to the next one.
        part->update(1.f);
        if (_runGeneration != generation) return; // a callback stopped or restarted us
        _partRunning = false;
        part->stop();
        // stop() can also lead to a stop or restart of the sequence; advancing _next would then
        // skip a part of the new run.
        if (_runGeneration != generation) return;
        ++_next;
    }
}

} // namespace qx
