#pragma once
// The game-over screen overlay. Empty for now, so that the screen flow can be driven and tested before
// the screen has its content.
#include "game/ui/baseOverlay.h"

class overlayGameOver : public baseOverlay {
public:
    static overlayGameOver* create() { return createWith<overlayGameOver>(); }

protected:
    overlayGameOver() = default;
};
