#pragma once
// How a label lays out and paints its text. Lengths in points (one point is one pixel of
// rendered text).
#include "engine/base/Types.h"
#include "engine/render/TextAlignment.h"
#include <string>

namespace qx {

struct TextStyle {
    // System fonts: family or font file (see FontCache::resolve), size in points.
    std::string fontName = "Helvetica";
    float fontSize = 12;
    // The label's box. 0 in an axis: that axis fits the text. A width also wraps the text.
    Size dimensions;
    // Wraps without fixing the box width; ignored when dimensions.width is set. 0: no wrap.
    float maxLineWidth = 0;
    TextHAlignment hAlign = TextHAlignment::Left;
    TextVAlignment vAlign = TextVAlignment::Top;
    // Straight (not premultiplied) colours.
    Color4B textColor{255, 255, 255, 255};
    // System fonts only: an outline of outlinePixels around every glyph; it widens the box
    // by outlinePixels on each side (inside set dimensions, the text gets that much less room).
    int outlinePixels = 0;
    Color4B outlineColor{0, 0, 0, 255};
    // A copy of the text (with its outline) in shadowColor behind it, shifted by shadowOffset
    // (y up; each axis at most 256) and, for system fonts, blurred by shadowBlurPixels (at
    // most 64). It does not change the box.
    bool shadow = false;
    Color4B shadowColor{0, 0, 0, 128};
    Vec2 shadowOffset{2, -2};
    int shadowBlurPixels = 0;
};

} // namespace qx
