#pragma once
// The game-over screen overlay. For now it only hands the lost game over to the continue
// offer (so that the next start does not resume a lost game); its content comes later.
#include "game/ui/baseOverlay.h"

class overlayGameOver : public baseOverlay {
public:
    static overlayGameOver* create() { return createWith<overlayGameOver>(); }

protected:
    overlayGameOver() = default;
    bool init() override;
};
