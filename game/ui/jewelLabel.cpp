/*
 * Lays out a number and a jewel icon as one pair, around the node's origin or to the left of it.
 * create and setValue set the value, and refresh then measures the pair, places both parts and
 * scales the node. The player's count is read only in refresh, so a change shows after the next
 * call.
 */
#include "game/ui/jewelLabel.h"
#include "engine/scene/Sprite.h"
#include "game/flow/GameManager.h"
#include "game/ui/uiFontLabel.h"
#include <algorithm>

using namespace qx;

jewelLabel* jewelLabel::create(std::int32_t value, bool dark) { return createWith<jewelLabel>(value, dark); }

bool jewelLabel::init(std::int32_t value, bool dark) {
    if (!Node::init()) return false;
    _value = value;
    _number = uiFontLabel::create(uiFontLabel::TYPE_6);
    if (!_number) return false;
    _number->setAnchorPoint(Vec2(1, 0.5f));
    if (dark) _number->setColor(Color3B(20, 20, 20));
    addChild(_number);
    _icon = Sprite::createWithSpriteFrameName("item_jewel");
    if (_icon) {
        _icon->setScale(0.5f);
        _icon->setAnchorPoint(Vec2(0, 0.5f));
        addChild(_icon);
    }
    refresh();
    return true;
}

void jewelLabel::setValue(std::int32_t value) {
    _value = value;
    refresh();
}

void jewelLabel::refresh() {
    // A negative value selects the player's count, so the cast sees only values from 0 up.
    const std::uint64_t shown = _value < 0 ? GameManager::getInstance()->getJewelCnt() : std::uint64_t(_value);
    _number->setNumber(shown, false);
    const float iconWidth = _icon ? _icon->getContentSize().width * 0.5f : 0;
    const float width = iconWidth + 6 + _number->getContentSize().width;
    // A fixed value is centred whatever _centred says. A pair 100 wide then spans -50 to 50,
    // otherwise -100 to 0.
    if (_centred || _value >= 0) {
        if (_icon) _icon->setPosition(-width / 2, 3);
        _number->setPosition(width / 2, 0);
    } else {
        if (_icon) _icon->setPosition(-width, 3);
        _number->setPosition(0, 0);
    }
    // The two limits meet at 175 points: 280 wide gives 0.5, while 100 wide stays at 0.8.
    setScale(std::min(0.8f, width > 0 ? 140.f / width : 0.8f));
}
