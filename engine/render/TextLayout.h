#pragma once
// Line breaking and alignment shared by system-font and bitmap-font text.
//
// The text is split into paragraphs at '\n'. Within a paragraph it breaks at spaces (the
// spaces at a break are dropped) and between CJK characters (Han, kana, Hangul, CJK and
// full-width punctuation), except before closing marks such as "、。）」ー" and after
// opening ones such as "「（". A word wider than the wrap width is cut between characters.
// Pieces never contain spaces; only their positions are laid out, glyphs are the caller's.
//
// Coordinates are points from the box's top-left corner, y down. Positions are rounded to
// whole points so that text rendered at 1:1 stays crisp.
#include "engine/base/Types.h"
#include "engine/render/TextAlignment.h"
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

class TextLayout {
public:
    // Width in points of text[begin, end); begin < end, never spans a '\n'.
    using Measure = std::function<float(std::size_t begin, std::size_t end)>;

    struct Params {
        float wrapWidth = 0;  // 0: lines break only at '\n'
        float lineHeight = 0; // distance between line tops
        Size box;             // 0 in an axis: that axis takes the text's size
        TextHAlignment hAlign = TextHAlignment::Left;
        TextVAlignment vAlign = TextVAlignment::Top;
    };
    // An unbreakable run of text[begin, end) starting x points right of the box's left edge.
    struct Piece {
        std::size_t begin = 0, end = 0;
        float x = 0, width = 0;
    };
    struct Line {
        std::vector<Piece> pieces;
        float width = 0; // from the first piece's start to the last piece's end (0 when empty)
        float top = 0;   // below the box's top edge
    };

    // Lays text out anew. An empty text has no lines; "a\n" has two.
    void layout(const std::u32string& text, const Measure& measure, const Params& params);

    const std::vector<Line>& getLines() const { return _lines; }
    // The widest line by the number of lines times the line height.
    Size getTextSize() const { return _textSize; }
    // params.box where set, the text size otherwise (per axis).
    Size getBoxSize() const { return _boxSize; }

    // Decodes UTF-8 (bad bytes become U+FFFD) and normalises control characters: "\r\n" and
    // '\r' become '\n', '\t' a space, other C0 controls and DEL are dropped.
    static std::u32string prepareText(std::string_view utf8);
    // Break classes (see the top of this file).
    static bool isSpace(char32_t c);
    static bool isCjk(char32_t c);
    static bool isNoLineStart(char32_t c);
    static bool isNoLineEnd(char32_t c);
    // True when a line may break between a and b (neither is a space).
    static bool canBreakBetween(char32_t a, char32_t b);

private:
    std::vector<Line> _lines;
    Size _textSize, _boxSize;
};

} // namespace qx
