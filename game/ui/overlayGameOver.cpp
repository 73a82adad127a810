/*
 * Shows the result of a lost game and leads on to a retry, a continued game or the main menu. init
 * reads the score from the play field, builds the panel and the buttons, installs the touch
 * listener and starts the timers last, since startAnimation looks at whether a continue button
 * exists. While the offer stands the retry button is hidden behind it; timerFinish is the one
 * place that swaps them back. _videoPending holds off a second video and the return to the menu
 * until the video's callback has run.
 */
#include "game/ui/overlayGameOver.h"
#include "_common/LocalizeManager.h"
#include "_common/PlatformManager.h"
#include "_common/SoundManager.h"
#include "_common/StrUtil.h"
#include "_common/_adsManager.h"
#include "_common/widgets/spriteButton.h"
#include "engine/actions/Blink.h"
#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/ProgressTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Engine.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/RadialProgress.h"
#include "engine/scene/Sprite.h"
#include "game/SoundIds.h"
#include "game/flow/GameManager.h"
#include "game/gameLayer.h"
#include "game/ui/LabelFactory.h"
#include "game/ui/bestScore.h"
#include "game/ui/textMsgLabel.h"
#include "game/ui/uiFontLabel.h"
#include <algorithm>
#include <cmath>

using namespace qx;

namespace {
const Color3B kInk(20, 20, 20);
const Color3B kPerfectColour(249, 128, 182);
constexpr float kPanelStart = 270;
constexpr float kPanelMax = 380;
constexpr float kScoreScale = 2.0f;
constexpr float kButtonScale = 2.0f;
constexpr int kDecorationZ = 2000000;
// The countdown's action runs on the gauge, or on the overlay when there is no gauge, under this
// same tag; code that stops it has to consider both.
constexpr int kGaugeActionTag = 7401;
constexpr int kPopActionTag = 7402;
constexpr int kReadyActionTag = 7403;

// A picture centred on a round button's picture (in the picture's own points).
Sprite* addCentred(Node* on, const std::string& frame, float scale, const Color3B& colour, float dy, int z) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
    if (!sprite) return nullptr;
    sprite->setScale(scale);
    sprite->setColor(colour);
    sprite->setPosition(on->getContentSize().width / 2, on->getContentSize().height / 2 + dy);
    on->addChild(sprite, z);
    return sprite;
}

Label* addButtonText(Node* on, const std::string& key, float dy) {
    GameManager* gm = GameManager::getInstance();
    Label* text = LabelFactory::create(LocalizeManager::getInstance()->getString(key), gm->getFontSize(20),
                                       TextHAlignment::Center);
    if (!text) return nullptr;
    text->setColor(kInk);
    text->setAnchorPoint(Vec2(0.5f, 0.5f));
    text->setScale(0.6875f);
    const float width = text->getContentSize().width;
    // Both scales meet at a width of 90, where 90 * 0.6875 = 61.875, so longer texts all end up
    // 61.875 wide. A width of 120 gives a scale of about 0.516.
    if (width > 90) text->setScale(61.875f / width);
    text->setPosition(on->getContentSize().width / 2, on->getContentSize().height / 2 + dy);
    on->addChild(text, 10);
    return text;
}

spriteButton* roundButton(const Color3B& colour) {
    Sprite* circle = Sprite::createWithSpriteFrameName("circle_100");
    if (!circle) return nullptr;
    circle->setColor(colour);
    spriteButton* button = spriteButton::createWithSprite(circle);
    if (button) button->setScale(kButtonScale);
    return button;
}
} // namespace

bool overlayGameOver::init() {
    if (!baseOverlay::init()) return false;
    GameManager* gm = GameManager::getInstance();
    // The lost game's save file becomes the continue file; the next start shows the menu. The
    // turn end that lost the game has done so already, in the save of that turn.
    const gameLayer* lost = gm->getGameLayer();
    if (!lost || !lost->isLossSaved()) gm->handOffLostGame();

    const Size win = gm->getWinSize();
    addChild(ColorLayer::create(Color4B(22, 22, 22, 128), win.width, win.height), 0);

    std::uint64_t score = 0, perfect = 0;
    // Without a play field both numbers stay 0: the panel then shows a zero score and no perfect
    // line.
    if (lost) {
        score = lost->getGameRecord().score;
        perfect = lost->getGameRecord().perfect;
    }
    buildPanel(score, perfect);
    gm->showFullAds(false);
    // Without its pictures the screen still works: a tap anywhere returns to the menu.
    buildRetry();

    const bool offer = PlatformManager::getInstance()->isNetworkAvailable() &&
                       _adsManager::getInstance()->isAvaivableShowVideo(0) && !gm->isGameContinueMode();
    // The retry button is hidden only once the continue button really exists, so a failed build
    // leaves the player a button. It is hidden and not removed because timerFinish shows it again.
    if (offer && buildContinue() && _retryBtn) _retryBtn->setVisible(false);

    // Every touch that no button takes ends here: nothing reaches the lost field below, and
    // once ready it returns to the menu.
    _listener = EventListenerTouchOneByOne::create();
    _listener->setSwallowTouches(true);
    _listener->onTouchBegan = [](Touch*, Event*) { return true; };
    _listener->onTouchEnded = [this](Touch*, Event*) {
        if (_ready) backToMenu();
    };
    Engine::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener, this);

    startAnimation();
    return true;
}

// The order matters: the score decides the panel's width, the perfect line and the best result are
// then fitted to that width, and only the height may still grow at the end. Without the panel
// picture nothing is built, and the label pointers stay null.
void overlayGameOver::buildPanel(std::uint64_t score, std::uint64_t perfect) {
    GameManager* gm = GameManager::getInstance();
    const Size win = gm->getWinSize();
    _panel = NineSliceSprite::createWithSpriteFrameName("round_box_16_40", Rect(19, 19, 2, 2));
    if (!_panel) return;
    _panel->setColor(Color3B::white());
    _panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    _panel->setPosition(win.width / 2, win.height / 2 + 200);
    addChild(_panel, 100);
    Size panel(kPanelStart, kPanelStart);

    _scoreLabel = uiFontLabel::create(uiFontLabel::TYPE_4);
    if (_scoreLabel) {
        _scoreLabel->setColor(kInk);
        _scoreLabel->setScale(kScoreScale);
        _scoreLabel->setNumber(score, false);
        const float width = _scoreLabel->getContentSize().width;
        // A width of 200 keeps the starting 270, a width of 300 widens the panel to 340, and from
        // 340 on it stays at 380.
        if (width + 40 > panel.width) panel.width = std::min(kPanelMax, width + 40);
        if (width + 40 > kPanelMax) _scoreLabel->setScale(kScoreScale * (kPanelMax - 40) / width);
        _panel->addChild(_scoreLabel, 10);
    }
    _panel->setContentSize(panel);

    if (perfect > 0) {
        const std::string text = StrUtil::format(
            "%s: %lld", LocalizeManager::getInstance()->getString("TEXT_PERFECT").c_str(), (long long)perfect);
        _perfectLabel = LabelFactory::create(text, gm->getFontSize(38), TextHAlignment::Center);
        if (_perfectLabel) {
            _perfectLabel->setColor(kPerfectColour);
            _perfectLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
            const float width = _perfectLabel->getContentSize().width;
            if (width > panel.width - 40) _perfectLabel->setScale((panel.width - 40) / width);
            _panel->addChild(_perfectLabel, 10);
        }
    }

    // From the panel's centre down: the score, the perfect line, the best result. A perfect
    // line lifts the score by 15 and pushes the best result 15 lower than without one.
    const float x = panel.width / 2;
    // In a panel 270 high the score sits at 135 + 30 = 165 and the best result at 55. With a
    // perfect line the score is at 180, the perfect line at 123 and the best result at 40.
    float y = panel.height / 2 + 30;
    if (_perfectLabel) y += 15;
    if (_scoreLabel) _scoreLabel->setPosition(x, y);
    if (_perfectLabel) {
        _perfectLabel->setPosition(x, y - 57);
        y -= 30;
    }
    y -= 110;
    _best = bestScore::create(true);
    if (_best) {
        _best->setPosition(x, y);
        const float shown = _best->getShownWidth() * _best->getScaleX();
        // Keeps 20 points free on each side: in a 270 wide panel, a result shown 300 wide is
        // scaled by a further 230 / 300. The test for a width above zero keeps the division valid.
        if (panel.width < shown + 40 && shown > 0) _best->setScale(_best->getScaleX() * (panel.width - 40) / shown);
        _panel->addChild(_best, 10);
        // The best perfect count hangs below the best score: the panel grows downwards to
        // hold it, its top edge staying where it was.
        if (Label* bestPerfect = _best->getPerfectLabel()) {
            // The distance from the best result's origin down to the lower edge of its perfect
            // label, plus a margin of 14. The label hangs at a negative y, hence the sign change.
            const float below =
                (-bestPerfect->getPositionY() + bestPerfect->getContentSize().height / 2) * _best->getScaleY() + 14;
            // The panel's lower edge is y = 0, so this is how far the label would stick out. With
            // below = 79 and y = 40 the panel has to grow by 39; a label that fits gives 0.
            const float extra = std::max(0.f, below - y);
            if (extra > 0) {
                panel.height += extra;
                _panel->setContentSize(panel);
                // The panel is anchored at its centre, so growing by 39 moves both edges by 19.5;
                // lowering the centre by that half puts the top edge back.
                _panel->setPositionY(_panel->getPositionY() - extra / 2);
                // Children are placed from the panel's lower edge, which has just dropped by
                // extra. Raising each by the same amount keeps it where it was on the screen.
                for (Node* child : _panel->getChildren())
                    child->setPositionY(child->getPositionY() + extra);
            }
        }
    }

    // The label already raised the best during play: a score that equals it is the new best.
    if (_scoreLabel && score > 0 && score >= gm->getHighScore())
        _scoreLabel->runAction(RepeatForever::create(Blink::create(0.8f, 1)));
    // No test for zero is needed here, because the label exists only when perfect is above 0.
    if (_perfectLabel && perfect >= gm->getHighPerfect())
        _perfectLabel->runAction(RepeatForever::create(Blink::create(0.8f, 1)));
}

// Returns false, with _retryBtn still null, only when the round button cannot be made. The ring,
// icon and text are optional: one that fails to load is simply not drawn.
bool overlayGameOver::buildRetry() {
    const Size win = GameManager::getInstance()->getWinSize();
    _retryBtn = roundButton(Color3B(0, 180, 0));
    if (!_retryBtn) return false;
    Node* face = _retryBtn->getPicture();
    addCentred(face, "result_guage", 0.509f, Color3B(220, 220, 220), 0, kDecorationZ);
    addCentred(face, "retry_icon", 0.398f, Color3B::white(), 6, kDecorationZ);
    addButtonText(face, "BTN_RETRY", -31.25f);
    _retryBtn->setPosition(win.width / 2, win.height / 2 - 70);
    _retryBtn->setTouchEndedHandler([this](spriteButton*) { onRetry(); });
    addChild(_retryBtn, 5);
    return true;
}

bool overlayGameOver::buildContinue() {
    const Size win = GameManager::getInstance()->getWinSize();
    _continueBtn = roundButton(Color3B(255, 255, 150));
    if (!_continueBtn) return false;
    Node* face = _continueBtn->getPicture();
    // The gauge is a child of the grey ring and uses the same picture, so it takes the ring's
    // scale and covers it exactly as it fills. If either picture is missing, _gauge stays null and
    // startAnimation falls back to a plain delay.
    if (Sprite* ring = addCentred(face, "result_guage", 0.509f, Color3B(180, 180, 180), 0, 1)) {
        Sprite* fill = Sprite::createWithSpriteFrameName("result_guage");
        _gauge = fill ? RadialProgress::create(fill) : nullptr;
        if (_gauge) {
            _gauge->setColor(Color3B(0, 150, 0));
            _gauge->setAnchorPoint(Vec2(0.5f, 0.5f));
            _gauge->setPosition(ring->getContentSize().width / 2, ring->getContentSize().height / 2);
            ring->addChild(_gauge, 10);
        }
    }
    addButtonText(face, "One_more_chance", 15.625f);
    addCentred(face, "video_clip", 0.3125f, Color3B(193, 193, 108), -20.3125f, 5);
    _countHolder = Node::create();
    _countHolder->setPosition(face->getContentSize().width / 2, face->getContentSize().height / 2 - 23.4375f);
    _countHolder->setScale(0.625f);
    face->addChild(_countHolder, 200);
    _countLabel = uiFontLabel::create(uiFontLabel::TYPE_4);
    if (_countLabel) {
        _countLabel->setColor(Color3B(150, 0, 0));
        _countLabel->setNumber(5, false);
        _countHolder->addChild(_countLabel);
    }
    // The same spot as the retry button, but at order 10 over 5, so the two can change places
    // without moving anything.
    _continueBtn->setPosition(win.width / 2, win.height / 2 - 70);
    _continueBtn->setTouchEndedHandler([this](spriteButton*) { onContinue(); });
    addChild(_continueBtn, 10);
    return true;
}

void overlayGameOver::startAnimation() {
    if (_continueBtn) {
        // update only drives the number. The end of the offer comes from the action below, which
        // runs for the same _remaining seconds.
        scheduleUpdate();
        if (_gauge) {
            Action* sweep =
                Sequence::create(ProgressTo::create(_remaining, 100), CallFunc::create([this] { timerFinish(); }));
            sweep->setTag(kGaugeActionTag);
            _gauge->runAction(sweep);
        } else {
            // Without a gauge the overlay itself waits out the time, so the offer still ends.
            Action* wait = Sequence::create(DelayTime::create(_remaining), CallFunc::create([this] { timerFinish(); }));
            wait->setTag(kGaugeActionTag);
            runAction(wait);
        }
    }
    // Runs beside the countdown, not after it: a tap outside the buttons can return to the menu
    // while the offer is still open.
    Action* delay = Sequence::create(DelayTime::create(kReadySeconds), CallFunc::create([this] { ready(); }));
    delay->setTag(kReadyActionTag);
    runAction(delay);
}

void overlayGameOver::update(float dt) {
    if (!_continueBtn) return;
    _remaining -= dt;
    // Rounds up, so a second is shown until it is used up: 4.5 left gives 5, exactly 4 gives 4,
    // and 0.0005 gives 0.
    const int n = int(std::floor(_remaining + 0.999f));
    // Most frames stop here, as the number changes once a second. A negative number must not get
    // further either, because the unsigned cast below would turn it into a huge one.
    if (n == _lastShown || n < 0) return;
    _lastShown = n;
    if (_countLabel) _countLabel->setNumber(std::uint64_t(n), false);
    if (_countHolder) {
        // The pop takes 0.3 + 0.4 = 0.7 seconds, less than the second until the next number.
        // Stopping the old one first, by tag, keeps two pops from scaling the holder at once after
        // a slow frame.
        _countHolder->stopActionByTag(kPopActionTag);
        _countHolder->setScale(0.4f);
        Action* pop = Sequence::create(DelayTime::create(0.3f), ScaleTo::create(0.4f, 0));
        pop->setTag(kPopActionTag);
        _countHolder->runAction(pop);
    }
}

// Called when the countdown runs out, when a video ends without continuing the game, and on the
// way to the menu. A repeated call finds no continue button and just shows the retry button again.
void overlayGameOver::timerFinish() {
    unscheduleUpdate();
    if (_continueBtn) {
        // The button may be the one whose touch is being handled: it lives until that returns.
        spriteButton* button = _continueBtn;
        // The gauge, label and holder sit inside the button and go with it, so their pointers are
        // cleared along with the button's. From here hasOffer is false and update returns at once.
        _continueBtn = nullptr;
        _gauge = nullptr;
        _countLabel = nullptr;
        _countHolder = nullptr;
        stopActionByTag(kGaugeActionTag);
        button->removeFromParent();
    }
    if (_retryBtn) _retryBtn->setVisible(true);
}

void overlayGameOver::ready() {
    if (_ready) return;
    // Set before the hint is made, so taps work even if the hint cannot be created.
    _ready = true;
    const Size win = GameManager::getInstance()->getWinSize();
    if (textMsgLabel* hint = textMsgLabel::create(LocalizeManager::getInstance()->getString("Tap_to_continue"))) {
        hint->setPosition(win.width / 2, win.height / 2 - 240);
        addChild(hint, 5000);
        _hint = hint;
    }
}

void overlayGameOver::onContinue() {
    if (_videoPending) return;
    _adsManager* ads = _adsManager::getInstance();
    if (!ads->isAvaivableShowVideo(0)) return; // no video right now: the tap does nothing
    // The countdown stops under the video; the overlay stays alive until the video ends.
    RefPtr<overlayGameOver> self(this);
    // Set before the call, so a callback that runs during showVideoAds clears it and is not
    // overruled afterwards.
    _videoPending = true;
    const bool shown = ads->showVideoAds([self] {
        self->_videoPending = false;
        GameManager* gm = GameManager::getInstance();
        // Only a video watched to the end continues, and only from this screen.
        if (!_adsManager::getInstance()->isRewarded() || gm->getCurOverlay() != self.get()) {
            // In every other case the offer is spent: the button goes and the retry button
            // returns, so the stopped countdown never has to be resumed.
            self->timerFinish();
            return;
        }
        gm->setRewardViewCnt(gm->getRewardViewCnt() + 1);
        gm->gameContinue();
    });
    // Nothing has been stopped yet at this point, so the countdown runs on and the button can be
    // tapped again.
    if (!shown) {
        _videoPending = false;
        return;
    }
    // Three things may be running: the number, the gauge's sweep, or the overlay's own wait when
    // there is no gauge. All are stopped so that the offer cannot run out during the video.
    unscheduleUpdate();
    if (_gauge) _gauge->stopActionByTag(kGaugeActionTag);
    stopActionByTag(kGaugeActionTag);
}

void overlayGameOver::onRetry() {
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
    GameManager::getInstance()->gameRestart();
}

void overlayGameOver::backToMenu() {
    // A tap during a video must not leave the screen, since the callback may still continue the
    // game from it.
    if (_videoPending) return;
    timerFinish();
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
    GameManager::getInstance()->changeScene(SCENE_MAIN, false);
    SoundManager::getInstance()->resumeBgm();
}
