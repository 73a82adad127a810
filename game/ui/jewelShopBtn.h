#pragma once
// The jewel counter as a 200 x 100 touch area holding a jewelLabel of the player's jewels.
// Framed (anchor (1, 1), counter ending 10 points inside the right edge) for the menus;
// plain (anchor (0.5, 1), counter centred, the widget scaled 0.56) for the play field.
// Neither form has a touch action.
#include "_common/widgets/spriteButton.h"

class jewelLabel;

class jewelShopBtn : public spriteButton {
public:
    static jewelShopBtn* create(bool framed);
    void refresh();
    jewelLabel* getCounter() const { return _counter; }

protected:
    jewelShopBtn() = default;
    using spriteButton::init;
    bool init(bool framed);

private:
    jewelLabel* _counter = nullptr; // a child
};
