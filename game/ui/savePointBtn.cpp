/*
 * Shows one stored moment and turns a tap into a game started from it. onClick picks one of three
 * ways: pay jewels and start, offer a video, or shake the price. The first two end in startGame,
 * the video one only after its callback has checked the reward. Two flags guard them: _started is
 * set for good before a game begins, and _offerOpen is held from the question until it is
 * declined, the video fails to show or its end is reported.
 */
#include "game/ui/savePointBtn.h"
#include "_common/LocalizeManager.h"
#include "_common/PlatformManager.h"
#include "_common/SoundManager.h"
#include "_common/StrUtil.h"
#include "_common/_adsManager.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/Sequence.h"
#include "engine/actions/TintTo.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "game/SoundIds.h"
#include "game/flow/GameManager.h"
#include "game/ui/alertBox.h"
#include "game/ui/ballMulti.h"
#include "game/ui/edgeRoundBox.h"
#include "game/ui/jewelLabel.h"
#include "game/ui/uiFontLabel.h"
#include <algorithm>
#include <cstdint>

using namespace qx;

namespace {
// Shared by the shake of the price box and the tint of its number; they run on different nodes, so
// they don't clash.
constexpr int kRefuseActionTag = 7301;
} // namespace

savePointBtn* savePointBtn::create(int index, const Size& size, int colourNumber, const savePointData& entry) {
    return createWith<savePointBtn>(index, size, colourNumber, entry);
}

bool savePointBtn::init(int index, const Size& size, int colourNumber, const savePointData& entry) {
    _index = index;
    _box = edgeRoundBox::create(size);
    // The box is made first because the base button takes it as its picture.
    if (!_box || !spriteButton::init(size, _box)) return false;
    _box->setSize(size);
    _box->setColorWithNum(colourNumber, false);
    _box->setOpacity(128);
    // The cast holds because the handler is set on this object, which is a savePointBtn.
    setTouchEndedHandler([](spriteButton* self) { static_cast<savePointBtn*>(self)->onClick(); });

    const float room = size.width - 16;
    // The rows are placed from the top down. In the picker's 170-high button they stand at y 144
    // (score), 114 (perfect count), 84 (balls) and 34 (price).
    float y = size.height - 26;
    uiFontLabel* score = uiFontLabel::create(uiFontLabel::TYPE_4);
    if (!score) return false;
    score->setNumber(entry.score, false);
    score->setScaleForWidth(room, 0.6f);
    score->setPosition(size.width / 2, y);
    _box->addChild(score, 100);

    y -= 30;
    if (uiFontLabel* perfect = uiFontLabel::create(uiFontLabel::TYPE_5)) {
        perfect->setScaleForWidth(room, 1.2f);
        perfect->setString(StrUtil::format("P: %s", StrUtil::toNumberCommaVal(entry.perfect).c_str()));
        perfect->setPosition(size.width / 2, y);
        _box->addChild(perfect, 100);
    }

    y -= 30;
    _ballMultiPosition = Vec2(size.width / 2, y);
    const std::int32_t balls = entry.ballCnt;
    // A negative stored count becomes 0; cast straight to unsigned, -1 would turn into a huge
    // number.
    makeBallMulti(balls > 0 ? std::uint64_t(balls) : 0);

    y -= 50;
    _priceBox = edgeRoundBox::create(Size(size.width - 20, 54));
    if (_priceBox) {
        _priceBox->setColorWithNum(15, false);
        _priceBox->setOpacity(32);
        _priceBox->setPosition(size.width / 2, y);
        _box->addChild(_priceBox, 100);
        const std::int64_t price = GameManager::getInstance()->getRewardAdsCnt();
        // The label takes 32 bits, so a larger price is capped for display. onClick reads the
        // price again and charges the full value.
        _price = jewelLabel::create(std::int32_t(std::min<std::int64_t>(price, INT32_MAX)), false);
        if (_price) {
            _price->setScale(0.66f);
            _price->setPosition(_priceBox->getContentSize().width / 2, _priceBox->getContentSize().height / 2 - 2);
            _priceBox->addChild(_price, 1);
        }
    }
    makeBackBlock();
    _gameFilePath = GameManager::getInstance()->getGameDataFullPath(entry.gameDataFileName);
    return true;
}

// Can be called again to change the count: the old counter is removed first, and the new one takes
// the place that init stored. If creation fails, the pointer is null rather than left on the
// removed node.
void savePointBtn::makeBallMulti(std::uint64_t count) {
    if (_ballMulti) _ballMulti->removeFromParent();
    _ballMulti = ballMulti::create(count, getContentSize().width - 16);
    if (!_ballMulti) return;
    _ballMulti->setPosition(_ballMultiPosition);
    _box->addChild(_ballMulti, 100);
}

void savePointBtn::makeBackBlock() {
    Node* back = Node::create();
    const Size size = getContentSize();
    back->setPosition(size.width / 2, size.height / 2);
    back->setScale(0.7f);
    back->setCascadeOpacityEnabled(true);
    back->setOpacity(48);
    // The negative order keeps the shapes behind the texts, which are added at 100. Their
    // faintness comes from this node's opacity, which cascades to them.
    _box->addChild(back, -10);
    if (Sprite* circle = Sprite::createWithSpriteFrameName("circle_100")) {
        circle->setColor(GameManager::getNumberColor(1));
        // The three shapes share one origin and are spread by their anchors alone: the circle
        // stands on it, the box has its top right corner there, and the triangle extends mostly
        // down and to the right.
        circle->setAnchorPoint(Vec2(0.5f, 0));
        back->addChild(circle);
    }
    if (Sprite* triangle = Sprite::createWithSpriteFrameName("triangle_118")) {
        triangle->setColor(GameManager::getNumberColor(6));
        triangle->setAnchorPoint(Vec2(0.15f, 0.85f));
        back->addChild(triangle);
    }
    if (NineSliceSprite* box = NineSliceSprite::createWithSpriteFrameName("box_11", Rect(5, 5, 1, 1))) {
        box->setContentSize(Size(90, 90));
        box->setColor(GameManager::getNumberColor(11));
        box->setAnchorPoint(Vec2(1, 1));
        back->addChild(box);
    }
}

void savePointBtn::onClick() {
    if (_started || _offerOpen) return;
    GameManager* gm = GameManager::getInstance();
    const std::int64_t price = gm->getRewardAdsCnt();
    // The sign is tested before the cast, since a negative price would become a huge unsigned one.
    // With a price of 20, 19 jewels go to the video or the refusal and 20 go on to the payment.
    if (price < 0 || gm->getJewelCnt() < std::uint64_t(price)) {
        _adsManager* ads = _adsManager::getInstance();
        if (PlatformManager::getInstance()->isNetworkAvailable() && ads->isAvaivableShowVideo(0))
            offerVideo();
        else
            refuse();
        return;
    }
    // Set before the payment, so that another tap can't charge twice.
    _started = true;
    gm->setJewelCnt(gm->getJewelCnt() - std::uint64_t(price));
    // The reduced jewel count is saved before the game starts.
    gm->saveAllData();
    startGame();
}

void savePointBtn::offerVideo() {
    alertBox* box =
        alertBox::create(LocalizeManager::getInstance()->getString("MSG_NOT_ENOUGH_JEWEL_FOR_SAVESTART1"), 160);
    if (!box) return;
    // Set only once the box exists; otherwise a failed creation would leave the button blocked.
    _offerOpen = true;
    // The button may be gone (the menu rebuilt) when the answer or the video's end comes.
    RefPtr<savePointBtn> self(this);
    box->addBtn(alertBox::kNo, [self] { self->_offerOpen = false; });
    box->addBtn(alertBox::kYes, [self] {
        _adsManager* ads = _adsManager::getInstance();
        // Availability is asked again, because it may have changed while the question was open.
        const bool shown = ads->isAvaivableShowVideo(0) && ads->showVideoAds([self] {
            self->_offerOpen = false;
            GameManager* gm = GameManager::getInstance();
            // Only a video watched to the end pays, and only while the menu is still shown.
            if (!_adsManager::getInstance()->isRewarded() || self->_started || gm->getCurScene() != SCENE_MAIN) return;
            gm->setRewardViewCnt(gm->getRewardViewCnt() + 1);
            self->_started = true;
            self->startGame();
        });
        // No video started, so the flag is released here and the player can tap again.
        if (!shown) self->_offerOpen = false;
    });
}

void savePointBtn::refuse() {
    // Too few jewels and no video to watch instead: the price shakes and reddens for a moment.
    if (!_priceBox || _priceBox->getActionByTag(kRefuseActionTag)) return;
    Action* shake = Sequence::create(MoveBy::create(0.05f, Vec2(8, 0)), MoveBy::create(0.1f, Vec2(-16, 0)),
                                     MoveBy::create(0.1f, Vec2(16, 0)), MoveBy::create(0.05f, Vec2(-8, 0)));
    shake->setTag(kRefuseActionTag);
    _priceBox->runAction(shake);
    if (_price) {
        if (uiFontLabel* number = _price->getNumberLabel()) {
            // The tints go to fixed colours, so a running one can be cut short and begun again;
            // the last step leaves the number at 240, 240, 240.
            number->stopActionByTag(kRefuseActionTag);
            Action* tint = Sequence::create(TintTo::create(0.1f, 255, 80, 80), TintTo::create(0.5f, 240, 240, 240));
            tint->setTag(kRefuseActionTag);
            number->runAction(tint);
        }
    }
}

// Checks and charges nothing itself: both callers have settled the payment or the reward and set
// _started before they come here.
void savePointBtn::startGame() {
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
    GameManager::getInstance()->startGame(_index, _gameFilePath);
}
