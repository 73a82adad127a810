/*
 * Draws one skin of the list and carries out its selection or purchase. reset reads the price from
 * skinManager and shows either the open look (frame, dark panel, ball) or the closed one (coloured
 * cover with the price). check then acts on the look being shown: it selects an open skin and
 * tries to buy a closed one. The cell with the green frame is kept in the static _checkedSkinCell,
 * which all cells share, so selecting one can turn the previous one back to grey.
 */
#include "game/ui/skinOneCell.h"
#include "_common/SoundManager.h"
#include "engine/actions/FadeOut.h"
#include "engine/actions/RemoveSelf.h"
#include "engine/actions/Sequence.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "game/SoundIds.h"
#include "game/flow/GameManager.h"
#include "game/flow/skinManager.h"
#include "game/gameLayer.h"
#include "game/spBall.h"
#include "game/ui/jewelLabel.h"
#include "game/ui/overlayEtcBase.h"

using namespace qx;

namespace {
// Only the 2 x 2 middle stretches; the 19-point borders keep the rounded corners in shape at any
// size.
const Rect kBoxInsets(19, 19, 2, 2);
const Size kPanelSize(skinOneCell::kWidth - 12, skinOneCell::kHeight - 12);
const Color3B kFrameColour(50, 50, 50);
const Color3B kCheckedColour(0, 255, 0);
const Color3B kInnerColour(20, 20, 20);
constexpr float kFlashSeconds = 0.3f;

NineSliceSprite* roundBox(const Size& size) {
    NineSliceSprite* box = NineSliceSprite::createWithSpriteFrameName("round_box_16_40", kBoxInsets);
    if (box) box->setContentSize(size);
    return box;
}
} // namespace

skinOneCell* skinOneCell::create() { return createWith<skinOneCell>(); }

skinOneCell::~skinOneCell() {
    // Another cell may hold the selection by now, so only this cell's own claim is dropped.
    if (_checkedSkinCell == this) _checkedSkinCell = nullptr;
}

bool skinOneCell::init() {
    if (!Node::init()) return false;
    _frame = roundBox(Size(kWidth, kHeight));
    if (!_frame) return false;
    _frame->setColor(kFrameColour);
    addChild(_frame, -10);

    // Rounded like the boxes, so that the wobbling ball never pokes out of their corners.
    NineSliceSprite* stencil = roundBox(kPanelSize);
    if (!stencil) return false;
    stencil->setPosition(kPanelSize.width / 2, kPanelSize.height / 2);
    _panel = ClippingNode::create(stencil);
    if (!_panel) return false;
    _panel->setAlphaThreshold(0.05f);
    _panel->setContentSize(kPanelSize);
    _panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    addChild(_panel, 0);

    const Vec2 centre(kPanelSize.width / 2, kPanelSize.height / 2);
    _inner = roundBox(kPanelSize);
    _cover = roundBox(kPanelSize);
    if (!_inner || !_cover) return false;
    _inner->setPosition(centre);
    _inner->setColor(kInnerColour);
    _panel->addChild(_inner, 0);
    _cover->setPosition(centre);
    // The order within the panel matters: inner box at 0, ball at 10, cover at 100, so a closed
    // skin's cover lies over everything else.
    _panel->addChild(_cover, 100);
    const Vec2 coverCentre(kPanelSize.width / 2, kPanelSize.height / 2);
    if (Sprite* glow = Sprite::createWithSpriteFrameName("circle_gg")) {
        glow->setScaleX(2.2f);
        glow->setScaleY(1.9f);
        glow->setOpacity(220);
        glow->setPosition(coverCentre);
        _cover->addChild(glow, 100);
    }
    // The label scales itself to its width; the holder adds the cell's own 0.76.
    Node* priceHolder = Node::create();
    _priceLabel = jewelLabel::create(20, true);
    if (!priceHolder || !_priceLabel) return false;
    priceHolder->setScale(0.76f);
    priceHolder->setPosition(coverCentre);
    priceHolder->addChild(_priceLabel);
    _priceLabel->setVisible(false);
    _cover->addChild(priceHolder, 200);
    // Nothing is shown until reset supplies a skin number.
    setVisible(false);
    return true;
}

// The frame doubles as the open flag: reset shows it for a skin without a price and hides it for
// one with a price, and check relies on that.
bool skinOneCell::isOpenShown() const { return _frame->isVisible(); }

void skinOneCell::removeBall() {
    if (!_ball) return;
    _ball->removeFromParent();
    _ball = nullptr;
}

void skinOneCell::reset(int number) {
    // A recycled cell may get another skin, so the old ball and the old selection must go. With
    // the same number both stay, and a refresh doesn't rebuild the ball.
    if (number != _number) {
        removeBall();
        if (_checkedSkinCell == this) {
            check(false);
            _checkedSkinCell = nullptr;
        }
    }
    _number = number;
    if (number < 0) {
        setVisible(false);
        return;
    }
    setVisible(true);
    skinManager* skins = skinManager::getInstance();
    _price = skins->getNeedJewelForOpen(number);
    // A price below 1 means that the skin is open.
    _priceLabel->setVisible(_price >= 1);
    if (_price < 1) {
        _frame->setVisible(true);
        _inner->setVisible(true);
        _cover->setVisible(false);
        _inner->setColor(kInnerColour);
        if (!_ball) {
            // A skin without its picture shows an empty box; it can still be chosen.
            _ball = spBall::create(number, false);
            if (_ball) {
                _ball->setPosition(kPanelSize.width / 2, kPanelSize.height / 2);
                _panel->addChild(_ball, 10);
            }
        }
        if (_ball) _ball->selfWave(0);
        // Restores the green frame when the selected skin scrolls back into view; any other open
        // skin gets the grey one.
        check(number == skins->getCurSkinNo());
        return;
    }
    _frame->setVisible(false);
    _inner->setVisible(false);
    _cover->setVisible(true);
    // Integer division gives the three skins of a row one colour: 3, 4 and 5 all yield 0, while 80
    // yields 25.
    const Color3B group = GameManager::getNumberColor(number / 3 - 1);
    _inner->setColor(group);
    _cover->setColor(group);
    removeBall();
    _priceLabel->setValue(_price);
}

// Returns true when the skin was newly marked as selected, directly or after a purchase. Turning
// off only repaints the frame and leaves the shared pointer alone, which is why reset clears it
// separately.
bool skinOneCell::check(bool on) {
    if (!on) {
        _frame->setColor(kFrameColour);
        return false;
    }
    if (_number < 0) return false;
    skinManager* skins = skinManager::getInstance();
    GameManager* gm = GameManager::getInstance();
    if (isOpenShown()) {
        if (_checkedSkinCell == this) return false;
        if (_checkedSkinCell) _checkedSkinCell->check(false);
        _checkedSkinCell = this;
        _frame->setColor(kCheckedColour);
        // A cell that comes into view showing the selected skin changes nothing.
        if (skins->getCurSkinNo() == _number) return true;
        // The new number is set and saved before the play field, if there is one, makes its guide
        // again.
        skins->setCurSkinNo(_number);
        gm->saveAllData();
        if (gameLayer* field = gm->getGameLayer()) field->makeBallGuide(Vec2(0, 0));
        return true;
    }

    // Buying: the whole price at once, or nothing.
    if (_price < 1 || gm->getJewelCnt() < std::uint64_t(_price)) return false;
    gm->setJewelCnt(gm->getJewelCnt() - std::uint64_t(_price));
    const bool opened = skins->decNeedJewelForOpen(_number, _price);
    _price = 0;
    // Comes after the deduction, so that the counter shows the reduced amount.
    if (overlayEtcBase::_this) overlayEtcBase::_this->refreshJewel();
    if (!opened) return false;
    const int number = _number;
    // Forgetting the number makes reset treat the skin as a new one; it then reads the price again
    // and switches the look.
    _number = -1;
    reset(number);
    if (NineSliceSprite* flash = roundBox(kPanelSize)) {
        flash->setPosition(kPanelSize.width / 2, kPanelSize.height / 2);
        // Drawn above everything in the panel; it fades for 0.3 s and then removes itself.
        _panel->addChild(flash, 100000);
        flash->runAction(Sequence::create(FadeOut::create(kFlashSeconds), RemoveSelf::create()));
    }
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kItemUpgrade);
    // Once reset shows the skin as open, this second call takes the selecting branch, which also
    // stores the choice and saves.
    return check(true);
}

Rect skinOneCell::getCellRect() const {
    // The frame's box is in the cell's own space; adding the cell's position moves it into the
    // parent's, where clickTest looks. A hidden frame still gives its box, so closed skins can be
    // tapped too.
    Rect box = _frame->getBoundingBox();
    box.origin += getPosition();
    return box;
}
