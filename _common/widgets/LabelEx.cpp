/*
 * Builds a centred system-font label on the engine's Label and adds chainable styling and a fit
 * into a given width. Fitting prefers a smaller scale and falls back to line wrapping when the
 * text would become too small.
 */
#include "_common/widgets/LabelEx.h"

using namespace qx;

LabelEx* LabelEx::createCenterSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                         const Size& dimensions) {
    TextStyle style;
    style.fontName = fontName;
    style.fontSize = fontSize;
    style.dimensions = dimensions;
    style.hAlign = TextHAlignment::Center;
    style.vAlign = TextVAlignment::Center;
    LabelEx* label = createWith<LabelEx>(text, style, static_cast<BMFont*>(nullptr));
    if (label) label->setAnchorPoint(Vec2(0.5f, 0.5f));
    return label;
}

LabelEx* LabelEx::setOutline(const Color4B& color, int widthPixels) {
    enableOutline(color, widthPixels > 0 ? widthPixels : 0);
    return this;
}

LabelEx* LabelEx::setShadow(const Color4B& color, const Vec2& offset, int blurPixels) {
    enableShadow(color, Size(offset.x, offset.y), blurPixels);
    return this;
}

LabelEx* LabelEx::removeShadow() {
    disableShadow();
    return this;
}

// Scale and wrapping are reset first, so that the text is measured on one line whatever an earlier
// call set. For width 200 and minScale 0.7, a text of 250 gets scale 0.8; one of 400 would need
// 0.5 and is wrapped at 200 instead. A width of 0 or less sets no limit.
float LabelEx::fitWidth(float width, float minScale) {
    setScale(1);
    setMaxLineWidth(0);
    const float textWidth = getContentSize().width;
    if (width <= 0 || textWidth <= width) return 1;
    const float scale = width / textWidth;
    if (scale >= minScale) {
        setScale(scale);
        return scale;
    }
    setMaxLineWidth(width);
    return 1;
}
