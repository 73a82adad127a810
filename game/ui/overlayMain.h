#pragma once
// The main menu overlay. Until the menu is built it is a plain start screen: the logo, the
// best score, "tap to play" and the row of the options, skins and leaderboards buttons; a
// tap anywhere but on a button starts a new game.
#include "game/ui/baseOverlay.h"

class overlayMain : public baseOverlay {
public:
    static overlayMain* create() { return createWith<overlayMain>(); }
    // What a tap does: the click, then a new game (game-continue mode off).
    void onPlay();
    // Where a tap starts a new game (design points); the built-in player taps there.
    qx::Vec2 getPlayButtonPosition() const;

protected:
    overlayMain() = default;
    bool init() override;
};
