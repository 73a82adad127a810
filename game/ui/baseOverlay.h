#pragma once
// The base of every full-screen overlay: a node without size or drawing of its own, placed
// by GameManager on the main scene layer at z 1000 and destroyed when closed.
#include "engine/scene/Node.h"

class baseOverlay : public qx::Node {
public:
    // Removes the overlay from its parent; reference counting then destroys it.
    virtual void selfClose() { removeFromParent(); }

protected:
    baseOverlay() = default;
    bool init() override { return qx::Node::init(); }
};
