#pragma once
// The options list overlay. Empty for now, so that the screen flow can be driven and tested before
// the screen has its content.
#include "game/ui/baseOverlay.h"

class overlayOptions : public baseOverlay {
public:
    static overlayOptions* create() { return createWith<overlayOptions>(); }

protected:
    overlayOptions() = default;
};
