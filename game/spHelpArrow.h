#pragma once
// The help arrow of a new game: a downward arrow over the field with the caption
// "MSG_HELP_ARROW"; the play field removes it at the first drag.
#include "engine/scene/Node.h"

class spHelpArrow : public qx::Node {
public:
    static spHelpArrow* create();

protected:
    spHelpArrow() = default;
    bool init() override;
};
