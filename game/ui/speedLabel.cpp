/*
 * Runs the play-speed button and keeps the physics pace in step with the stored speed. GameManager
 * holds the speed; this node reads it again whenever it needs it. A tap goes through speedUp,
 * which stores the next speed and has refresh rewrite the text and pass the factor to
 * physicsManager; saving and the ad request follow. The arrows run apart from taps, as showArrow
 * schedules its own next call.
 */
#include "game/ui/speedLabel.h"
#include "_common/LocalizeManager.h"
#include "_common/SoundManager.h"
#include "_common/StrUtil.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/SoundIds.h"
#include "game/flow/GameManager.h"
#include "game/physicsManager.h"
#include "game/ui/LabelFactory.h"
#include <algorithm>

using namespace qx;

namespace {
const Color3B kArrowOff(60, 60, 60);
const Color3B kTextColour(240, 240, 60);
constexpr float kArrowX[5] = {54, 97, 140, 183, 226};
constexpr const char* kArrowKey = "speedLabel.arrow";
} // namespace

speedLabel* speedLabel::create() { return createWith<speedLabel>(); }

// At speed 1.5 a 0.3 s animation lasts 0.2 s.
float speedLabel::getDur(float seconds) {
    const double speed = GameManager::getInstance()->getPlaySpeed();
    return speed > 0 ? float(seconds / speed) : seconds;
}

bool speedLabel::init() {
    if (!spriteButton::init(Size(280, 220), nullptr)) return false;
    setAnchorPoint(Vec2(1, 0.5f));
    GameManager* gm = GameManager::getInstance();
    _text = LabelFactory::create("", gm->getFontSize(46));
    _text->setColor(kTextColour);
    _text->setAnchorPoint(Vec2(0.5f, 0));
    _text->setPosition(140, 115);
    addChild(_text);
    for (int i = 0; i < 5; ++i) {
        Sprite* arrow = Sprite::createWithSpriteFrameName("speed_arrow");
        // A missing frame leaves a null slot; showArrow still spends a beat on it, so the rhythm
        // stays the same.
        if (!arrow) continue;
        arrow->setScale(1.3f);
        arrow->setAnchorPoint(Vec2(0.5f, 1));
        arrow->setColor(kArrowOff);
        arrow->setPosition(kArrowX[i], 105);
        addChild(arrow);
        _arrows[i] = arrow;
    }
    setScale(0.5f);
    // The label was created empty: this fills it in and gives the physics its factor before the
    // first tap.
    refresh();
    setTouchEndedHandler([](spriteButton* button) {
        SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
        static_cast<speedLabel*>(button)->speedUp();
        // Kept at once: a run that ends before the turn's save must not lose the choice.
        GameManager::getInstance()->saveAllData();
        GameManager::getInstance()->showFullAds(true);
    });
    showArrow();
    return true;
}

void speedLabel::refreshLocalize() {
    LabelFactory::refreshFont(_text);
    refresh();
}

void speedLabel::refresh() {
    const double speed = GameManager::getInstance()->getPlaySpeed();
    _text->setString(
        StrUtil::format("%s x%.1f", LocalizeManager::getInstance()->getString("TEXT_SPEED").c_str(), speed));
    const float width = _text->getContentSize().width;
    // Measured after setString: a text 350 wide is shrunk to 280 / 350 = 0.8.
    _text->setScale(width > 280 ? 280 / width : 1.0f);
    const double factor = 2.0 * speed;
    if (factor >= 0) physicsManager::getInstance()->setSpeedFactor(float(factor));
}

void speedLabel::showArrow() {
    // _litArrow starts at -1, so the first call dims nothing and lights arrow 0; after arrow 4 the
    // index wraps to 0.
    if (_litArrow >= 0 && _arrows[_litArrow]) _arrows[_litArrow]->setColor(kArrowOff);
    _litArrow = (_litArrow + 1) % 5;
    if (_arrows[_litArrow]) _arrows[_litArrow]->setColor(Color3B::white());
    const double speed = GameManager::getInstance()->getPlaySpeed();
    const double rate = 2.0 * speed - 1.0;
    // Speed 1.0 gives 0.5 s, 1.5 gives 0.25 s and 2.0 about 0.17 s; at 0.5 or less the rate is not
    // positive and 0.5 s is used.
    const float delay = rate > 0 ? float(0.5 / rate) : 0.5f;
    // Scheduled once per move, because the delay may differ next time; a move already pending
    // keeps its old delay after a tap.
    scheduleOnce([this](float) { showArrow(); }, delay, kArrowKey);
}

void speedLabel::speedUp() {
    GameManager* gm = GameManager::getInstance();
    double speed = gm->getPlaySpeed() + 0.5;
    if (speed > 2.0) speed = 1.0;
    gm->setPlaySpeed(speed);
    refresh();
}
