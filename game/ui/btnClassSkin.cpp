/*
 * Puts a live ball and, when a skin is affordable, a hopping mark on the shared round button; a
 * tap pushes the skin scene.
 */
#include "game/ui/btnClassSkin.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/JumpBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/scene/Sprite.h"
#include "game/flow/GameManager.h"
#include "game/flow/skinManager.h"
#include "game/spBall.h"

btnClassSkin* btnClassSkin::create(bool small) { return createWith<btnClassSkin>(small); }

bool btnClassSkin::init(bool small) {
    if (!btnClassRound::init("btn_empty", qx::Color3B(192, 255, 192), small)) return false;
    const qx::Size size = getContentSize();
    // Drawn on the picture so that it follows the press feedback.
    if (spBall* ball = spBall::create(-1, false)) {
        ball->setPosition(size.width / 2, size.height / 2);
        getPicture()->addChild(ball, 1);
        ball->selfWave(0.01f);
    }
    // Some closed skin can be bought with the jewels the player has.
    if (skinManager::getInstance()->isNew()) {
        if (qx::Sprite* mark = qx::Sprite::createWithSpriteFrameName("new_mark")) {
            mark->setAnchorPoint(qx::Vec2(0.8f, 0.8f));
            mark->setScale(0.8f);
            mark->setPosition(size.width, size.height);
            addChild(mark, 2000000);
            // The zero offset makes the mark hop in place: three hops 10 points high in 0.7 s,
            // then 2 s of rest, so a round takes 2.7 s.
            mark->runAction(qx::RepeatForever::create(
                qx::Sequence::create(qx::JumpBy::create(0.7f, qx::Vec2(0, 0), 10, 3), qx::DelayTime::create(2.0f))));
        }
    }
    return true;
}

void btnClassSkin::onClick() { GameManager::getInstance()->pushScene(SCENE_SKIN); }
