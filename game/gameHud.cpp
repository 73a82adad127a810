/*
 * Builds the widgets of the play field's display and turns the game's numbers into what they show.
 * build has to succeed before the show methods are used, because the ball count, turn score, score
 * and perfect labels are used without a null check; the other widgets are optional and are tested
 * first. The banner and the flying points are made anew for a turn and added to the same field.
 * They are only prepared here: the caller decides when the banner opens and when the points show,
 * fly and go.
 */
#include "game/gameHud.h"
#include "_common/LocalizeManager.h"
#include "_common/StrUtil.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Spawn.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "game/fieldZOrder.h"
#include "game/flow/GameManager.h"
#include "game/ui/LabelFactory.h"
#include "game/ui/chanceLabel.h"
#include "game/ui/highScoreLabel.h"
#include "game/ui/jewelShopBtn.h"
#include "game/ui/menuLabel.h"
#include "game/ui/speedLabel.h"
#include "game/ui/uiFontLabel.h"

using namespace qx;

namespace {
const Rect kBoxInsets(5, 5, 1, 1);
constexpr float kMenuButtonScale = 0.55f;
constexpr float kBannerHeight = 140.f;

// Starts from the largest scale and shrinks only a text that is too wide. The content size does
// not include the scale, hence the product: a text 660 wide with maxScale 1 and width 330 ends at
// 1 x 330 / 660 = 0.5. An empty text keeps maxScale.
void fitLabel(Label* label, float width, float maxScale) {
    label->setScale(maxScale);
    const float shown = label->getContentSize().width * maxScale;
    if (shown > width && shown > 0) label->setScale(maxScale * width / shown);
}
} // namespace

std::string gameHud::formatCount(const std::string& pattern, long long value) {
    return LocalizeManager::formatNumber(pattern, value);
}

bool gameHud::build(Node* field, const Size& win, const Vec2& launchPoint) {
    // Kept because the banner and the flying points are added to this node later, and placed by
    // the window size.
    _field = field;
    _win = win;
    const float W = win.width, H = win.height;
    GameManager* gm = GameManager::getInstance();

    _ballCntLabel = uiFontLabel::create(uiFontLabel::TYPE_2);
    if (!_ballCntLabel) return false;
    // Anchored at its lower left corner, so a longer count grows to the right, away from the
    // launch point.
    _ballCntLabel->setAnchorPoint(Vec2(0, 0));
    _ballCntLabel->setPosition(launchPoint.x + 26, launchPoint.y);
    field->addChild(_ballCntLabel, fieldZOrder::kBallCount);

    _turnScoreLabel = uiFontLabel::create(uiFontLabel::TYPE_3);
    if (!_turnScoreLabel) return false;
    _turnScoreLabel->setOpacity(64);
    _turnScoreLabel->setPosition(W / 2, H / 2);
    _turnScoreLabel->setScaleForWidth(600, 1.0f);
    field->addChild(_turnScoreLabel, fieldZOrder::kTurnScore);

    _menuBtn = menuLabel::create();
    if (_menuBtn) {
        // Small enough to leave the jewel count above it free.
        _menuBtn->setScale(kMenuButtonScale);
        _menuBtn->setPosition(60, H - 60);
        field->addChild(_menuBtn, fieldZOrder::kHud);
    }
    _chanceBtn = chanceLabel::create();
    if (_chanceBtn) {
        _chanceBtn->setPosition(W - 60, H - 60);
        field->addChild(_chanceBtn, fieldZOrder::kHud);
    }
    _bestLabel = highScoreLabel::create();
    if (_bestLabel) {
        _bestLabel->setPosition(W / 2, H - 18);
        field->addChild(_bestLabel, fieldZOrder::kHud);
    }
    _scoreLabel = uiFontLabel::create(uiFontLabel::TYPE_4);
    if (!_scoreLabel) return false;
    _scoreLabel->setPosition(W / 2, H - 54);
    _scoreLabel->setScaleForWidth(330, 1.0f);
    field->addChild(_scoreLabel, fieldZOrder::kHud);
    _perfectLabel = LabelFactory::create("", gm->getFontSize(20), TextHAlignment::Center);
    if (!_perfectLabel) return false;
    _perfectLabel->setColor(Color3B(249, 128, 182));
    _perfectLabel->setPosition(W / 2, H - 84);
    field->addChild(_perfectLabel, fieldZOrder::kHud);
    _jewelDisplay = jewelShopBtn::create(false);
    if (_jewelDisplay) {
        _jewelDisplay->setAnchorPoint(Vec2(0.5f, 0.5f));
        _jewelDisplay->setPosition(60, H - 22);
        field->addChild(_jewelDisplay, fieldZOrder::kJewelDisplay);
    }
    _speedLabel = speedLabel::create();
    if (_speedLabel) {
        _speedLabel->setPosition(W, H - 170);
        field->addChild(_speedLabel, fieldZOrder::kSpeedLabel);
    }
    return true;
}

void gameHud::showBallCnt(int ballsLeft) {
    _ballCntLabel->setString(StrUtil::format("x%d", ballsLeft));
    _ballCntLabel->setVisible(ballsLeft >= 1);
}

void gameHud::showPerfect(std::uint64_t perfect) {
    const std::string title = LocalizeManager::getInstance()->getString("TEXT_PERFECT");
    _perfectLabel->setString(title + ": " + std::to_string(perfect));
    // Has to follow setString, since it measures the new text. It starts again from scale 1, so a
    // text that became shorter also grows back.
    fitLabel(_perfectLabel, 330, 1.0f);
    _perfectLabel->setVisible(perfect != 0);
}

void gameHud::showTurnScore(int points) {
    _turnScoreLabel->setVisible(true);
    // Without the max, a negative value would turn into a huge unsigned number.
    _turnScoreLabel->setNumber(std::uint64_t(std::max(points, 0)), false);
}

void gameHud::hideTurnScore() { _turnScoreLabel->setVisible(false); }

void gameHud::showScore(std::uint64_t score, bool animate) { _scoreLabel->setNumber(score, animate); }

void gameHud::checkBest(std::uint64_t score, std::uint64_t perfect) {
    if (!_bestLabel) return;
    _bestLabel->chkScore(score);
    _bestLabel->chkPerfect(perfect);
}

void gameHud::refreshJewels() {
    if (_jewelDisplay) _jewelDisplay->refresh();
}

void gameHud::refreshLocalize() {
    if (_chanceBtn) _chanceBtn->refreshLocalize();
    if (_bestLabel) _bestLabel->refreshLocalize();
    if (_speedLabel) _speedLabel->refreshLocalize();
    LabelFactory::refreshFont(_perfectLabel);
}

Node* gameHud::addPerfectBanner(std::int64_t multiplier) {
    NineSliceSprite* banner = NineSliceSprite::createWithSpriteFrameName("box_11", kBoxInsets);
    if (!banner) return nullptr;
    const float W = _win.width, H = _win.height;
    GameManager* gm = GameManager::getInstance();
    LocalizeManager* texts = LocalizeManager::getInstance();
    banner->setOpacity(200);
    banner->setContentSize(Size(W, kBannerHeight));
    banner->setPosition(W / 2, H / 2);
    // Both texts hang on this one point, at height 140 / 2 - 6 = 64: the title stands on it with
    // its lower edge and the multiplier hangs from it with its upper edge, so they do not overlap
    // at other font sizes.
    const Vec2 middle(W / 2, kBannerHeight / 2 - 6);
    if (Label* title = LabelFactory::create(texts->getString("TEXT_PERFECT2") + " !!", gm->getFontSize(52),
                                            TextHAlignment::Center)) {
        title->setColor(Color3B(205, 35, 112));
        title->setAnchorPoint(Vec2(0.5f, 0));
        title->setPosition(middle);
        banner->addChild(title, 10);
    }
    if (Label* times = LabelFactory::create(formatCount(texts->getString("TEXT_SCORE_XN"), multiplier),
                                            gm->getFontSize(42), TextHAlignment::Center)) {
        times->setColor(Color3B(80, 60, 60));
        times->setAnchorPoint(Vec2(0.5f, 1));
        times->setPosition(middle);
        banner->addChild(times, 10);
    }
    // Flat, and so unseen, until the caller runs an action that scales the height to 1; the texts
    // open with it.
    banner->setScale(1, 0);
    _field->addChild(banner, fieldZOrder::kBanner);
    return banner;
}

void gameHud::addSavePointIcon(Node* banner) {
    // The caller passes on what addPerfectBanner returned, which may be null.
    if (!banner) return;
    if (Sprite* icon = Sprite::createWithSpriteFrameName("icon_save")) {
        icon->setScale(0.7f);
        icon->setColor(Color3B(152, 39, 39));
        icon->setPosition(80, kBannerHeight / 2);
        banner->addChild(icon, 10);
    }
}

void gameHud::addScoreFly(int points) {
    // Takes away points still standing from before, so that _scoreFly is the only such node in the
    // field.
    removeScoreFly();
    // A plain node carries the label, so that the shrinking to 0.3 in flyScore multiplies the
    // label's own fitted scale instead of replacing it.
    _scoreFly = Node::create();
    _scoreFly->setPosition(_win.width / 2, _win.height / 2);
    _scoreFly->setVisible(false);
    _field->addChild(_scoreFly, fieldZOrder::kScoreFly);
    if (uiFontLabel* label = uiFontLabel::create(uiFontLabel::TYPE_3)) {
        // points must not be negative, as the cast would make it huge; gameLayer calls this with 1
        // or more.
        label->setNumber(std::uint64_t(points), false);
        label->setScaleForWidth(600, 1.0f);
        _scoreFly->addChild(label, fieldZOrder::kScoreFly);
    }
}

void gameHud::showScoreFly() {
    if (_scoreFly) _scoreFly->setVisible(true);
}

void gameHud::flyScore(float seconds) {
    if (!_scoreFly) return;
    // Moving and shrinking run side by side. The score label's position can be the target as it
    // stands because both nodes are children of the same field.
    _scoreFly->runAction(
        Spawn::create(MoveTo::create(seconds, _scoreLabel->getPosition()), ScaleTo::create(seconds, 0.3f)));
}

void gameHud::removeScoreFly() {
    if (!_scoreFly) return;
    _scoreFly->removeFromParent();
    // Cleared because the removal may destroy the node; showScoreFly and flyScore then do nothing.
    _scoreFly = nullptr;
}
