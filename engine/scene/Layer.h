#pragma once
// A full-screen container: content size is the visible design area, anchor at the origin.
#include "engine/scene/Node.h"

namespace qx {

class Layer : public Node {
public:
    static Layer* create();

protected:
    Layer() = default;
    bool init() override;
};

} // namespace qx
