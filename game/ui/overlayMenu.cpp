/*
 * Slides five round buttons out of one shared start point to evenly spaced places below it, above
 * whatever the base screen has built.
 */
#include "game/ui/overlayMenu.h"
#include "engine/actions/MoveTo.h"
#include "game/flow/GameManager.h"
#include "game/ui/btnClassHome.h"
#include "game/ui/btnClassRanking.h"
#include "game/ui/btnClassRate.h"
#include "game/ui/btnClassSetting.h"
#include "game/ui/btnClassSkin.h"

using namespace qx;

Vec2 overlayMenu::origin() {
    const Size win = GameManager::getInstance()->getWinSize();
    return {60, win.height - 60};
}

bool overlayMenu::init() {
    // Both settings are made before the base init runs, so they are in place when it starts.
    setMenuForm(true);
    setBackdropOpacity(140);
    if (!overlayEtcBase::init()) return false;
    setCascadeOpacityEnabled(true);
    btnClassRound* buttons[] = {btnClassHome::create(true), btnClassSetting::create(true), btnClassSkin::create(true),
                                btnClassRanking::create(true), btnClassRate::create(true)};
    const Vec2 start = origin();
    for (int k = 1; k <= 5; ++k) {
        btnClassRound* button = buttons[k - 1];
        if (!button) continue;
        button->setPosition(start);
        addChild(button, 1000);
        // Button k ends k x 110 below the start: the first at 110, the fifth at 550.
        button->runAction(MoveTo::create(0.2f, start - Vec2(0, kButtonGap * float(k))));
    }
    return true;
}
