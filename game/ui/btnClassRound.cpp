/*
 * Gives the round buttons their picture, tint, scale and tap handling; derived classes pass frame
 * and colour to init and supply onClick.
 */
#include "game/ui/btnClassRound.h"
#include "_common/SoundManager.h"
#include "engine/scene/Sprite.h"
#include "game/SoundIds.h"

using namespace qx;

bool btnClassRound::init(const std::string& frameName, const Color3B& color, bool small) {
    Sprite* picture = Sprite::createWithSpriteFrameName(frameName);
    if (!picture || !spriteButton::init(picture->getContentSize(), picture)) return false;
    picture->setColor(color);
    if (small) setScale(0.66f);
    setTouchEndedHandler([](spriteButton* self) {
        SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
        // The cast holds because this init installs the handler on its own object.
        static_cast<btnClassRound*>(self)->onClick();
    });
    return true;
}
