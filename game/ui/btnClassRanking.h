#pragma once
// The leaderboards button: signs in to the game service when needed and shows the leaderboards; explains when there is
// no network or no sign-in.
#include "game/ui/btnClassRound.h"

class btnClassRanking : public btnClassRound {
public:
    static btnClassRanking* create(bool small);
    void onClick() override;

protected:
    btnClassRanking() = default;
    using btnClassRound::init;
    bool init(bool small);
};
