/*
 * Start and stop bookkeeping shared by the derived actions.
 */
#include "engine/actions/Action.h"

namespace qx {

void Action::startWithTarget(Node* target) {
    _target = target;
    _originalTarget = target;
    ++_runGeneration;
}

// Stopping an already stopped action still changes the generation.
void Action::stop() {
    _target = nullptr;
    ++_runGeneration;
}

} // namespace qx
