#include "game/ui/uiIndicator.h"
#include "_common/widgets/spriteButton.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/RotateBy.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "game/flow/GameManager.h"

using namespace qx;

namespace {
constexpr int kIndicatorZ = 2000000;
}

void uiIndicator::start(bool block) {
    if (!_this) {
        Node* parent = GameManager::getInstance()->getParentLayer();
        if (!parent) return;
        uiIndicator* shown = createWith<uiIndicator>();
        if (!shown) return;
        const Size win = GameManager::getInstance()->getWinSize();
        shown->setPosition(win.width / 2, win.height / 2);
        parent->addChild(shown, kIndicatorZ);
        _this = shown;
    }
    _this->setBlock(block);
}

void uiIndicator::stop() {
    if (uiIndicator* shown = _this) {
        _this = nullptr;
        shown->removeFromParent();
    }
}

uiIndicator::~uiIndicator() {
    if (_this == this) _this = nullptr;
}

bool uiIndicator::init() {
    if (!Node::init()) return false;
    if (NineSliceSprite* box = NineSliceSprite::createWithSpriteFrameName("round_box_16_40", Rect(19, 19, 2, 2))) {
        box->setContentSize(Size(200, 120));
        box->setColor(Color3B(0, 0, 0));
        box->setOpacity(180);
        addChild(box, 10);
    }
    if (Sprite* wheel = Sprite::createWithSpriteFrameName("indicator")) {
        wheel->setFlippedX(true);
        wheel->runAction(RepeatForever::create(RotateBy::create(1.f, 150.f)));
        addChild(wheel, 20);
    }
    _blocker = spriteButton::createWithSize(GameManager::getInstance()->getWinSize());
    if (_blocker) {
        _blocker->setAnchorPoint(Vec2(0.5f, 0.5f));
        addChild(_blocker, 1000);
    }
    return true;
}

void uiIndicator::setBlock(bool block) {
    if (_blocker) _blocker->setEnabled(block);
}

bool uiIndicator::isBlocking() const { return _blocker && _blocker->isEnabled(); }
