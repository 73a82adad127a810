#include "engine/actions/ActionInstant.h"

namespace qx {

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float) {
    if (!_target) return; // stopped: nothing to apply to
    _done = true;         // before update: the work may stop this action
    update(1.f);
}

} // namespace qx
