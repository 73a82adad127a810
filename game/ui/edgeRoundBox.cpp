/*
 * Draws a tinted rounded box whose fill is the node itself and whose border is a child. Sizes must
 * go through setSize, since setContentSize alone would leave the border behind.
 */
#include "game/ui/edgeRoundBox.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/flow/GameManager.h"

using namespace qx;

namespace {
const Rect kBoxInsets(19, 19, 2, 2);
const Rect kEdgeInsets(21, 21, 2, 2);
constexpr float kBorderGrow = 4;
} // namespace

edgeRoundBox* edgeRoundBox::create(const Size& size) { return createWith<edgeRoundBox>(size); }

bool edgeRoundBox::init(const Size& size) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("round_box_16_40");
    if (!frame || !NineSliceSprite::init(frame, kBoxInsets)) return false;
    setColor(Color3B(20, 20, 20));
    setOpacity(192);
    _border = NineSliceSprite::createWithSpriteFrameName("round_edge_16_44", kEdgeInsets);
    if (!_border) return false;
    addChild(_border, 0);
    // Comes after the border is created, because setSize lays the border out too.
    setSize(size);
    return true;
}

void edgeRoundBox::setSize(const Size& size) {
    setContentSize(size);
    if (!_border) return;
    // A 200 x 100 box gets a 204 x 104 border centred at (100, 50), 2 points beyond each side.
    _border->setContentSize(Size(size.width + kBorderGrow, size.height + kBorderGrow));
    _border->setAnchorPoint(Vec2(0.5f, 0.5f));
    _border->setPosition(size.width / 2, size.height / 2);
}

Color3B edgeRoundBox::setColorWithNum(int number, bool darkFill) {
    if (number == 0) {
        _border->setVisible(false);
        return getColor();
    }
    _border->setVisible(true);
    const Color3B c = GameManager::getNumberColor(number);
    // Without darkFill the fill is left as it is, so a dark shade from an earlier call stays.
    if (darkFill) setColor(GameManager::colorForceBlack(c, 0.3f));
    _border->setColor(GameManager::getColorWithRate(c, 0.3f));
    return c;
}
