#pragma once
// The in-game menu button: "btn_menu" in (180, 180, 180); a tap (or the back key through
// the play field) plays the click and opens SCENE_MENU.
#include "_common/widgets/spriteButton.h"

class menuLabel : public spriteButton {
public:
    static menuLabel* create();
    void onClick();

protected:
    menuLabel() = default;
    bool init();
};
