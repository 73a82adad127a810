/*
 * Toggles visibility by where the progress falls within equal slices, one per blink. The
 * visibility saved at start comes back on both ways out, update(1) and stop().
 */
#include "engine/actions/Blink.h"
#include "engine/base/Log.h"
#include <cmath>

namespace qx {

Blink* Blink::create(float durationSeconds, unsigned times) {
    if (!checkDuration(durationSeconds, "Blink")) return nullptr;
    if (times == 0) {
        QX_LOG_ERROR("actions", "Blink: times must be at least 1");
        return nullptr;
    }
    auto* action = new Blink(durationSeconds, times);
    action->autorelease();
    return action;
}

Blink* Blink::clone() const { return Blink::create(_duration, _times); }
Blink* Blink::reverse() const { return clone(); }

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _originalVisible = target->isVisible();
}

void Blink::update(float t) {
    // Without this branch the end would count as the start of another slice, and so hidden.
    if (t >= 1.f) {
        _target->setVisible(_originalVisible);
        return;
    }
    float slice = 1.f / static_cast<float>(_times);
    // With 2 times a slice is 0.5: t = 0.6 leaves 0.1, hidden; t = 0.8 leaves 0.3, visible.
    float within = std::fmod(t, slice);
    _target->setVisible(within >= slice * 0.5f);
}

void Blink::stop() {
    // Must come before the base stop(), while _target is still set.
    if (_target) _target->setVisible(_originalVisible);
    ActionInterval::stop();
}

} // namespace qx
