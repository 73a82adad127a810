#pragma once
// Removes the target from its parent, as an instant action. With cleanup (the default) the
// target's actions and timers stop too, this one included; the target itself is released once
// the current frame's actions are done, so nothing runs on a dead node.
#include "engine/actions/ActionInstant.h"

namespace qx {

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);

    RemoveSelf* clone() const override;
    RemoveSelf* reverse() const override;
    void update(float t) override;

protected:
    explicit RemoveSelf(bool cleanup) : _cleanup(cleanup) {}

    bool _cleanup;
};

} // namespace qx
