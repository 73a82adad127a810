/*
 * Turns UTF-8 into code points and breaks them into positioned lines, taking widths from a
 * caller's callback. prepareText must come first, because layout expects '\n' as its sole line
 * break and the piece indices point into the prepared string. layout then works in two passes: it
 * fills lines greedily from the left with x starting at 0, and once the widest line is known it
 * shifts the pieces for alignment. The character-class functions decide where the first pass may
 * break.
 */
#include "engine/render/TextLayout.h"
#include "engine/render/Utf8.h"
#include <algorithm>
#include <cmath>

namespace qx {

namespace {

// Widths come from integer glyph metrics; the slack only absorbs float sums.
constexpr float kFitSlack = 0.01f;

bool inSet(char32_t c, std::u32string_view set) { return set.find(c) != std::u32string_view::npos; }

// Share of the free space that goes before the text: with 40 points free, Center shifts by 20 and
// Right by 40.
float alignFactor(TextHAlignment a) {
    return a == TextHAlignment::Left ? 0.f : a == TextHAlignment::Center ? 0.5f : 1.f;
}
float alignFactor(TextVAlignment a) {
    return a == TextVAlignment::Top ? 0.f : a == TextVAlignment::Center ? 0.5f : 1.f;
}

} // namespace

// U+00A0 is not in the set, so a no-break space stays inside its piece and holds the words around
// it together.
bool TextLayout::isSpace(char32_t c) { return c == U' ' || c == 0x3000 || (c >= 0x2000 && c <= 0x200B); }

bool TextLayout::isCjk(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x2FDF) || (c >= 0x3000 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
           (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool TextLayout::isNoLineStart(char32_t c) {
    static constexpr std::u32string_view kSet =
        U",.!?:;)]}%\u2019\u201D\u00BB\u2026\u2025\u2010\u2013"
        U"、。，．・：；？！）」』】〕〉》｝〙〗〟ゝゞヽヾー々〻゠〜～"
        U"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ］％";
    return inSet(c, kSet);
}

bool TextLayout::isNoLineEnd(char32_t c) {
    static constexpr std::u32string_view kSet = U"([{\u2018\u201C\u00AB（「『【〔〈《｛〘〖〝［";
    return inSet(c, kSet);
}

// The forbidding marks are tested first, so they win over the CJK rule: 漢 followed by 字 may break,
// 漢 followed by 。 may not. Two Latin letters never break here.
bool TextLayout::canBreakBetween(char32_t a, char32_t b) {
    if (isNoLineStart(b) || isNoLineEnd(a)) return false;
    return isCjk(a) || isCjk(b);
}

std::u32string TextLayout::prepareText(std::string_view utf8) {
    std::u32string decoded = decodeUtf8(utf8);
    std::u32string out;
    out.reserve(decoded.size());
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        char32_t c = decoded[i];
        // "\r\n" gives one '\n' because the second character is skipped, while "\n\r" gives two.
        if (c == U'\r') {
            out.push_back(U'\n');
            if (i + 1 < decoded.size() && decoded[i + 1] == U'\n') ++i;
        } else if (c == U'\t') {
            out.push_back(U' ');
        } else if (c == U'\n' || (c >= 0x20 && c != 0x7F)) {
            out.push_back(c);
        }
    }
    return out;
}

void TextLayout::layout(const std::u32string& text, const Measure& measure, const Params& params) {
    _lines.clear();
    const float wrap = params.wrapWidth > 0 ? params.wrapWidth : 0.f;
    const std::size_t n = text.size();

    Line line;
    float x = 0;          // pen position, spaces included
    bool hasWord = false; // the line holds a piece
    auto addPiece = [&](std::size_t b, std::size_t e, float w) {
        line.pieces.push_back({b, e, x, w});
        x += w;
        hasWord = true;
    };
    auto finishLine = [&] {
        // Taken from the last piece, not from x, so trailing spaces don't count and can't push
        // right-aligned or centred text off its edge.
        line.width = line.pieces.empty() ? 0.f : line.pieces.back().x + line.pieces.back().width;
        _lines.push_back(std::move(line));
        line = Line();
        x = 0;
        hasWord = false;
    };

    std::size_t paragraphStart = 0;
    while (n > 0) {
        // find returns npos in the last paragraph; min turns that into the end of the text.
        std::size_t paragraphEnd = std::min(text.find(U'\n', paragraphStart), n);
        std::size_t k = paragraphStart;
        while (k < paragraphEnd) {
            const std::size_t start = k;
            if (isSpace(text[k])) {
                // Spaces only move the pen: at a wrap the next line starts at 0, so they vanish.
                while (k < paragraphEnd && isSpace(text[k]))
                    ++k;
                x += measure(start, k);
                continue;
            }
            ++k;
            while (k < paragraphEnd && !isSpace(text[k]) && !canBreakBetween(text[k - 1], text[k]))
                ++k;
            const float w = measure(start, k);
            // A piece that doesn't fit moves to a new line, but only if this one already holds a
            // piece. With wrap 100, x 60 and w 50, the sum 110 ends the line and the piece starts
            // at 0.
            if (wrap > 0 && hasWord && x + w > wrap + kFitSlack) finishLine();
            if (wrap == 0 || x + w <= wrap + kFitSlack) {
                addPiece(start, k, w);
                continue;
            }
            // Wider than a line: cut between characters, at least one per line. Single
            // character widths find the cut; the exact width of the piece confirms it.
            std::size_t cut = start;
            while (cut < k) {
                const float room = wrap - x;
                std::size_t end = cut;
                float sum = 0;
                // The first character is taken whatever its width, so the cut always advances and
                // the loop ends even when wrap is narrower than one glyph.
                while (end < k) {
                    float cw = measure(end, end + 1);
                    if (end > cut && sum + cw > room + kFitSlack) break;
                    sum += cw;
                    ++end;
                }
                float pw = measure(cut, end);
                // A run may measure wider than the sum of its single characters, for example
                // through kerning, so characters are given back until it fits or one remains.
                while (end - cut > 1 && pw > room + kFitSlack)
                    pw = measure(cut, --end);
                addPiece(cut, end, pw);
                // The last part leaves its line open, so following text can join it: 25 characters
                // of 10 points with wrap 100 make lines of 10, 10 and 5, and the next piece
                // continues from x 50.
                if (end < k) finishLine();
                cut = end;
            }
        }
        finishLine();
        if (paragraphEnd >= n) break;
        paragraphStart = paragraphEnd + 1;
        if (paragraphStart == n) { // text ends with '\n': one more, empty line
            finishLine();
            break;
        }
    }

    float widest = 0;
    for (const Line& l : _lines)
        widest = std::max(widest, l.width);
    const float textHeight = float(_lines.size()) * params.lineHeight;
    _textSize = Size(widest, textHeight);
    _boxSize =
        Size(params.box.width > 0 ? params.box.width : widest, params.box.height > 0 ? params.box.height : textHeight);

    const float top = std::round(alignFactor(params.vAlign) * (_boxSize.height - textHeight));
    const float hFactor = alignFactor(params.hAlign);
    for (std::size_t i = 0; i < _lines.size(); ++i) {
        Line& l = _lines[i];
        l.top = top + float(i) * params.lineHeight;
        const float offset = std::round(hFactor * (_boxSize.width - l.width));
        for (Piece& p : l.pieces)
            p.x = std::round(p.x + offset);
    }
}

} // namespace qx
