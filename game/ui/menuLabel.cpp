/*
 * Ties a picture button to its own click method, so a tap and a direct call of onClick run the
 * same steps.
 */
#include "game/ui/menuLabel.h"
#include "_common/SoundManager.h"
#include "engine/scene/Sprite.h"
#include "game/SoundIds.h"
#include "game/flow/GameManager.h"

using namespace qx;

menuLabel* menuLabel::create() { return createWith<menuLabel>(); }

bool menuLabel::init() {
    Sprite* picture = Sprite::createWithSpriteFrameName("btn_menu");
    if (!picture) return false;
    picture->setColor(Color3B(180, 180, 180));
    if (!spriteButton::init(picture->getContentSize(), picture)) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // The cast relies on this handler staying on a menuLabel, because it captures nothing and uses
    // the button it is given.
    setTouchEndedHandler([](spriteButton* button) { static_cast<menuLabel*>(button)->onClick(); });
    return true;
}

void menuLabel::onClick() {
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
    GameManager::getInstance()->pushScene(SCENE_MENU);
}
