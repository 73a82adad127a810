/*
 * Shows an arrow picture with a localised caption 50 points below it, both placed from the top of
 * the window, so the node itself is meant to stand at the window's origin.
 */
#include "game/spHelpArrow.h"
#include "_common/LocalizeManager.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/flow/GameManager.h"
#include "game/ui/LabelFactory.h"

using namespace qx;

spHelpArrow* spHelpArrow::create() { return createWith<spHelpArrow>(); }

bool spHelpArrow::init() {
    if (!Node::init()) return false;
    GameManager* gm = GameManager::getInstance();
    const Size win = gm->getWinSize();
    if (Sprite* arrow = Sprite::createWithSpriteFrameName("help_arrow")) {
        arrow->setPosition(win.width / 2, win.height - 460);
        addChild(arrow, 100);
    }
    Label* caption = LabelFactory::create(LocalizeManager::getInstance()->getString("MSG_HELP_ARROW"),
                                          gm->getFontSize(30), TextHAlignment::Center, LabelFactory::Weight::Bold);
    if (caption) {
        // Leaves 20 points free on each side of the centred caption, so a window 640 wide wraps
        // longer translations at 600.
        caption->setMaxLineWidth(win.width - 40);
        caption->setTextColor(Color4B(241, 193, 78, 255));
        caption->enableOutline(Color4B(10, 10, 10, 255), 10);
        caption->setPosition(win.width / 2, win.height - 510);
        addChild(caption, 100);
    }
    return true;
}
