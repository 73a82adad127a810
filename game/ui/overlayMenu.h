#pragma once
// The in-game menu (SCENE_MENU): five small round buttons (home, options, skins, leaderboards,
// rating) fan out downwards from the play field's menu button; a tap anywhere else goes back
// to the play field.
#include "game/ui/overlayEtcBase.h"

class overlayMenu : public overlayEtcBase {
public:
    static overlayMenu* create() { return createWith<overlayMenu>(); }
    // Where the buttons start (the play field's menu button) and the distance between them.
    static qx::Vec2 origin();
    static constexpr float kButtonGap = 110;

protected:
    overlayMenu() = default;
    bool init() override;
};
