/*
 * Builds a list-row button in one of two forms, fixed at creation by _switch, and the other
 * methods branch on that flag. The owner calls applyColor to tint the parts after its row and
 * setOn to show the state. In the switch form both write the same edge and label colours, so the
 * later call wins. Text changes made here end in resetTextScale, which fits the new text to the
 * button.
 */
#include "game/ui/cellButton.h"
#include "_common/LocalizeManager.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "game/flow/GameManager.h"
#include "game/ui/LabelFactory.h"

using namespace qx;

namespace {
constexpr float kTextWidth = 140;
constexpr float kTextHeight = 50;
constexpr float kMinTextScale = 0.76f;
} // namespace

cellButton* cellButton::createOnOff() { return createWith<cellButton>(false, true); }
cellButton* cellButton::create(bool video) { return createWith<cellButton>(video, !video); }

bool cellButton::init(bool video, bool isSwitch) {
    _video = video;
    _switch = isSwitch;
    const Size size(160, 100);
    _background = NineSliceSprite::createWithSpriteFrameName("round_box_16_40", Rect(19, 19, 2, 2));
    if (!_background || !spriteButton::init(size, _background)) return false;
    GameManager* gm = GameManager::getInstance();
    LocalizeManager* texts = LocalizeManager::getInstance();
    if (!_switch) {
        _highlight = NineSliceSprite::createWithSpriteFrameName("round_box_16_40_h", Rect(19, 14, 2, 2));
        if (_highlight) {
            // Covers the upper half of the 160 x 100 body: anchored by its top centre at y 100 and
            // 50 points tall.
            _highlight->setContentSize(Size(160, 50));
            _highlight->setAnchorPoint(Vec2(0.5f, 1));
            _highlight->setPosition(80, 100);
            addChild(_highlight, 50);
        }
    }
    _edge = NineSliceSprite::createWithSpriteFrameName("round_edge_16_44", Rect(21, 21, 2, 2));
    if (_edge) {
        // Four points larger than the body and centred on it, so the edge stands out 2 points on
        // each side.
        _edge->setContentSize(Size(164, 104));
        _edge->setAnchorPoint(Vec2(0.5f, 0.5f));
        _edge->setPosition(80, 50);
        addChild(_edge, 0);
    }
    setAnchorPoint(Vec2(1, 0.5f));
    if (_switch) {
        // The hidden background remains the picture given to spriteButton; only the edge and the
        // text are seen.
        _background->setVisible(false);
        _label = LabelFactory::create(texts->getString("TEXT_OFF"), gm->getFontSize(36), TextHAlignment::Center,
                                      LabelFactory::Weight::Bold);
        if (!_label) return false;
        _label->setColor(Color3B(240, 240, 240));
        _label->setPosition(80, 50);
        addChild(_label, 100);
    } else {
        _label = LabelFactory::create(texts->getString("BTN_GET_JEWEL"), gm->getFontSize(26), TextHAlignment::Center);
        // The label is required, unlike the edge, highlight and icon, which is why setOn can use
        // it without a null check.
        if (!_label) return false;
        _label->setColor(Color3B(10, 10, 10));
        _label->setPosition(80, 26);
        addChild(_label, 100);
        _icon = Sprite::createWithSpriteFrameName("video_clip");
        if (_icon) {
            _icon->setScale(0.4f);
            _icon->setPosition(80, 74);
            addChild(_icon, 100);
        }
    }
    resetTextScale();
    setScale(0.9f);
    return true;
}

void cellButton::resetTextScale() {
    if (!_label) return;
    GameManager* gm = GameManager::getInstance();
    // Undo the previous fit before measuring, or an old line width or reduced font would distort
    // the natural width.
    _label->setScale(1);
    _label->setMaxLineWidth(0);
    _label->setSystemFontSize(gm->getFontSize(_switch ? 36.f : 26.f));
    const float width = _label->getContentSize().width;
    if (width <= kTextWidth) return;
    // A label 175 points wide gets the scale 140 / 175 = 0.8; one 200 points wide would need 0.7,
    // below the limit, and is wrapped instead.
    if (kTextWidth / width >= kMinTextScale) {
        _label->setScale(kTextWidth / width);
        return;
    }
    _label->setMaxLineWidth(kTextWidth);
    // Starts one step below the full font size, which has just been wrapped, and stops as soon as
    // the height fits. The last size tried is 2, even if the text is still too tall.
    for (int size = _switch ? 35 : 25; size > 1 && _label->getContentSize().height > kTextHeight; --size)
        _label->setSystemFontSize(gm->getFontSize(float(size)));
}

Color3B cellButton::applyColor(const Color3B& c) {
    auto rate = [&c](float r) { return GameManager::getColorWithRate(c, r); };
    if (_switch) {
        if (_edge) _edge->setColor(rate(0.3f));
        if (_label) _label->setColor(rate(0.3f));
    } else {
        _background->setColor(rate(0.16f));
        if (_highlight) _highlight->setColor(GameManager::colorForceBlack(c, 0.16f));
        if (_edge) _edge->setColor(rate(0.08f));
    }
    return rate(0.08f);
}

// Switching off replaces the row tint with grey, while switching on leaves the colours alone, so
// the tint returns only with the next applyColor. The video form keeps its text and changes only
// its edge and whether it can be touched.
void cellButton::setOn(bool on) {
    _on = on;
    if (!_switch) {
        if (_edge) _edge->setVisible(on);
        setEnabled(on);
        return;
    }
    LocalizeManager* texts = LocalizeManager::getInstance();
    if (on) {
        _label->setString(texts->getString("TEXT_ON"));
    } else {
        if (_edge) _edge->setColor(Color3B(200, 200, 200));
        _label->setColor(Color3B(200, 200, 200));
        _label->setString(texts->getString("TEXT_OFF"));
    }
    resetTextScale();
}
