/*
 * Shows numbers in a bitmap font, styled by type, fitted to a width on request and able to roll to
 * a new value. Scales set from outside are multiplied by the base scale before they reach Node,
 * and the width fit builds on that. setNumber stores the target and starts the roll; rollTick then
 * passes each step through showValue to setString, which fits the text again.
 */
#include "game/ui/uiFontLabel.h"
#include "_common/StrUtil.h"
#include "engine/render/BMFont.h"
#include <cmath>

using namespace qx;

namespace {
constexpr const char* kRollKey = "uiFontLabel.roll";
constexpr int kRollSteps = 18;
constexpr float kRollInterval = 0.01f;

struct FontType {
    Color3B colour;
    float baseScale;
};

FontType fontType(int type) {
    switch (type) {
    case 1:
        return {{10, 10, 10}, 0.6f};
    case 2:
        return {{240, 240, 240}, 0.36f};
    case 3:
        return {{240, 240, 240}, 3.0f};
    case 4:
        return {{240, 240, 240}, 0.72f};
    case 5:
        return {{250, 130, 0}, 0.3f};
    case 6:
        return {{240, 240, 240}, 0.8f};
    case 7:
        return {{251, 134, 13}, 0.34f};
    default:
        return {{255, 255, 255}, 1.0f};
    }
}
} // namespace

uiFontLabel* uiFontLabel::create(int type) { return createWith<uiFontLabel>(type); }

bool uiFontLabel::init(int type) {
    BMFont* font = BMFont::load(kFontFile);
    if (!font) return false;
    TextStyle style;
    style.fontName.clear();
    // The font's own size is used, which leaves the sizing to the base scale.
    style.fontSize = float(font->getFontSize());
    style.hAlign = TextHAlignment::Center;
    if (!Label::init("", style, font)) return false;
    const FontType t = fontType(type);
    // Has to be set before setScale(1.0f) below, which multiplies by it: type 2 ends with a node
    // scale of 0.36.
    _baseScale = t.baseScale;
    setColor(t.colour);
    setScale(1.0f);
    return true;
}

void uiFontLabel::setScale(float scale) { Node::setScale(scale * _baseScale); }
void uiFontLabel::setScaleX(float scaleX) { Node::setScaleX(scaleX * _baseScale); }
void uiFontLabel::setScaleY(float scaleY) { Node::setScaleY(scaleY * _baseScale); }

Size uiFontLabel::getContentSize() const {
    const Size& text = Node::getContentSize();
    return {text.width * std::fabs(Node::getScaleX()), text.height * std::fabs(Node::getScaleY())};
}

void uiFontLabel::setString(const std::string& text) {
    Label::setString(text);
    if (_widthLimit > 0 && _maxScale > 0) setScaleForWidth(_widthLimit, _maxScale);
}

void uiFontLabel::setScaleForWidth(float width, float maximumScale) {
    _widthLimit = width;
    _maxScale = maximumScale;
    // Back to the maximum before measuring, so an earlier reduction does not count and a shorter
    // text can grow again. With width 100, maximum 1 and 160 shown, the scale becomes 0.625.
    setScale(maximumScale);
    const float shown = getContentSize().width;
    if (shown > width && shown > 0) setScale(std::min(maximumScale, maximumScale * width / shown));
}

void uiFontLabel::showValue(std::uint64_t value) {
    setString(_commaFlag ? StrUtil::toNumberCommaVal(value) : std::to_string(value));
}

bool uiFontLabel::isRolling() const { return _rollScheduled && isScheduled(kRollKey); }

void uiFontLabel::stopRolling() {
    if (!_rollScheduled) return; // a score shown on every hit asks the scheduler nothing
    _rollScheduled = false;
    unschedule(kRollKey);
}

void uiFontLabel::setNumber(std::uint64_t value, bool animate) {
    stopRolling();
    // A roll starts from the previous target, not from the digits on screen: if a roll from 0 to
    // 180 is interrupted at 90, the next one starts at 180.
    const std::uint64_t old = _targetValue;
    _targetValue = value;
    if (!animate || old == value) {
        showValue(value);
        return;
    }
    _shownValue = double(old);
    // From 0 to 90 the step is 5, from 100 down to 10 it is -5.
    _animationStep = float((double(value) - double(old)) / kRollSteps);
    _ticksLeft = kRollSteps;
    rollTick(); // the first step shows at once
    // The first tick can already finish the roll: two huge neighbouring values may convert to the
    // same double, which makes the step 0.
    if (isRolling() || _ticksLeft <= 0) return;
    _rollScheduled = true;
    schedule([this](float) { rollTick(); }, kRollInterval, kRollKey);
}

void uiFontLabel::rollTick() {
    _shownValue += _animationStep;
    --_ticksLeft;
    const double target = double(_targetValue);
    // The tick count ends the roll even if rounding in the float step leaves the sum just short of
    // the target.
    const bool reached = (_animationStep > 0 && _shownValue >= target) ||
                         (_animationStep < 0 && _shownValue <= target) || _animationStep == 0 || _ticksLeft <= 0;
    if (reached) {
        stopRolling();
        _ticksLeft = 0;
        // Shows the stored integer rather than the running double, so the last value is exact.
        showValue(_targetValue);
        return;
    }
    // Converting a negative double to an unsigned type is undefined, hence the floor at 0.
    showValue(_shownValue > 0 ? std::uint64_t(_shownValue) : 0);
}
