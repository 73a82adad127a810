#pragma once
// The main menu overlay. Empty for now, so that the screen flow can be driven and tested before
// the screen has its content.
#include "game/ui/baseOverlay.h"

class overlayMain : public baseOverlay {
public:
    static overlayMain* create() { return createWith<overlayMain>(); }

protected:
    overlayMain() = default;
};
