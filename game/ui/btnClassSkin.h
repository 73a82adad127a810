#pragma once
// The skins button: a ball of the current skin waving on the button, and the jumping new mark
// while some closed skin can be bought with the jewels the player has; opens the skin list.
#include "game/ui/btnClassRound.h"

class btnClassSkin : public btnClassRound {
public:
    static btnClassSkin* create(bool small);
    void onClick() override;

protected:
    btnClassSkin() = default;
    using btnClassRound::init;
    bool init(bool small);
};
