/*
 * Lays a star over the shared round button; a tap then either asks the platform layer for the app
 * review or shows an alert.
 */
#include "game/ui/btnClassRate.h"
#include "_common/LocalizeManager.h"
#include "_common/PlatformManager.h"
#include "engine/scene/Sprite.h"
#include "game/ui/alertBox.h"

btnClassRate* btnClassRate::create(bool small) { return createWith<btnClassRate>(small); }

bool btnClassRate::init(bool small) {
    if (!btnClassRound::init("btn_empty", qx::Color3B(255, 230, 153), small)) return false;
    // The star is optional: without its sprite frame the button is still created, just empty.
    if (qx::Sprite* star = qx::Sprite::createWithSpriteFrameName("icon_star")) {
        star->setScale(0.8f);
        star->setPosition(getContentSize().width / 2, getContentSize().height / 2 + 3);
        getPicture()->addChild(star, 1);
    }
    return true;
}

void btnClassRate::onClick() {
    if (!PlatformManager::getInstance()->isNetworkAvailable()) {
        alertBox::showMessage(LocalizeManager::getInstance()->getString("MSG_NEED_NETWORK"));
        return;
    }
    PlatformManager::getInstance()->sendReviewApp();
}
