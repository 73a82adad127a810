#include "game/ui/overlaySkin.h"
#include "_common/LocalizeManager.h"
#include "engine/scene/Label.h"

bool overlaySkin::init() {
    if (!overlayEtcBase::init()) return false;
    if (qx::Label* title = getTitleLabel()) {
        title->setString(LocalizeManager::getInstance()->getString("TITLE_BALLS"));
        resizeTitle();
    }
    return true;
}
