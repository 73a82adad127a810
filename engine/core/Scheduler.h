#pragma once
// Per-frame updates and keyed timers, by target. Main thread only.
//
// Targets are opaque pointers (usually a Node). A target's updates and timers can be
// paused and resumed together. Unscheduling (also of the entry that is running, and of
// other targets) is safe from inside a callback; entries added during an update first
// run in the next frame.
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qx {

inline constexpr unsigned kRepeatForever = UINT_MAX;

class Scheduler {
public:
    using Callback = std::function<void(float dt)>;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // A per-frame update for target; lower priority runs first, ties in scheduling order.
    // Replaces an existing update of the same target.
    void scheduleUpdate(void* target, int priority, bool paused, Callback callback);
    void unscheduleUpdate(void* target);

    // A timer keyed by (target, key). It fires first after delaySeconds when that is > 0,
    // otherwise after intervalSeconds, then every intervalSeconds, 1 + repeat times in all
    // (kRepeatForever: until unscheduled). intervalSeconds 0 (or up to 1e-6) fires once per
    // frame. A frame longer than the interval fires it several times, so timing does not
    // drift. The callback gets the seconds since it last fired. Scheduling an existing key
    // replaces its callback, interval, repeat and delay (firings count afresh, the new delay
    // applies) and keeps its elapsed time; a callback may do so for its own timer.
    void schedule(Callback callback, void* target, float intervalSeconds, unsigned repeat, float delaySeconds,
                  bool paused, const std::string& key);
    void unschedule(const std::string& key, void* target);
    bool isScheduled(const std::string& key, void* target) const;
    // Updates and timers of target.
    void unscheduleAllForTarget(void* target);
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(void* target) const;

    // Multiplies every dt given to callbacks (1 by default).
    void setTimeScale(float scale) { _timeScale = scale; }
    float getTimeScale() const { return _timeScale; }

    // Runs due updates and timers.
    void update(float dt);

private:
    struct UpdateEntry {
        void* target;
        int priority;
        std::uint64_t order;
        bool paused;
        bool removed;
        Callback callback;
    };
    struct Timer {
        void* target;
        std::string key;
        float interval;
        unsigned repeat;
        float delay;
        float elapsed;
        unsigned timesFired;
        bool delayDone;
        bool paused;
        bool removed;
        bool rescheduled; // replaced by schedule() while its callback ran
        Callback callback;
    };
    std::vector<std::unique_ptr<UpdateEntry>> _updates;
    std::vector<std::unique_ptr<UpdateEntry>> _updatesAdded;
    std::vector<std::unique_ptr<Timer>> _timers;
    std::vector<std::unique_ptr<Timer>> _timersAdded;
    std::unordered_map<void*, bool> _pausedTargets;
    std::uint64_t _nextOrder = 0;
    float _timeScale = 1.f;
    bool _updating = false;
    bool _updatesDirty = false;

    Timer* findTimer(const std::string& key, void* target) const;
    void sweep();
    void mergeAdded();
    void fire(Timer* t, float since);
};

} // namespace qx
