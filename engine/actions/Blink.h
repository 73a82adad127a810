#pragma once
// Blinks the target: over the duration it is hidden then shown `times` times (each blink:
// hidden for the first half of its slice, visible for the second). When the action ends,
// finished or stopped early, the target gets back the visibility it had at start.
#include "engine/actions/ActionInterval.h"

namespace qx {

class Blink : public ActionInterval {
public:
    // Null on a negative or non-finite duration or times == 0.
    static Blink* create(float durationSeconds, unsigned times);

    Blink* clone() const override;
    Blink* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    Blink(float durationSeconds, unsigned times) : ActionInterval(durationSeconds), _times(times) {}

    unsigned _times;
    bool _originalVisible = true;
};

} // namespace qx
