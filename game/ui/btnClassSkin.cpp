#include "game/ui/btnClassSkin.h"
#include "game/flow/GameManager.h"
#include "game/spBall.h"

btnClassSkin* btnClassSkin::create(bool small) { return createWith<btnClassSkin>(small); }

bool btnClassSkin::init(bool small) {
    if (!btnClassRound::init("btn_empty", qx::Color3B(192, 255, 192), small)) return false;
    // Drawn on the picture so that it follows the press feedback.
    if (spBall* ball = spBall::create(-1, false)) {
        ball->setPosition(getContentSize().width / 2, getContentSize().height / 2);
        getPicture()->addChild(ball, 1);
        ball->selfWave(0.01f);
    }
    return true;
}

void btnClassSkin::onClick() { GameManager::getInstance()->pushScene(SCENE_SKIN); }
