#pragma once
// The animated title of the main menu: the logo ("quillix") with a glow that swells every
// few seconds ("quillix_over1") and a shine ("quillix_park", added) that sweeps across it,
// clipped to the logo's letters. The node's size is the logo's, anchored at its centre; it
// fades in over 1 s.
#include "engine/scene/ClippingNode.h"

namespace qx {
class Sprite;
}

class titleFrameNode : public qx::ClippingNode {
public:
    // Null when the logo's frame is missing.
    static titleFrameNode* create();
    qx::Sprite* getShine() const { return _shine; }
    qx::Sprite* getGlow() const { return _glow; }

protected:
    titleFrameNode() = default;
    bool init() override;

private:
    qx::Sprite* _glow = nullptr;  // a child
    qx::Sprite* _shine = nullptr; // a child
};
