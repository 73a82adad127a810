#pragma once
// The in-game menu overlay. Empty for now, so that the screen flow can be driven and tested before
// the screen has its content.
#include "game/ui/baseOverlay.h"

class overlayMenu : public baseOverlay {
public:
    static overlayMenu* create() { return createWith<overlayMenu>(); }

protected:
    overlayMenu() = default;
};
