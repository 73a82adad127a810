/*
 * Builds a modal box whose buttons each run a stored action and then close it. init makes the
 * dimmed backdrop, a touch blocker and the rounded box, then attaches the whole to the parent
 * layer; buttons come afterwards through addBtn. Adding or removing one lays the box out again. A
 * click and the back key both end in onClose, which detaches the box. The static _this names the
 * newest box until that box closes or is destroyed.
 */
#include "game/ui/alertBox.h"
#include "_common/LocalizeManager.h"
#include "_common/SoundManager.h"
#include "_common/widgets/spriteButton.h"
#include "engine/actions/ScaleTo.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/NineSliceSprite.h"
#include "game/SoundIds.h"
#include "game/flow/GameManager.h"
#include "game/ui/LabelFactory.h"
#include "game/ui/edgeRoundBox.h"
#include <algorithm>

using namespace qx;

namespace {
constexpr int kAlertZ = 10000000;
constexpr int kButtonTagBase = 1000;
constexpr float kMessageWrap = 500;

struct KindLook {
    const char* textKey;
    Color3B color;
};
// Indexed by alertBox::Kind, so the rows must keep the enum's order; addBtn rejects other kinds
// before it reads the table.
const KindLook kKinds[4] = {{"BTN_TEXT_OK", {0, 255, 255}},
                            {"BTN_TEXT_YES", {0, 255, 255}},
                            {"BTN_TEXT_NO", {200, 200, 200}},
                            {"BTN_TEXT_LATER", {255, 0, 255}}};
} // namespace

alertBox* alertBox::create(const std::string& text, int dimming) { return createWith<alertBox>(text, dimming); }

alertBox* alertBox::showMessage(const std::string& text) {
    alertBox* box = create(text, 160);
    if (box) box->addBtn(kOk, nullptr);
    return box;
}

alertBox::~alertBox() {
    // A newer box may have taken _this over by now, so a box clears it only while still registered
    // there.
    if (_this == this) _this = nullptr;
}

bool alertBox::init(const std::string& text, int dimming) {
    _text = text;
    // The backdrop's alpha is cast to a byte below, where 300 would wrap to 44; clamped, it
    // becomes 255.
    _dimming = std::clamp(dimming, 0, 255);
    GameManager* gm = GameManager::getInstance();
    const Size win = gm->getWinSize();
    setCascadeOpacityEnabled(true);

    addChild(ColorLayer::create(Color4B(0, 0, 0, std::uint8_t(_dimming)), win.width, win.height), 0);
    // Nothing under the box may be touched while it is open.
    if (spriteButton* blocker = spriteButton::createWithSize(win)) {
        blocker->setAnchorPoint(Vec2(0, 0));
        addChild(blocker, 0);
    }

    _box = edgeRoundBox::create(Size(kBoxWidth, 100));
    if (_box) {
        _box->setPosition(win.width / 2, win.height / 2 + 40);
        _box->setColorWithNum(1, false);
        _box->setCascadeOpacityEnabled(true);
        addChild(_box, 1);
        _message = LabelFactory::create(text, gm->getFontSize(30), TextHAlignment::Center);
        if (_message) {
            _message->setMaxLineWidth(kMessageWrap);
            _message->setAnchorPoint(Vec2(0.5f, 0));
            _box->addChild(_message, 100);
        }
        // No button exists yet, so this first layout sizes the box for the message alone; later
        // addBtn calls enlarge it.
        rePositionBtn();
        _box->setScale(0);
        _box->runAction(ScaleTo::create(0.1f, 1));
    }
    if (Node* parent = gm->getParentLayer()) parent->addChild(this, kAlertZ);
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kOpenMsgBox);
    return true;
}

void alertBox::rePositionBtn() {
    if (!_box) return;
    // With buttons, a message 60 high gives a box 60 + 80 + 100 = 240 high, and the message's
    // bottom edge moves from 40 to 140 to make room for the button row at 60.
    const float messageHeight = _message ? _message->getContentSize().height : 0;
    float height = messageHeight + 80;
    float messageY = 40;
    if (!_buttons.empty()) {
        messageY += 100;
        height += 100;
    }
    if (_message) _message->setPosition(kBoxWidth / 2, messageY);
    const std::size_t n = _buttons.size();
    // Two buttons sit closer together than an even split would put them: 160 and 380.
    const float spacing = n == 2 ? 220 : (kBoxWidth - 10) / float(std::max<std::size_t>(n, 1));
    // Three buttons: spacing is 530 / 3 = 176.7 and the first x 93.3, so they stand at 93.3, 270
    // and 446.7, symmetrical in the width of 540. A single button lands at 270.
    const float first = n == 2 ? (kBoxWidth - 220) / 2 : spacing / 2 + 5;
    for (std::size_t i = 0; i < n; ++i)
        if (_buttons[i].widget) _buttons[i].widget->setPosition(first + spacing * float(i), 60);
    _box->setSize(Size(kBoxWidth, height));
}

void alertBox::addBtn(int kind, Action action) {
    if (kind < 0 || kind > 3) return;
    // A replaced kind moves to the end of the order, which can also change the action the back key
    // runs.
    removeBtn(kind);
    spriteButton* widget = nullptr;
    if (_box) {
        const KindLook& look = kKinds[kind];
        NineSliceSprite* edge = NineSliceSprite::createWithSpriteFrameName("round_edge_16_44", Rect(21, 21, 2, 2));
        widget =
            edge ? spriteButton::createWithNineSlice(edge, Size(160, 80)) : spriteButton::createWithSize(Size(160, 80));
        if (!widget) return;
        if (edge) edge->setColor(look.color);
        Label* label = LabelFactory::create(LocalizeManager::getInstance()->getString(look.textKey),
                                            GameManager::getInstance()->getFontSize(24), TextHAlignment::Center,
                                            LabelFactory::Weight::Bold);
        if (label) {
            label->setColor(look.color);
            label->setPosition(80, 40);
            // A long translation keeps inside its button.
            if (label->getContentSize().width > 144) label->setScale(144 / label->getContentSize().width);
            widget->addChild(label, 1);
        }
        widget->setTag(kButtonTagBase + kind);
        widget->setTouchEndedHandler([this, kind](spriteButton*) { onClick(kind); });
        _box->addChild(widget, 10);
    }
    // Without a box the entry is stored with a null widget, so onClick and the back key still find
    // its action.
    _buttons.push_back(Button{kind, widget, std::move(action)});
    rePositionBtn();
}

void alertBox::removeBtn(int kind) {
    for (const Button& b : _buttons)
        if (b.kind == kind && b.widget) b.widget->removeFromParent();
    std::erase_if(_buttons, [kind](const Button& b) { return b.kind == kind; });
    rePositionBtn();
}

std::vector<int> alertBox::buttonKinds() const {
    std::vector<int> kinds;
    for (const Button& b : _buttons)
        kinds.push_back(b.kind);
    return kinds;
}

spriteButton* alertBox::getButton(int kind) const {
    for (const Button& b : _buttons)
        if (b.kind == kind) return b.widget;
    return nullptr;
}

void alertBox::onClick(int kind) {
    RefPtr<alertBox> keep(this); // the action may close other boxes or end the game
    for (const Button& b : _buttons)
        if (b.kind == kind) {
            // Copied because the action may call addBtn or removeBtn, which could destroy the
            // stored function while it runs. The break then keeps the loop off iterators such a
            // change has invalidated.
            Action action = b.action;
            if (action) action();
            break;
        }
    onClose();
}

void alertBox::onClose() {
    SoundManager::getInstance()->playEffect(SoundManager::EFFECT_NORMAL, SoundIds::kClick);
    if (_this == this) _this = nullptr;
    // This may release the last reference to the box, so no member may be touched after it.
    removeFromParent();
}

void alertBox::onAndroidBackPress() {
    RefPtr<alertBox> keep(this);
    // A box without buttons just closes.
    if (!_buttons.empty()) {
        Action action = _buttons.front().action;
        if (action) action();
    }
    onClose();
}
