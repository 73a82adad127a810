#pragma once
// The round buttons of the menus: a sprite frame in the button's colour, scaled 0.66 when
// small (the in-game menu). A touch that ends on one plays the click, then its action.
#include "_common/widgets/spriteButton.h"
#include <string>

class btnClassRound : public spriteButton {
public:
    // The action, without the click.
    virtual void onClick() = 0;

protected:
    btnClassRound() = default;
    using spriteButton::init;
    bool init(const std::string& frameName, const qx::Color3B& color, bool small);
};
