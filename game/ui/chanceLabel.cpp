/*
 * Shows the bomb, its count and a caption, and turns taps into calls of the use handler.
 * setChanceCnt stores the count and goes through setEnable, which settles _chanceEnabled; the
 * touch handler checks that flag before it plays the click and calls onClick. Since chkAdsAvaiable
 * returns false, a count of 0 leaves the button disabled.
 */
#include "game/ui/chanceLabel.h"
#include "_common/LocalizeManager.h"
#include "_common/SoundManager.h"
#include "engine/actions/Blink.h"
#include "engine/actions/RepeatForever.h"
#include "engine/scene/Label.h"
#include "game/SoundIds.h"
#include "game/flow/GameManager.h"
#include "game/spBlockBomb.h"
#include "game/ui/LabelFactory.h"

using namespace qx;

namespace {
constexpr float kCaptionWidth = 120.f;
}

chanceLabel* chanceLabel::create() { return createWith<chanceLabel>(); }

chanceLabel::~chanceLabel() {
    // The constructor overwrites _this, so a newer instance may already be registered; destroying
    // the older one must not clear it.
    if (_this == this) _this = nullptr;
}

bool chanceLabel::init() {
    if (!spriteButton::init(Size(120, 120), nullptr)) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setPressFeedback(false);
    _bomb = spBlockBomb::create(Vec2(56, 66), -1, -1, -1, 0);
    if (_bomb) {
        _bomb->setScale(0.8f);
        addChild(_bomb, 100);
    }
    _caption = LabelFactory::create("", GameManager::getInstance()->getFontSize(20), TextHAlignment::Center);
    if (_caption) {
        _caption->setColor(Color3B(240, 240, 60));
        _caption->setAnchorPoint(Vec2(0.5f, 0.5f));
        _caption->setPosition(60, 16);
        addChild(_caption, 100);
    }
    refreshLocalize();
    setTouchEndedHandler([](spriteButton* button) {
        auto* self = static_cast<chanceLabel*>(button);
        // A tap on the disabled button ends here, without a sound.
        if (!self->_chanceEnabled) return;
        SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
        self->onClick();
    });
    return true;
}

void chanceLabel::refreshLocalize() {
    if (!_caption) return;
    LabelFactory::refreshFont(_caption);
    _caption->setString(LocalizeManager::getInstance()->getString("TEXT_BOMB_CHANCE"));
    // A long caption is shrunk to the button's width rather than cut off.
    const float width = _caption->getContentSize().width;
    // A caption 150 points wide gets the scale 120 / 150 = 0.8; a narrower one than 120 is never
    // enlarged.
    _caption->setScale(width > kCaptionWidth ? kCaptionWidth / width : 1.0f);
}

void chanceLabel::setChanceCnt(std::uint64_t count, bool animate) {
    _chances = count;
    if (_bomb) {
        _bomb->setBadgeCnt(count);
        if (animate) _bomb->badgeAnimation();
    }
    // This also overrides an earlier setEnable(false), because true becomes the remembered wish.
    setEnable(true);
}

bool chanceLabel::setEnable(bool enable) {
    stopAllActions();
    if (_bomb) {
        _bomb->stopAllActions();
        // A blink may have been stopped in its hidden phase, so the bomb is shown again.
        _bomb->setVisible(true);
    }
    // Keeps what was asked, not the result, so that finishAdsTimer can repeat the request later.
    _wanted = enable;
    // A remaining chance enables the button even while the ads timer runs; the timer matters only
    // at a count of 0.
    if (!enable)
        _chanceEnabled = false;
    else if (_chances != 0)
        _chanceEnabled = true;
    else if (_bomb && _bomb->hasAdsTimer())
        _chanceEnabled = false;
    else
        _chanceEnabled = chkAdsAvaiable();
    if (_bomb) _bomb->setEnable(_chanceEnabled);
    return _chanceEnabled;
}

bool chanceLabel::chkAdsAvaiable() {
    // No rewarded video can be shown yet (the ad networks come later): never available.
    return false;
}

void chanceLabel::onClick() {
    if (_bomb) {
        _bomb->stopAllActions();
        _bomb->setVisible(true);
    }
    if (_chances != 0 && _useHandler) _useHandler(true);
}

void chanceLabel::focusAnimation() {
    if (_bomb) _bomb->runAction(RepeatForever::create(Blink::create(1.0f, 2)));
}

void chanceLabel::useChance() {
    // Unlike onClick, this calls the handler with no chance left too, passing false.
    if (_useHandler) _useHandler(_chances != 0);
}
