// System-font labels with the renderer off: layout, content size, fonts and fallbacks, and the
// bitmap the label's texture is made from.
#include "engine/render/FontCache.h"
#include "engine/render/Utf8.h"
#include "engine/scene/Label.h"
#include "tests/support/TestSupport.h"
#include <algorithm>

namespace qx::test {
namespace {

// Bounding box and count of the pixels with alpha above half (y from the top).
struct Ink {
    // The minima start huge and the maxima at -1, so the first pixel found replaces all four. With
    // no ink those start values remain, so check count before using the edges; width() and
    // height() do so themselves and return 0.
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1, count = 0;
    int width() const { return count ? maxX - minX + 1 : 0; }
    int height() const { return count ? maxY - minY + 1 : 0; }
};

// The threshold leaves out faint antialiased edges, which keeps the box steady when a glyph shifts
// by part of a pixel. Text painted at alpha 128 or less does not register at all.
Ink inkOf(const SystemFontText::Bitmap& b) {
    Ink ink;
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x)
            if (b.alphaAt(x, y) > 128) {
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
                ++ink.count;
            }
    return ink;
}

// Made without a box, so the content size is the text's own; the tests use such labels as a ruler
// for boxed ones.
Label* label(const std::string& text, float size = 24, const std::string& font = "Helvetica") {
    return Label::createWithSystemFont(text, font, size);
}

// Expected sizes are measured rather than written as numbers, because the metrics depend on which
// installed font the name resolves to.
float widthOf(const std::string& text, float size = 24) { return label(text, size)->getContentSize().width; }
float lineHeight(float size = 24) { return label("Ag", size)->getContentSize().height; }

class LabelTest : public EngineTest {};

TEST_F(LabelTest, ContentSizeIsTheLaidOutText) {
    const float h = lineHeight();
    ASSERT_GT(h, 24.f);
    EXPECT_LT(h, 24.f * 1.6f);
    EXPECT_GT(widthOf("Hello"), 24.f * 1.5f);
    // More than twice, because the space between the words has a width too.
    EXPECT_GT(widthOf("Hello Hello"), 2 * widthOf("Hello"));
    // A factor of 1.8 instead of 2 leaves room for metrics that do not scale exactly with the
    // size.
    EXPECT_GT(widthOf("Hello", 48), 1.8f * widthOf("Hello", 24));

    struct Case {
        const char* text;
        int lines;
    };
    // A newline always opens another line, even with nothing after it: "end\n" counts 2 and a lone
    // "\n" also 2. Such empty lines take the full line height.
    const Case cases[] = {{"one", 1}, {"one\ntwo", 2}, {"one\n\nthree", 3}, {"end\n", 2}, {"\n", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* l = label(c.text);
        EXPECT_EQ(l->getStringNumLines(), c.lines);
        EXPECT_EQ(l->getContentSize().height, h * float(c.lines));
    }
    // "one\ntwo" is as wide as its wider line.
    EXPECT_EQ(label("one\nthree")->getContentSize().width, widthOf("three"));
}

TEST_F(LabelTest, WrapsAtTheWidth) {
    const float hello = widthOf("Hello"), both = widthOf("Hello World"), h = lineHeight();
    struct Case {
        const char* name;
        std::string text;
        float width;
        int lines;
    };
    // The limits come from measured widths, so one point less than "Hello World" is enough to
    // force a break. For Japanese, 3.5 em holds three characters of one em, so seven split as 3 +
    // 3 + 1. For Korean, 2.5 em splits five syllables as 2 + 2 + 1.
    const Case cases[] = {
        {"fits exactly", "Hello World", both, 1},
        {"one point short wraps at the space", "Hello World", both - 1, 2},
        {"each word on a line", "Hello Hello Hello", hello + 1, 3},
        {"a long word is cut", "Hellohellohello", hello, 3},
        {"explicit and wrapped lines add up", "Hello World\nHello", both - 1, 3},
        {"Japanese breaks between characters", "こんにちは世界", 24.f * 3.5f, 3},
        {"Korean breaks between syllables", "안녕하세요", 24.f * 2.5f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A height of 0 leaves the height to the text, while the width is fixed: the content size
        // reports the given width even when the lines are narrower.
        Label* l = Label::createWithSystemFont(c.text, "Helvetica", 24, Size(c.width, 0));
        EXPECT_EQ(l->getStringNumLines(), c.lines);
        EXPECT_EQ(l->getContentSize(), Size(c.width, h * float(c.lines)));
        // setWidth on a label made without dimensions does the same.
        Label* w = label(c.text);
        w->setWidth(c.width);
        EXPECT_EQ(w->getStringNumLines(), c.lines);
        EXPECT_EQ(w->getContentSize(), l->getContentSize());
        // So does a maximum line width, but the box then keeps the text's own width.
        Label* m = label(c.text);
        m->setMaxLineWidth(c.width);
        EXPECT_EQ(m->getStringNumLines(), c.lines);
        EXPECT_LE(m->getContentSize().width, c.width);
    }
}

TEST_F(LabelTest, AlignmentPlacesTheInkInTheBox) {
    const Size box(300, 120);
    const float hello = widthOf("Hello");
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float expectedLeft; // of the line box, from the label's left
        float expectedTop;
    };
    const float lh = lineHeight();
    const Case cases[] = {
        {TextHAlignment::Left, TextVAlignment::Top, 0, 0},
        {TextHAlignment::Center, TextVAlignment::Center, (box.width - hello) / 2, (box.height - lh) / 2},
        {TextHAlignment::Right, TextVAlignment::Bottom, box.width - hello, box.height - lh},
    };
    // The ink of an unboxed "Hello" gives the blank space the font leaves to the left of and above
    // the letters. Adding the line box's offset to it predicts where the ink lands in the 300x120
    // box.
    const Ink reference = inkOf(label("Hello")->renderBitmap());
    ASSERT_GT(reference.count, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.h) * 3 + int(c.v));
        Label* l = Label::createWithSystemFont("Hello", "Helvetica", 24, box, c.h, c.v);
        EXPECT_EQ(l->getContentSize(), box);
        SystemFontText::Bitmap b = l->renderBitmap();
        // The bitmap covers the whole box, one pixel per unit, not just the text, so ink positions
        // can be read directly as box positions.
        ASSERT_EQ(b.width, int(box.width));
        ASSERT_EQ(b.height, int(box.height));
        Ink ink = inkOf(b);
        EXPECT_NEAR(ink.minX, reference.minX + c.expectedLeft, 1.0);
        EXPECT_NEAR(ink.minY, reference.minY + c.expectedTop, 1.0);
        EXPECT_EQ(ink.width(), reference.width());
    }
    // setAlignment moves the lines of an existing label the same way.
    Label* l = Label::createWithSystemFont("Hello\nHi", "Helvetica", 24, box);
    l->setAlignment(TextHAlignment::Right, TextVAlignment::Bottom);
    // The inner bracket is the blank at the right end of "Hello". With a text width of 54 and last
    // ink column 51 it is 2, so the ink should end at column 300 - 1 - 2 = 297. The tolerance is
    // wider here because the rightmost ink may belong to "Hi", whose last letter has a different
    // blank.
    EXPECT_NEAR(inkOf(l->renderBitmap()).maxX, box.width - 1 - (hello - 1 - reference.maxX), 3.0);
    EXPECT_EQ(l->getHorizontalAlignment(), TextHAlignment::Right);
}

TEST_F(LabelTest, TextTallerThanItsBoxIsClipped) {
    Label* l = Label::createWithSystemFont("one\ntwo\nthree\nfour", "Helvetica", 24, Size(200, 40));
    // Clipping affects only what is painted; the line count still describes the full text.
    EXPECT_EQ(l->getStringNumLines(), 4);
    EXPECT_EQ(l->getContentSize(), Size(200, 40));
    SystemFontText::Bitmap b = l->renderBitmap();
    EXPECT_EQ(b.width, 200);
    EXPECT_EQ(b.height, 40);
    EXPECT_GT(inkOf(b).count, 0);
}

TEST_F(LabelTest, EmptyTextIsAnEmptyLabel) {
    Label* l = label("");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getContentSize(), Size());
    // Empty text has no lines at all, whereas a lone newline has two.
    EXPECT_EQ(l->getStringNumLines(), 0);
    EXPECT_TRUE(l->renderBitmap().isEmpty());
    // Going from empty to text and back checks that the size is recomputed each time and nothing
    // of the "x" remains.
    l->setString("x");
    EXPECT_GT(l->getContentSize().width, 0);
    l->setString("");
    EXPECT_EQ(l->getContentSize(), Size());
    // A set box stays the box, still with nothing in it.
    Label* boxed = Label::createWithSystemFont("", "Helvetica", 24, Size(50, 20));
    EXPECT_EQ(boxed->getContentSize(), Size(50, 20));
    EXPECT_TRUE(boxed->renderBitmap().isEmpty());
}

TEST_F(LabelTest, InvalidUtf8ShowsReplacementCharacters) {
    // The literal is split because a hex escape takes every hex digit that follows: "\xC0cd" would
    // be read as one oversized escape. The string ends in the first two bytes of a three-byte
    // sequence, so truncation at the end is covered as well as bytes that are invalid anywhere.
    const std::string bad = "ab\xFF\xC0"
                            "cd\xE3\x81";
    Label* l = label(bad);
    ASSERT_NE(l, nullptr);
    // The label hands back the original bytes; replacement characters appear only in the layout
    // and the bitmap.
    EXPECT_EQ(l->getString(), bad);
    EXPECT_EQ(l->getStringNumLines(), 1);
    EXPECT_GT(l->getContentSize().width, widthOf("abcd"));
    EXPECT_GT(inkOf(l->renderBitmap()).count, inkOf(label("abcd")->renderBitmap()).count);
}

TEST_F(LabelTest, FontNamesResolveThroughFontconfig) {
    FontCache* fonts = FontCache::getInstance();
    {
        // The inner scope ends this capture before the next one starts, so the lookups here and
        // the unknown family below are counted separately.
        LogCapture log;
        FontFace regular = fonts->resolve("Helvetica");
        FontFace bold = fonts->resolve("Helvetica-Bold");
        FontFace arialBold = fonts->resolve("Arial-BoldMT");
        ASSERT_TRUE(regular.isValid());
        ASSERT_TRUE(bold.isValid());
        EXPECT_FALSE(regular == bold);
        EXPECT_GE(bold.weight, 200);
        EXPECT_LT(regular.weight, 200);
        EXPECT_GE(arialBold.weight, 200);
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    }
    EXPECT_GT(Label::createWithSystemFont("Wide words", "Helvetica-Bold", 24)->getContentSize().width,
              widthOf("Wide words"));

    LogCapture log;
    Label* unknown = Label::createWithSystemFont("Still shown", "NoSuchFontFamilyAtAll", 24);
    Label* again = Label::createWithSystemFont("again", "NoSuchFontFamilyAtAll", 24);
    ASSERT_NE(unknown, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_GT(unknown->getContentSize().width, 0);
    EXPECT_GT(inkOf(unknown->renderBitmap()).count, 0);
    // Both labels ask for the same unknown family, but only the first request logs; the text is
    // still laid out and painted with a substitute.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("NoSuchFontFamilyAtAll"));

    // A font given as a file path gets no substitute when the file is missing: the label exists
    // but has no size and no bitmap. The capture from above is still open, so this message is
    // added to the earlier one.
    Label* missingFile = Label::createWithSystemFont("x", "fonts/missing.ttf", 24);
    ASSERT_NE(missingFile, nullptr);
    EXPECT_TRUE(log.contains("missing.ttf"));
    EXPECT_EQ(missingFile->getContentSize(), Size());
    EXPECT_TRUE(missingFile->renderBitmap().isEmpty());
}

TEST_F(LabelTest, FontSettersLayOutAgain) {
    Label* l = label("Hello");
    const Size small = l->getContentSize();
    l->setSystemFontSize(48);
    EXPECT_EQ(l->getSystemFontSize(), 48);
    EXPECT_GT(l->getContentSize().width, 1.8f * small.width);
    l->setSystemFontSize(24);
    // Exact equality: going back to 24 must give the first layout again, with nothing carried over
    // from size 48.
    EXPECT_EQ(l->getContentSize(), small);
    l->setSystemFontName("Helvetica-Bold");
    EXPECT_GT(l->getContentSize().width, small.width);
    // Changing the text must keep the font set before it, so the width is still compared with the
    // regular face's.
    l->setString("Hello Hello");
    EXPECT_EQ(l->getString(), "Hello Hello");
    EXPECT_GT(l->getContentSize().width, 2 * small.width);
}

// Fallback fonts: each distinct character of these texts must get its own glyph. Without a
// fallback they would all be the primary font's identical missing-glyph box.
TEST_F(LabelTest, OtherScriptsRenderWithFallbackFonts) {
    struct Case {
        const char* name;
        std::u32string text;
    };
    const Case cases[] = {
        {"Cyrillic", U"Привет"},
        {"Japanese", U"こんにちは世界"},
        {"Korean", U"안녕하세요"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The texts are held as UTF-32 so that the loop below can take them apart one character at
        // a time; each piece is encoded again for the label.
        Label* whole = label(encodeUtf8(c.text));
        EXPECT_EQ(whole->getStringNumLines(), 1);
        EXPECT_EQ(whole->getContentSize().height, lineHeight());
        Ink ink = inkOf(whole->renderBitmap());
        // An average of 20 solid pixels per character catches glyphs that come out blank or nearly
        // so.
        EXPECT_GT(ink.count, 20 * int(c.text.size()));
        EXPECT_GT(ink.minY, 0); // on the baseline, not cut at the top
        std::vector<std::vector<std::uint8_t>> glyphs;
        for (char32_t ch : c.text) {
            SystemFontText::Bitmap b = label(encodeUtf8(std::u32string(1, ch)))->renderBitmap();
            EXPECT_GT(inkOf(b).count, 10);
            // Only the alpha values are compared, as they hold the shape; two characters drawn as
            // the same missing-glyph box would give equal lists and be stored once.
            std::vector<std::uint8_t> alpha;
            for (int y = 0; y < b.height; ++y)
                for (int x = 0; x < b.width; ++x)
                    alpha.push_back(b.alphaAt(x, y));
            if (std::find(glyphs.begin(), glyphs.end(), alpha) == glyphs.end()) glyphs.push_back(alpha);
        }
        // Repeated characters are removed on this side too, so a text with repeats would still
        // compare correctly. The present texts have none, giving 6, 7 and 5 glyphs.
        std::u32string distinct = c.text;
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        EXPECT_EQ(glyphs.size(), distinct.size());
    }
    // Fallback glyphs sit on the Latin font's baseline: the bottom of "H" is the baseline; the
    // boxes of 口 (kanji) and 므 (Hangul) end just below it (ideographic em box).
    const int baseline = inkOf(label("H", 40)->renderBitmap()).maxY;
    for (const char* box : {"口", "므"}) {
        SCOPED_TRACE(box);
        const int bottom = inkOf(label(box, 40)->renderBitmap()).maxY;
        // The box may end one row above the baseline through rounding and up to six below it; a
        // fallback glyph placed by its own font's metrics could fall outside that range.
        EXPECT_GE(bottom, baseline - 1);
        EXPECT_LE(bottom, baseline + 6);
    }
    // Mixed text stays on one baseline in one line of the Latin font's height.
    Label* mixed = label("Score 점수 得点 Счёт");
    EXPECT_EQ(mixed->getStringNumLines(), 1);
    EXPECT_EQ(mixed->getContentSize().height, lineHeight());
}

TEST_F(LabelTest, TextColourIsPaintedPremultiplied) {
    Label* l = Label::createWithSystemFont("I", "Helvetica", 48);
    // The opaque white version is needed to locate the stem: at alpha 128 the red text would not
    // pass the threshold in inkOf.
    SystemFontText::Bitmap white = l->renderBitmap();
    l->setTextColor(Color4B(255, 0, 0, 128));
    SystemFontText::Bitmap b = l->renderBitmap();
    // The middle of the stem is fully covered.
    Ink ink = inkOf(white);
    ASSERT_GT(ink.count, 0);
    const int x = (ink.minX + ink.maxX) / 2, y = (ink.minY + ink.maxY) / 2;
    ASSERT_EQ(white.alphaAt(x, y), 255);
    // Pixels are stored row by row from the top, four bytes each in the order red, green, blue,
    // alpha.
    const std::uint8_t* p = &b.rgba[(std::size_t(y) * b.width + x) * 4];
    // Premultiplied red is 255 * 128 / 255 = 128; straight alpha would have left it at 255.
    EXPECT_NEAR(p[0], 128, 1);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 0);
    EXPECT_NEAR(p[3], 128, 1);
    EXPECT_EQ(l->getTextColor(), Color4B(255, 0, 0, 128));
}

TEST_F(LabelTest, OutlineWidensTheGlyphs) {
    Label* plain = Label::createWithSystemFont("HIH", "Helvetica", 40);
    Label* outlined = Label::createWithSystemFont("HIH", "Helvetica", 40);
    outlined->enableOutline(Color4B(0, 0, 255, 255), 3);
    // An outline of 3 adds 3 on every side, so each dimension grows by 6.
    EXPECT_EQ(outlined->getContentSize(), Size(plain->getContentSize().width + 6, plain->getContentSize().height + 6));

    SystemFontText::Bitmap pb = plain->renderBitmap(), ob = outlined->renderBitmap();
    Ink pi = inkOf(pb), oi = inkOf(ob);
    EXPECT_NEAR(oi.width(), pi.width() + 6, 1);
    EXPECT_NEAR(oi.height(), pi.height() + 6, 1);
    EXPECT_GT(oi.count, pi.count + 100);
    // The outline sits around the fill: the fill's pixels keep the text colour (white) and the
    // ring just left of the first stem is blue.
    const int midY = (pi.minY + pi.maxY) / 2;
    // The fill moves by 3 in both directions inside the larger bitmap, so a plain pixel (x, y) is
    // found at (x + 3, y + 3). Stepping 2 to the left of the first stem's edge lands within the
    // ring, which is 3 wide.
    const std::uint8_t* ring = &ob.rgba[(std::size_t(midY + 3) * ob.width + (pi.minX + 3 - 2)) * 4];
    EXPECT_GT(ring[2], 200);
    EXPECT_LT(ring[0], 60);
    int whiteFill = 0;
    for (int x = pi.minX; x <= pi.maxX; ++x) {
        const std::uint8_t* q = &ob.rgba[(std::size_t(midY + 3) * ob.width + x + 3) * 4];
        // Counts only pixels fully covered in the plain text that are still pure white; an outline
        // painted over the fill would turn them blue.
        if (pb.alphaAt(x, midY) == 255 && q[0] == 255 && q[1] == 255 && q[2] == 255) ++whiteFill;
    }
    EXPECT_GT(whiteFill, 5);

    // A width of 0 removes the outline completely: the size and every byte of the bitmap match a
    // label that never had one.
    outlined->enableOutline(Color4B(0, 0, 255, 255), 0);
    EXPECT_EQ(outlined->getContentSize(), plain->getContentSize());
    EXPECT_EQ(outlined->renderBitmap().rgba, pb.rgba);
}

TEST_F(LabelTest, ShadowIsAnOffsetCopyBehindTheText) {
    Label* l = Label::createWithSystemFont("I", "Helvetica", 48);
    const Size box = l->getContentSize();
    const Ink plain = inkOf(l->renderBitmap());
    // The offset is in node space with y up, so -5 moves the shadow down. The bitmap grows by 4
    // columns on the right and 5 rows at the bottom.
    l->enableShadow(Color4B(0, 255, 0, 255), Size(4, -5));
    EXPECT_EQ(l->getContentSize(), box); // the shadow does not change the layout
    SystemFontText::Bitmap b = l->renderBitmap();
    EXPECT_EQ(b.width, int(box.width) + 4);
    EXPECT_EQ(b.height, int(box.height) + 5);
    // The origin is the bitmap's lower-left corner relative to the label's, so the renderer can
    // place the larger picture without moving the text.
    EXPECT_EQ(b.origin, Vec2(0, -5));
    // Text at its place (the bitmap's top-left is the box's), shadow right and below.
    const int y = (plain.minY + plain.maxY) / 2;
    const std::uint8_t* text = &b.rgba[(std::size_t(y) * b.width + plain.minX + 1) * 4];
    EXPECT_EQ(text[0], 255);
    EXPECT_EQ(text[1], 255);
    // A fully covered pixel of the stem casts a full shadow where no text covers it.
    SystemFontText::Bitmap unshaded = Label::createWithSystemFont("I", "Helvetica", 48)->renderBitmap();
    ASSERT_EQ(unshaded.alphaAt(plain.maxX - 1, y), 255);
    // The stem pixel at (maxX - 1, y) casts its shadow 4 to the right and 5 rows further down, at
    // column maxX + 3, which is beyond the text's own ink.
    const std::uint8_t* shade = &b.rgba[(std::size_t(y + 5) * b.width + plain.maxX - 1 + 4) * 4];
    EXPECT_EQ(shade[0], 0);
    EXPECT_EQ(shade[1], 255);
    EXPECT_EQ(shade[3], 255);

    l->enableShadow(Color4B(0, 0, 0, 255), Size(2, 2), 3);
    SystemFontText::Bitmap blurred = l->renderBitmap();
    // The blur margin of 3 goes on both sides of the area spanned by the box and its shifted copy.
    // That area is the box plus 2, so the width is box + 2 + 6 and the left edge lies at 0 - 3 =
    // -3.
    EXPECT_EQ(blurred.width, int(box.width) + 2 + 6);
    EXPECT_EQ(blurred.origin, Vec2(-3, -3));
    l->disableShadow();
    EXPECT_EQ(l->renderBitmap().width, int(box.width));
}

} // namespace
} // namespace qx::test
