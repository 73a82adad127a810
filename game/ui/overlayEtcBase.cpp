/*
 * Builds the common frame of a secondary screen and handles closing it. init takes one of two
 * paths, chosen by the form and opacity that a derived class sets beforehand: a bare backdrop that
 * closes on a tap, or a title, jewel counter and back button that slide in. Both ways of closing
 * go through the virtual onClose, so a derived screen can replace what closing does.
 */
#include "game/ui/overlayEtcBase.h"
#include "_common/SoundManager.h"
#include "_common/widgets/spriteButton.h"
#include "engine/actions/MoveTo.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "game/SoundIds.h"
#include "game/flow/GameManager.h"
#include "game/gameLayer.h"
#include "game/ui/LabelFactory.h"
#include "game/ui/jewelShopBtn.h"

using namespace qx;

namespace {
constexpr float kTitleMaxWidth = 340;
}

overlayEtcBase::~overlayEtcBase() {
    // A newer screen may have taken over _this before the older one is destroyed, so only the
    // current owner clears it.
    if (_this == this) _this = nullptr;
}

bool overlayEtcBase::init() {
    if (!baseOverlay::init()) return false;
    GameManager* gm = GameManager::getInstance();
    const Size win = gm->getWinSize();
    addChild(ColorLayer::create(Color4B(22, 22, 22, _backdropOpacity), win.width, win.height), 0);

    if (_menuForm) {
        spriteButton* backdrop = spriteButton::createWithSize(win);
        if (!backdrop) return false;
        backdrop->setAnchorPoint(Vec2(0, 0));
        backdrop->setTouchEndedHandler([this](spriteButton*) { onClose(); });
        addChild(backdrop, 0);
        // The menu form ends here: the title and counter stay null, and the slide is not run.
        return true;
    }

    _jewel = jewelShopBtn::create(true);
    if (_jewel) {
        _jewel->setAnchorPoint(Vec2(1, 0.5f));
        _jewel->setPosition(win.width, win.height - 50);
        addChild(_jewel, 50000);
    }
    // Placed at the top; list screens move it into their list so that it scrolls away.
    _title = LabelFactory::create("", gm->getFontSize(64), TextHAlignment::Center, LabelFactory::Weight::Bold);
    if (_title) {
        _title->setPosition(win.width / 2, win.height - 56);
        addChild(_title, 10000);
    }
    if (spriteButton* back = spriteButton::createWithSpriteFrameName("btn_back")) {
        back->setScale(0.7f);
        back->setPosition(50, win.height - 50);
        back->setTouchEndedHandler([this](spriteButton*) { onClose(); });
        addChild(back, 5000);
    }
    // Starts one window height up and moves to the origin in 0.1 seconds.
    setPosition(0, win.height);
    runAction(MoveTo::create(0.1f, Vec2(0, 0)));
    return true;
}

void overlayEtcBase::onClose() {
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
    GameManager::getInstance()->popScene();
}

void overlayEtcBase::refreshJewel() {
    // The counter is null in menu form or when it could not be created; the steps after it still
    // run.
    if (_jewel) _jewel->refresh();
    jewelChanged();
    GameManager* gm = GameManager::getInstance();
    if (gameLayer* field = gm->getGameLayer()) field->makeBallGuide(Vec2(0, 0));
    gm->saveAllData();
}

void overlayEtcBase::resizeTitle() {
    if (!_title) return;
    // Back to full size first, so a short title that follows a long one is not left shrunk. A
    // width of 500 gives 340 / 500 = 0.68.
    _title->setScale(1);
    const float width = _title->getContentSize().width;
    if (width > kTitleMaxWidth) _title->setScale(kTitleMaxWidth / width);
}
