/*
 * Detaches the target from its parent when updated, passing on the stored cleanup flag.
 */
#include "engine/actions/RemoveSelf.h"

namespace qx {

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* action = new RemoveSelf(cleanup);
    action->autorelease();
    return action;
}

RemoveSelf* RemoveSelf::clone() const { return RemoveSelf::create(_cleanup); }
// The reverse is another removal, not a re-adding.
RemoveSelf* RemoveSelf::reverse() const { return clone(); }

void RemoveSelf::update(float) {
    if (_target) _target->removeFromParentAndCleanup(_cleanup);
}

} // namespace qx
