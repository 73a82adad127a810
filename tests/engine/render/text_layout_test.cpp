// Line breaking and alignment of TextLayout with a fixed-pitch measure, and UTF-8 decoding.
#include "engine/render/TextLayout.h"
#include "engine/render/Utf8.h"
#include <gtest/gtest.h>

namespace qx {
namespace {

// Latin 10 points a character, CJK 20, spaces 5.
float pitch(char32_t c) { return TextLayout::isSpace(c) ? 5.f : TextLayout::isCjk(c) ? 20.f : 10.f; }

// One layout run flattened into plain vectors, so a case can compare them with ==. lines, widths
// and firstX get one entry per laid line, in the same order.
struct Laid {
    std::vector<std::string> lines; // pieces joined with '|'
    std::vector<float> widths;
    // x of the first piece on each line, or -1 for a line without pieces, such as the one a
    // trailing newline adds.
    std::vector<float> firstX;
    TextLayout layout;
};

// Prepares the text, lays it out and flattens the result. A wrap of 0 turns wrapping off, and a
// zero side of the box takes its size from the text. Piece offsets index the prepared UTF-32 text,
// not the UTF-8 input, so both the measure and the loop below must read from text.
Laid lay(const std::string& utf8, float wrap, Size box = Size(), TextHAlignment h = TextHAlignment::Left,
         TextVAlignment v = TextVAlignment::Top) {
    Laid out;
    std::u32string text = TextLayout::prepareText(utf8);
    TextLayout::Params p;
    p.wrapWidth = wrap;
    // The expected heights and tops rest on this value: two lines are 60 high and their tops lie
    // 30 apart.
    p.lineHeight = 30;
    p.box = box;
    p.hAlign = h;
    p.vAlign = v;
    out.layout.layout(
        text,
        [&](std::size_t b, std::size_t e) {
            // The range is half-open, [b, e). Widths are plain sums of whole numbers, so the float
            // comparisons can be exact: "aaa bbb" is 30 + 5 + 30 = 65.
            float w = 0;
            for (std::size_t i = b; i < e; ++i)
                w += pitch(text[i]);
            return w;
        },
        p);
    for (const auto& line : out.layout.getLines()) {
        std::string s;
        for (const auto& piece : line.pieces) {
            // Spaces form no piece of their own, yet they count in the width: "a\tb" gives "a|b"
            // with width 10 + 5 + 10 = 25.
            if (!s.empty()) s += "|";
            s += encodeUtf8(std::u32string_view(text).substr(piece.begin, piece.end - piece.begin));
        }
        out.lines.push_back(s);
        out.widths.push_back(line.width);
        out.firstX.push_back(line.pieces.empty() ? -1.f : line.pieces[0].x);
    }
    return out;
}

// Lines and widths are checked together, because the width shows whether a space at a break was
// really dropped: "aa    bb" at 30 gives 20 and 20.
TEST(TextLayoutTest, BreaksLinesAsTheRulesSay) {
    struct Case {
        const char* name;
        std::string text;
        float wrap;
        std::vector<std::string> lines;
        std::vector<float> widths;
    };
    // Two cases traced: in "日本abc語" at 60, 日本 takes 40 and abc would make 70, so abc moves down
    // whole and 語 joins it for 30 + 20 = 50. In "世界。世界" at 40, 世界 would fit, but 。 may not begin a
    // line, so 界 moves down with it and leaves 世 alone at 20.
    const Case cases[] = {
        {"empty text has no line", "", 0, {}, {}},
        {"no wrap width keeps one line", "aaa bbb ccc", 0, {"aaa|bbb|ccc"}, {100}},
        {"explicit newlines", "ab\ncde", 0, {"ab", "cde"}, {20, 30}},
        {"trailing newline adds an empty line", "ab\n", 0, {"ab", ""}, {20, 0}},
        {"empty lines between", "a\n\nb", 0, {"a", "", "b"}, {10, 0, 10}},
        {"carriage returns are newlines", "a\r\nb\rc", 0, {"a", "b", "c"}, {10, 10, 10}},
        // "aaa bbb" is 65 wide: fits exactly, the next word wraps and the space at the break goes.
        {"wraps at spaces", "aaa bbb ccc", 65, {"aaa|bbb", "ccc"}, {65, 30}},
        {"a word exactly as wide as the line fits", "aaaa", 40, {"aaaa"}, {40}},
        {"spaces at the break are dropped", "aa    bb", 30, {"aa", "bb"}, {20, 20}},
        {"a long word is cut between characters", "abcdefghij", 40, {"abcd", "efgh", "ij"}, {40, 40, 20}},
        {"a long word after a short one starts a new line", "ab abcdefgh", 40, {"ab", "abcd", "efgh"}, {20, 40, 40}},
        {"CJK breaks between any two characters", "こんにちは世界", 60, {"こ|ん|に", "ち|は|世", "界"}, {60, 60, 20}},
        {"Hangul breaks between syllables", "안녕하세요", 40, {"안|녕", "하|세", "요"}, {40, 40, 20}},
        {"closing marks stay with the character before", "世界。世界", 40, {"世", "界。", "世|界"}, {20, 40, 40}},
        {"opening brackets stay with the character after", "あ「い」", 60, {"あ", "「い」"}, {20, 60}},
        {"latin between CJK breaks around it", "日本abc語", 60, {"日|本", "abc|語"}, {40, 50}},
        {"a single character wider than the line still takes one line", "世界", 10, {"世", "界"}, {20, 20}},
        {"tabs are spaces", "a\tb", 0, {"a|b"}, {25}},
        {"spaces alone make a line of no width", "   ", 0, {""}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Laid l = lay(c.text, c.wrap);
        EXPECT_EQ(l.lines, c.lines);
        EXPECT_EQ(l.widths, c.widths);
        // The text is as wide as its widest line, and empty lines count in the height: "ab\n" is
        // 20 x 60. The empty check keeps max_element's end iterator from being dereferenced for
        // the text that has no line.
        EXPECT_EQ(l.layout.getTextSize(),
                  Size(l.widths.empty() ? 0.f : *std::max_element(l.widths.begin(), l.widths.end()),
                       30.f * float(c.lines.size())));
    }
}

// Lays out the same two lines, 40 and 20 wide and 60 high together, in various boxes. Tops grow
// downwards from the top of the box.
TEST(TextLayoutTest, AlignsLinesInTheBox) {
    struct Case {
        const char* name;
        Size box;
        TextHAlignment h;
        TextVAlignment v;
        std::vector<float> firstX; // of "aaaa" (40) and "bb" (20)
        float firstTop;
        // A side given as 0 becomes the text's own, and a given side stays even when the text
        // overflows it: 100 x 0 becomes 100 x 60, while 100 x 20 is kept.
        Size boxSize;
    };
    // Centred in 100 x 100, the lines start at (100 - 40) / 2 = 30 and (100 - 20) / 2 = 40, with
    // the first top at (100 - 60) / 2 = 20. In a box 20 high that top is (20 - 60) / 2 = -20.
    const Case cases[] = {
        {"left, no box", Size(), TextHAlignment::Left, TextVAlignment::Top, {0, 0}, 0, Size(40, 60)},
        {"centre within the widest line",
         Size(),
         TextHAlignment::Center,
         TextVAlignment::Top,
         {0, 10},
         0,
         Size(40, 60)},
        {"right within the widest line",
         Size(),
         TextHAlignment::Right,
         TextVAlignment::Bottom,
         {0, 20},
         0,
         Size(40, 60)},
        {"centre in a box",
         Size(100, 100),
         TextHAlignment::Center,
         TextVAlignment::Center,
         {30, 40},
         20,
         Size(100, 100)},
        {"right bottom in a box",
         Size(100, 100),
         TextHAlignment::Right,
         TextVAlignment::Bottom,
         {60, 80},
         40,
         Size(100, 100)},
        {"left top in a box", Size(100, 100), TextHAlignment::Left, TextVAlignment::Top, {0, 0}, 0, Size(100, 100)},
        {"text taller than the box overflows both ends when centred",
         Size(100, 20),
         TextHAlignment::Left,
         TextVAlignment::Center,
         {0, 0},
         -20,
         Size(100, 20)},
        {"only a width: the height fits the text",
         Size(100, 0),
         TextHAlignment::Right,
         TextVAlignment::Bottom,
         {60, 80},
         0,
         Size(100, 60)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Laid l = lay("aaaa\nbb", 0, c.box, c.h, c.v);
        EXPECT_EQ(l.firstX, c.firstX);
        // An assertion, since the next checks index both lines.
        ASSERT_EQ(l.layout.getLines().size(), 2u);
        EXPECT_EQ(l.layout.getLines()[0].top, c.firstTop);
        EXPECT_EQ(l.layout.getLines()[1].top, c.firstTop + 30);
        EXPECT_EQ(l.layout.getBoxSize(), c.boxSize);
    }
}

// Accepts 7.5 rounded either way; the rule is just that x is a whole number.
TEST(TextLayoutTest, PositionsAreWholePoints) {
    Laid l = lay("abc", 0, Size(45, 0), TextHAlignment::Center); // (45 - 30) / 2 = 7.5
    ASSERT_EQ(l.firstX.size(), 1u);
    EXPECT_EQ(l.firstX[0], std::round(l.firstX[0]));
}

// Malformed input costs one U+FFFD per bad byte, not one per sequence: the three bytes of an
// encoded surrogate give three. Decoding goes on at the next byte, so an "a" after a cut-off lead
// byte survives.
TEST(Utf8Test, DecodesAndReplacesBadBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string expected;
    };
    // Some literals are split in two because a hex escape takes in every hex digit that follows:
    // "\x80b" would be read as a single escape.
    const Case cases[] = {
        {"ascii", "Az", U"Az"},
        {"two to four byte forms", "\xD0\x9F\xE3\x81\x93\xF0\x9F\x98\x80", U"Пこ😀"},
        {"stray continuation byte",
         "a\x80"
         "b",
         U"a\uFFFDb"},
        {"truncated sequence at the end", "a\xE3\x81", U"a\uFFFD\uFFFD"},
        {"truncated sequence before ascii",
         "\xE3"
         "a",
         U"\uFFFDa"},
        {"overlong form", "\xC0\xAF", U"\uFFFD\uFFFD"},
        {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid lead bytes", "\xFF\xFE", U"\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeUtf8(c.bytes), c.expected);
    }
    // Space, Cyrillic, kana and emoji cover the one to four byte forms.
    EXPECT_EQ(encodeUtf8(U"Привет こんにちは 😀"), "Привет こんにちは 😀");
    // A lone surrogate has no UTF-8 form, so the encoder writes U+FFFD, bytes EF BF BD. It is
    // built from a number because a string literal may not hold one.
    EXPECT_EQ(encodeUtf8(std::u32string(1, char32_t(0xD800))), "\xEF\xBF\xBD");
}

// A tab turns into a space and "\r\n" into a single newline, while the other control characters,
// 0x7F included, vanish without leaving a gap.
TEST(TextLayoutTest, PreparedTextDropsControlCharacters) {
    EXPECT_EQ(TextLayout::prepareText("a\x01\x1F\x7F"
                                      "b\tc\r\nd"),
              U"ab c\nd");
}

} // namespace
} // namespace qx
