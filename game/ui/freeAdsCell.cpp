/*
 * Builds the row that offers jewels for a rewarded video and pays them out. init lays out the box,
 * the gauge with its jewel, the video button and two lines of text, then starts the availability
 * check. chkAvaiableAds repeats itself each second until a video is available and then stops;
 * onClickAds starts it again after showing one. The payout happens in the callback passed to
 * showVideoAds, and the same callback refreshes the jewel display if that overlay exists.
 */
#include "game/ui/freeAdsCell.h"
#include "_common/LocalizeManager.h"
#include "_common/PlatformManager.h"
#include "_common/SoundManager.h"
#include "_common/_adsManager.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/SoundIds.h"
#include "game/flow/GameManager.h"
#include "game/ui/LabelFactory.h"
#include "game/ui/alertBox.h"
#include "game/ui/cellButton.h"
#include "game/ui/edgeRoundBox.h"
#include "game/ui/overlayEtcBase.h"
#include <string>

using namespace qx;

namespace {
constexpr const char* kRecheckKey = "freeAdsCell.recheck";

// The text's first number placeholder (%d, %i, %u, %s, with an optional l or ll) replaced by
// the number, and %% by %. A translated text is data: it never reaches printf.
std::string fillNumber(const std::string& text, std::int64_t number) {
    std::string out;
    bool filled = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A % that is the last character has nothing to introduce and is copied as it is.
        if (text[i] != '%' || i + 1 >= text.size()) {
            out += text[i];
            continue;
        }
        if (text[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // For "%lld" and 5, j passes both l's and stops at d; the output gets "5" and the scan
        // resumes after the d.
        std::size_t j = i + 1;
        while (j < text.size() && text[j] == 'l')
            ++j;
        if (!filled && j < text.size() && (text[j] == 'd' || text[j] == 'i' || text[j] == 'u' || text[j] == 's')) {
            out += std::to_string(number);
            filled = true;
            i = j;
            continue;
        }
        // A second or unknown placeholder loses nothing: its % is copied here and the rest follows
        // as plain text, so "%d of %d" with 5 becomes "5 of %d".
        out += text[i];
    }
    return out;
}
} // namespace

freeAdsCell* freeAdsCell::create(const Size& size) { return createWith<freeAdsCell>(size); }

bool freeAdsCell::init(const Size& size) {
    if (!ListViewExCell::init()) return false;
    setContentSize(size);
    GameManager* gm = GameManager::getInstance();
    LocalizeManager* texts = LocalizeManager::getInstance();
    // Read once, so the number in the text and the jewels paid out are the same even if the
    // setting changes while the row is shown.
    _amount = gm->getRewardAdsCnt();

    edgeRoundBox* box = edgeRoundBox::create(size);
    if (!box) return false;
    box->setPosition(size.width / 2, size.height / 2);
    box->setCascadeOpacityEnabled(true);
    const Color3B c = box->setColorWithNum(1, false);
    addChild(box, 1);

    if (Sprite* gauge = Sprite::createWithSpriteFrameName("result_guage")) {
        gauge->setScale(0.3611f);
        gauge->setPosition(50, size.height / 2);
        box->addChild(gauge, 100);
        if (Sprite* jewel = Sprite::createWithSpriteFrameName("item_jewel")) {
            // The jewel inherits the gauge's scale: 1.8 x 0.3611 draws it at about 0.65.
            jewel->setScale(1.8f);
            jewel->setAnchorPoint(Vec2(0.5f, 0.6f));
            jewel->setPosition(gauge->getContentSize().width / 2, gauge->getContentSize().height / 2);
            gauge->addChild(jewel, 1);
        }
    }

    _button = cellButton::create(true);
    if (!_button) return false;
    _button->setPosition(size.width - 10, size.height / 2);
    const Color3B text = _button->applyColor(c);
    _button->setTouchEndedHandler([this](spriteButton*) { onClickAds(); });
    box->addChild(_button, 100);

    // The texts start at x 98 and the button, 0.9 x 160 = 144 wide, ends 10 points before the
    // right edge. In a row 600 wide, room is 346: the text may reach x 444 and the button begins
    // at 446.
    const float room = size.width - 110 - 0.9f * _button->getContentSize().width;
    _first = LabelFactory::create(fillNumber(texts->getString("MSG_ADS_JEWEL_01"), _amount), gm->getFontSize(32),
                                  TextHAlignment::Left, LabelFactory::Weight::Bold);
    if (_first) {
        // Anchored at its bottom just above the middle, while the second line hangs by its top
        // just below it, so wrapped lines grow away from each other.
        _first->setAnchorPoint(Vec2(0, 0));
        _first->setPosition(98, size.height / 2 + 2);
        _first->setColor(text);
        const float width = _first->getContentSize().width;
        if (width > room) {
            // With a room of 346, a text 400 wide is scaled to 0.865; one 500 wide would need
            // 0.69, so it takes the smaller font and wraps.
            if (room / width >= 0.8f) {
                _first->setScale(room / width);
            } else {
                _first->setSystemFontSize(gm->getFontSize(24));
                _first->setAlignment(TextHAlignment::Left);
                _first->setMaxLineWidth(room);
            }
        }
        box->addChild(_first, 100);
    }
    _second = LabelFactory::create(texts->getString("MSG_ADS_JEWEL_02"), gm->getFontSize(22), TextHAlignment::Left);
    if (_second) {
        _second->setAnchorPoint(Vec2(0, 1));
        _second->setPosition(98, size.height / 2 - 4);
        _second->setMaxLineWidth(room);
        _second->setColor(text);
        box->addChild(_second, 100);
    }
    // Needs _button, so it comes after the button is made.
    chkAvaiableAds();
    return true;
}

void freeAdsCell::chkAvaiableAds() {
    const bool available = _adsManager::getInstance()->isAvaivableShowVideo(0);
    _button->setOn(available);
    if (!available) scheduleOnce([this](float) { chkAvaiableAds(); }, 1.0f, kRecheckKey);
}

void freeAdsCell::onClickAds() {
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
    if (!PlatformManager::getInstance()->isNetworkAvailable()) {
        alertBox::showMessage(LocalizeManager::getInstance()->getString("MSG_NEED_NETWORK"));
        return;
    }
    _adsManager* ads = _adsManager::getInstance();
    // Polling stopped when the button was turned on, so availability is asked again at the tap.
    if (!ads->isAvaivableShowVideo(0)) return;
    // The row is kept until the video ends; it checks again only if it is still shown.
    RefPtr<freeAdsCell> row(this);
    // Copied so that the callback pays the amount on offer when the video was started.
    const std::int64_t amount = _amount;
    const bool shown = ads->showVideoAds([row, amount] {
        // The callback also runs for a video that brought no reward; then only the availability
        // check is left to do.
        if (_adsManager::getInstance()->isRewarded()) {
            GameManager* gm = GameManager::getInstance();
            gm->setRewardViewCnt(gm->getRewardViewCnt() + 1);
            gm->setJewelCnt(gm->getJewelCnt() + std::uint64_t(amount));
            if (overlayEtcBase::_this) overlayEtcBase::_this->refreshJewel();
            SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kJewel);
        }
        if (row->getParent()) row->chkAvaiableAds();
    });
    // Starting a video can change whether another is available, so the button is brought up to
    // date at once.
    if (shown) chkAvaiableAds();
}
