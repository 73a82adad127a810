/*
 * Shows the stored best score beside a mark, with an optional line for the best perfect count
 * below. init builds the children and their colours once, then refresh reads the score, measures
 * the row and sets visibility and scale. The perfect line is built in init alone; as a child it
 * hides and scales with the rest.
 */
#include "game/ui/bestScore.h"
#include "_common/LocalizeManager.h"
#include "_common/StrUtil.h"
#include "engine/scene/Sprite.h"
#include "game/flow/GameManager.h"
#include "game/ui/LabelFactory.h"
#include "game/ui/uiFontLabel.h"
#include <algorithm>

using namespace qx;

namespace {
const Color3B kDark(40, 40, 40);
const Color3B kPerfectColour(250, 130, 0);
constexpr float kMarkScale = 0.5f;
constexpr float kMaxWidth = 350;
constexpr float kMaxScale = 0.8f;
} // namespace

bestScore* bestScore::create(bool dark) { return createWith<bestScore>(dark); }

bool bestScore::init(bool dark) {
    if (!Node::init()) return false;
    _number = uiFontLabel::create(uiFontLabel::TYPE_6);
    // The number is required, as refresh uses it unchecked; a missing mark is tolerated.
    if (!_number) return false;
    _number->setAnchorPoint(Vec2(1, 0.5f));
    addChild(_number, 1);
    _mark = Sprite::createWithSpriteFrameName("best_mark");
    if (_mark) {
        _mark->setScale(kMarkScale);
        _mark->setAnchorPoint(Vec2(0, 0.5f));
        addChild(_mark, 1);
    }
    if (dark) {
        _number->setColor(kDark);
        if (_mark) _mark->setColor(kDark);
    }
    GameManager* gm = GameManager::getInstance();
    if (gm->getHighPerfect() > 0) {
        const std::string text =
            StrUtil::format("%s: %s", LocalizeManager::getInstance()->getString("TEXT_PERFECT").c_str(),
                            StrUtil::toNumberCommaVal(gm->getHighPerfect()).c_str());
        _perfect = LabelFactory::create(text, gm->getFontSize(33), TextHAlignment::Center);
        if (_perfect) {
            _perfect->setColor(kPerfectColour);
            _perfect->setAnchorPoint(Vec2(0.5f, 0.5f));
            _perfect->setPosition(0, -44);
            addChild(_perfect, 1);
        }
    }
    refresh();
    return true;
}

void bestScore::refresh() {
    const std::uint64_t best = GameManager::getInstance()->getHighScore();
    _number->setNumber(best, false);
    // A best of 0 (a first start, or a value that failed its check) shows nothing.
    setVisible(best > 0);
    // The content size ignores the mark's own scale, so it is applied here.
    const float markWidth = _mark ? _mark->getContentSize().width * kMarkScale : 0;
    _width = markWidth + 6 + _number->getContentSize().width;
    if (_mark) _mark->setPosition(-_width / 2, 5);
    _number->setPosition(_width / 2, 0);
    // A row 500 wide gets 350 / 500 = 0.7; one 200 wide would get 1.75 and is capped at 0.8. The
    // gap of 6 keeps the divisor above 0.
    setScale(std::min(kMaxScale, kMaxWidth / _width));
}
