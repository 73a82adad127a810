/*
 * Keeps one busy sign on screen and switches its touch blocking. The first start builds the node,
 * whose constructor enters it in _this; later starts just change the blocking. Starts are not
 * counted, so a single stop removes the sign however many came before.
 */
#include "game/ui/uiIndicator.h"
#include "_common/widgets/spriteButton.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "game/flow/GameManager.h"
#include <utility>

using namespace qx;

namespace {
constexpr int kIndicatorZ = 2000000;
}

void uiIndicator::start(bool block) {
    if (!_this) {
        GameManager* gm = GameManager::getInstance();
        Node* parent = gm->getParentLayer();
        if (!parent) return;
        uiIndicator* shown = createWith<uiIndicator>();
        if (!shown) return;
        const Size win = gm->getWinSize();
        shown->setPosition(win.width / 2, win.height / 2);
        parent->addChild(shown, kIndicatorZ);
    }
    // Also valid right after creation, since the constructor has set _this by then.
    _this->setBlock(block);
}

void uiIndicator::stop() {
    // Forgotten at once: the removed node may live on until the autorelease pool drains.
    if (uiIndicator* shown = std::exchange(_this, nullptr)) shown->removeFromParent();
}

bool uiIndicator::init() {
    if (NineSliceSprite* box = NineSliceSprite::createWithSpriteFrameName("round_box_16_40", Rect(19, 19, 2, 2))) {
        box->setContentSize(Size(200, 120));
        box->setColor(Color3B(0, 0, 0));
        box->setOpacity(180);
        box->setAnchorPoint(Vec2(0.5f, 0.5f));
        addChild(box, 10);
    }
    if (Sprite* spinner = Sprite::createWithSpriteFrameName("indicator")) {
        spinner->setFlippedX(true);
        // 150 degrees a second, so a full turn takes 2.4 s.
        spinner->runAction(RepeatForever::create(RotateBy::create(1, 150)));
        addChild(spinner, 20);
    }
    _blocker = spriteButton::createWithSize(GameManager::getInstance()->getWinSize());
    // The box and spinner may be missing, but without the blocker init fails.
    if (!_blocker) return false;
    // The blocker covers the window, so a press on it should show no reaction.
    _blocker->setPressFeedback(false);
    addChild(_blocker, 1000);
    return true;
}

void uiIndicator::setBlock(bool block) {
    if (_blocker) _blocker->setEnabled(block);
}

bool uiIndicator::isBlocking() const { return _blocker && _blocker->isEnabled(); }
