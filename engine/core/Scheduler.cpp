#include "engine/core/Scheduler.h"
#include <algorithm>

namespace qx {

namespace {
// Timing tolerance: a timer due within it fires (float sums of frame steps land a hair short).
constexpr float kTolerance = 1e-6f;
// Intervals up to the tolerance fire once per frame, like 0: catching up on them would not end.
bool everyFrame(float interval) { return !(interval > kTolerance); }
} // namespace

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, Callback callback) {
    unscheduleUpdate(target);
    auto e = std::make_unique<UpdateEntry>(
        UpdateEntry{target, priority, _nextOrder++, paused || isTargetPaused(target), false, std::move(callback)});
    (_updating ? _updatesAdded : _updates).push_back(std::move(e));
    _updatesDirty = true;
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto* list : {&_updates, &_updatesAdded})
        for (auto& e : *list)
            if (e->target == target && !e->removed) e->removed = true;
    if (!_updating) sweep();
}

Scheduler::Timer* Scheduler::findTimer(const std::string& key, void* target) const {
    for (auto* list : {&_timers, &_timersAdded})
        for (auto& t : *list)
            if (!t->removed && t->target == target && t->key == key) return t.get();
    return nullptr;
}

void Scheduler::schedule(Callback callback, void* target, float intervalSeconds, unsigned repeat, float delaySeconds,
                         bool paused, const std::string& key) {
    if (Timer* t = findTimer(key, target)) {
        // A new schedule from here on: its firings are counted afresh and its delay applies
        // (also when the timer replaces itself from its own callback).
        t->interval = std::max(0.f, intervalSeconds);
        t->repeat = repeat;
        t->delay = std::max(0.f, delaySeconds);
        t->delayDone = !(t->delay > 0.f);
        t->timesFired = 0;
        t->rescheduled = true;
        t->callback = std::move(callback);
        return;
    }
    const float delay = std::max(0.f, delaySeconds);
    auto t = std::make_unique<Timer>(Timer{target, key, std::max(0.f, intervalSeconds), repeat, delay, 0.f, 0,
                                           !(delay > 0.f), paused || isTargetPaused(target), false, false,
                                           std::move(callback)});
    (_updating ? _timersAdded : _timers).push_back(std::move(t));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Timer* t = findTimer(key, target)) t->removed = true;
    if (!_updating) sweep();
}

bool Scheduler::isScheduled(const std::string& key, void* target) const { return findTimer(key, target) != nullptr; }

void Scheduler::unscheduleAllForTarget(void* target) {
    unscheduleUpdate(target);
    for (auto* list : {&_timers, &_timersAdded})
        for (auto& t : *list)
            if (t->target == target) t->removed = true;
    _pausedTargets.erase(target);
    if (!_updating) sweep();
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&_updates, &_updatesAdded})
        for (auto& e : *list)
            e->removed = true;
    for (auto* list : {&_timers, &_timersAdded})
        for (auto& t : *list)
            t->removed = true;
    _pausedTargets.clear();
    if (!_updating) sweep();
}

void Scheduler::pauseTarget(void* target) {
    _pausedTargets[target] = true;
    for (auto* list : {&_updates, &_updatesAdded})
        for (auto& e : *list)
            if (e->target == target) e->paused = true;
    for (auto* list : {&_timers, &_timersAdded})
        for (auto& t : *list)
            if (t->target == target) t->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    _pausedTargets.erase(target);
    for (auto* list : {&_updates, &_updatesAdded})
        for (auto& e : *list)
            if (e->target == target) e->paused = false;
    for (auto* list : {&_timers, &_timersAdded})
        for (auto& t : *list)
            if (t->target == target) t->paused = false;
}

bool Scheduler::isTargetPaused(void* target) const { return _pausedTargets.count(target) != 0; }

void Scheduler::sweep() {
    std::erase_if(_updates, [](const auto& e) { return e->removed; });
    std::erase_if(_updatesAdded, [](const auto& e) { return e->removed; });
    std::erase_if(_timers, [](const auto& t) { return t->removed; });
    std::erase_if(_timersAdded, [](const auto& t) { return t->removed; });
}

void Scheduler::mergeAdded() {
    for (auto& e : _updatesAdded)
        _updates.push_back(std::move(e));
    _updatesAdded.clear();
    for (auto& t : _timersAdded)
        _timers.push_back(std::move(t));
    _timersAdded.clear();
}

void Scheduler::fire(Timer* t, float since) {
    Callback cb = t->callback; // the callback may reschedule (replace) itself
    t->rescheduled = false;
    cb(since);
    // A timer replaced by its own callback starts counting under its new schedule.
    if (t->removed || t->rescheduled) return;
    if (t->repeat != kRepeatForever && ++t->timesFired > t->repeat) t->removed = true;
}

void Scheduler::update(float rawDt) {
    const float dt = rawDt * _timeScale;
    _updating = true;

    if (_updatesDirty) {
        std::stable_sort(_updates.begin(), _updates.end(), [](const auto& a, const auto& b) {
            return a->priority != b->priority ? a->priority < b->priority : a->order < b->order;
        });
        _updatesDirty = false;
    }
    // Index loops: callbacks may append to the *Added lists, never to these.
    for (std::size_t i = 0; i < _updates.size(); ++i) {
        UpdateEntry* e = _updates[i].get();
        if (!e->removed && !e->paused) e->callback(dt);
    }

    for (std::size_t i = 0; i < _timers.size(); ++i) {
        Timer* t = _timers[i].get();
        if (t->removed || t->paused) continue;
        t->elapsed += dt;
        if (!t->delayDone) {
            if (t->elapsed + kTolerance < t->delay) continue;
            // A delayed timer fires when the delay ends, then every interval; intervals that
            // also ended in this frame fire below, in this frame.
            t->delayDone = true;
            t->elapsed = std::max(0.f, t->elapsed - t->delay);
            fire(t, t->delay);
            if (everyFrame(t->interval)) continue; // every-frame timers fire once per frame
        } else if (everyFrame(t->interval)) {
            float since = t->elapsed;
            t->elapsed = 0;
            fire(t, since);
            continue;
        }
        // Catch up on every interval that passed, keeping the remainder so that timing does not
        // drift. A callback may have replaced the timer: its new delay or interval rules then.
        while (!t->removed && !t->paused && t->delayDone && !everyFrame(t->interval) &&
               t->elapsed + kTolerance >= t->interval) {
            t->elapsed -= t->interval;
            fire(t, t->interval);
        }
    }

    _updating = false;
    sweep();
    mergeAdded();
}

} // namespace qx
