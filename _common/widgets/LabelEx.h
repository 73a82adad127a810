#pragma once
// A system-font label centred on its position, with the finishing touches screens ask for:
// an outline, a drop shadow, and fitting into a width (shrinking a little, or wrapping).
//
// The font is passed as it stands ("Helvetica-Bold", a CJK family, a font file): choosing a
// font per language is the caller's business. Sizes in points.
#include "engine/scene/Label.h"

class LabelEx : public qx::Label {
public:
    // Centred text (horizontally and, with a box height, vertically), anchor (0.5, 0.5).
    // dimensions 0 in an axis: that axis fits the text; a width wraps it. Null when the engine
    // cannot make the label.
    static LabelEx* createCenterSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                           const qx::Size& dimensions = qx::Size());

    // An outline of widthPixels round every glyph (0 removes it). Returns this, for chaining.
    LabelEx* setOutline(const qx::Color4B& color, int widthPixels);
    // A shadow offset by offset points (y up), blurred by blurPixels. Returns this.
    LabelEx* setShadow(const qx::Color4B& color, const qx::Vec2& offset, int blurPixels = 0);
    LabelEx* removeShadow();

    // Fits the text into width points: unchanged when it fits; scaled down when a scale of at
    // least minScale suffices; otherwise wrapped at width (scale 1, centred lines). Returns
    // the scale set.
    float fitWidth(float width, float minScale);

protected:
    LabelEx() = default;
};
