/*
 * Shows a count beside a ball and keeps the pair centred and within a width limit. init creates
 * both children, and refresh measures and places them; setCount goes through refresh too, since a
 * longer number changes the layout.
 */
#include "game/ui/ballMulti.h"
#include "_common/StrUtil.h"
#include "game/spBall.h"
#include "game/ui/uiFontLabel.h"
#include <algorithm>

using namespace qx;

namespace {
constexpr float kGap = 10;
constexpr float kMaxScale = 0.5f;
} // namespace

ballMulti* ballMulti::create(std::uint64_t count, float maximumWidth) {
    return createWith<ballMulti>(count, maximumWidth);
}

bool ballMulti::init(std::uint64_t count, float maximumWidth) {
    if (!Node::init()) return false;
    _count = count;
    _maximumWidth = maximumWidth;
    _number = uiFontLabel::create(uiFontLabel::TYPE_6);
    if (!_number) return false;
    _number->setAnchorPoint(Vec2(1, 0.5f));
    addChild(_number, 1);
    _ball = spBall::create(-1, false);
    if (_ball) {
        _ball->setAnchorPoint(Vec2(0, 0.5f));
        addChild(_ball, 0);
    }
    refresh();
    return true;
}

void ballMulti::setCount(std::uint64_t count) {
    _count = count;
    refresh();
}

void ballMulti::refresh() {
    _number->setString("x" + StrUtil::toNumberCommaVal(_count));
    const float ballWidth = _ball ? _ball->getContentSize().width * _ball->getScaleX() : 0;
    _pairWidth = ballWidth + kGap + _number->getContentSize().width;
    if (_ball) _ball->setPosition(-_pairWidth / 2, 3);
    _number->setPosition(_pairWidth / 2, 0);
    // A pair 180 wide with a maximum of 72 gets 72 / 180 = 0.4; with 200 the ratio exceeds 1 and
    // 0.5 applies. A maximum of 0 or less sets no width limit.
    setScale(_pairWidth > 0 && _maximumWidth > 0 ? std::min(kMaxScale, _maximumWidth / _pairWidth) : kMaxScale);
}
