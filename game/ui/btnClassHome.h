#pragma once
// The home button of the in-game menu: after a Yes, the running game is given up (its file name forgotten) and the main
// menu shows.
#include "game/ui/btnClassRound.h"

class btnClassHome : public btnClassRound {
public:
    static btnClassHome* create(bool small);
    void onClick() override;

protected:
    btnClassHome() = default;
    using btnClassRound::init;
    bool init(bool small);
};
