#pragma once
// The ball skin list overlay. Empty for now, so that the screen flow can be driven and tested before
// the screen has its content.
#include "game/ui/baseOverlay.h"

class overlaySkin : public baseOverlay {
public:
    static overlaySkin* create() { return createWith<overlaySkin>(); }

protected:
    overlaySkin() = default;
};
