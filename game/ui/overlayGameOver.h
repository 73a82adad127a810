#pragma once
// The game-over screen overlay. For now it hands the lost game over to the continue offer (so
// that the next start does not resume a lost game) and, from kReadySeconds after it was
// built, takes a tap anywhere back to the main menu; the result panel, retry and continue
// buttons come later.
#include "game/ui/baseOverlay.h"

class overlayGameOver : public baseOverlay {
public:
    // Taps are taken from this long after the screen was built (seconds, not play-speed scaled).
    static constexpr float kReadySeconds = 0.6f;

    static overlayGameOver* create() { return createWith<overlayGameOver>(); }
    // Starts taking taps anywhere (run kReadySeconds after init).
    void ready();
    bool isReady() const { return _ready; }

protected:
    overlayGameOver() = default;
    bool init() override;

private:
    // A tap that ended: the click, then the main menu.
    void leave();

    bool _ready = false;
};
