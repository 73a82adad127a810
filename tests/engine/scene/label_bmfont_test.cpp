// Bitmap-font labels with the renderer off: .fnt parsing, glyph placement, wrapping and
// alignment, unknown characters and broken files.
#include "engine/render/BMFont.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "tests/support/RenderTest.h"

namespace qx::test {
namespace {

// A 32x16 page: 'A' 8x10 at (0,0), 'B' 6x12 at (8,0); kerning A->B -2; line height 16.
const char* kTinyFnt = "info face=\"Tiny\" size=16 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 aa=1 "
                       "padding=0,0,0,0 spacing=1,1\n"
                       "common lineHeight=16 base=12 scaleW=32 scaleH=16 pages=1 packed=0\r\n"
                       "page id=0 file=\"tiny page.png\"\n"
                       "chars count=3\n"
                       "char id=65   x=0  y=0 width=8 height=10 xoffset=1 yoffset=2 xadvance=10 page=0 chnl=15\n"
                       "char id=66   x=8  y=0 width=6 height=12 xoffset=0 yoffset=4 xadvance=8  page=0 chnl=15\n"
                       "char id=32   x=0  y=0 width=0 height=0  xoffset=0 yoffset=0 xadvance=5  page=0 chnl=15\n"
                       "kernings count=1\n"
                       "kerning first=65 second=66 amount=-2\n";

// The defaulted comparison is exact on floats. That works here because the fixture's metrics and
// the alignment offsets under test are whole numbers.
struct Quad {
    float x0, y0, x1, y1;
    bool operator==(const Quad&) const = default;
};

// Turns each group of four vertices into one rectangle: vertex 0 supplies the lower-left corner
// and vertex 3 the upper-right one. The other two vertices are not looked at, so a change in
// vertex order shows up here as wrong corners.
std::vector<Quad> quadsOf(const Label* l) {
    std::vector<Quad> out;
    const auto& v = l->getGlyphQuads();
    // Written as i + 3 < size so that an empty list ends the loop at once; size() - 3 would wrap
    // around in unsigned arithmetic.
    for (std::size_t i = 0; i + 3 < v.size(); i += 4)
        out.push_back({v[i].position.x, v[i].position.y, v[i + 3].position.x, v[i + 3].position.y});
    return out;
}

// Each test gets its own directory with the font and its page. As a member, the directory outlives
// TearDown, so the files still exist while the caches are emptied.
class LabelBMFontTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(writeText(_dir.file("tiny.fnt"), kTinyFnt));
        // The image size has to agree with scaleW and scaleH in the font text. The space in the
        // name makes the parser honour the quotes instead of splitting at blanks.
        ASSERT_TRUE(writePng(_dir.file("tiny page.png"), 32, 16, [](int, int) { return Color4B(255, 255, 255, 255); }));
    }
    void TearDown() override {
        // Loaded fonts are kept by path and shared between labels, so they are dropped here,
        // before the base fixture shuts down, to keep one test's fonts out of the next.
        BMFont::purgeCache();
        TextureCache::getInstance()->removeAllTextures();
        EngineTest::TearDown();
    }
    // With the default maxWidth of 0 lines are not wrapped, so "A B" stays on one line.
    Label* make(const std::string& text, TextHAlignment h = TextHAlignment::Left, float maxWidth = 0) {
        return Label::createWithBMFont(_dir.file("tiny.fnt"), text, h, maxWidth);
    }
    TempDir _dir;
};

TEST_F(LabelBMFontTest, ParsesTheFontFile) {
    BMFont* font = BMFont::load(_dir.file("tiny.fnt"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getLineHeight(), 16);
    EXPECT_EQ(font->getBase(), 12);
    EXPECT_EQ(font->getFontSize(), 16);
    EXPECT_EQ(font->getPageSize(), Size(32, 16));
    // The page name in the .fnt is relative and is resolved against the directory of the .fnt
    // itself.
    EXPECT_EQ(font->getPagePath(), _dir.file("tiny page.png"));
    EXPECT_EQ(font->getGlyphCount(), 3u);
    const BMFont::Glyph* b = font->getGlyph(U'B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->x, 8);
    EXPECT_EQ(b->width, 6);
    EXPECT_EQ(b->height, 12);
    EXPECT_EQ(b->yoffset, 4);
    EXPECT_EQ(b->xadvance, 8);
    EXPECT_EQ(font->getGlyph(U'C'), nullptr);
    EXPECT_EQ(font->getKerning(U'A', U'B'), -2);
    // Kerning pairs are ordered: the entry for A then B says nothing about B then A, and a pair
    // without an entry counts as 0.
    EXPECT_EQ(font->getKerning(U'B', U'A'), 0);
    // Loaded once: the same object comes back.
    EXPECT_EQ(BMFont::load(_dir.file("tiny.fnt")), font);
}

TEST_F(LabelBMFontTest, PlacesGlyphsByOffsetAdvanceAndKerning) {
    struct Case {
        const char* text;
        std::vector<Quad> quads; // node space, y up
        Size size;
    };
    // Worked through for "AB": A starts at xoffset 1 and is 8 wide, so x runs 1 to 9; its top is
    // 16 - 2 = 14 and its bottom 14 - 10 = 4. The pen moves to 10 - 2 = 8 for B, whose top is 16 -
    // 4 = 12 and bottom 0. The width is the sum of advances, 8 + 8 = 16, not the right edge of the
    // ink. In "A B" the space adds 5 and separates the pair, so no kerning applies, and it yields
    // no quad.
    const Case cases[] = {
        {"A", {{1, 4, 9, 14}}, Size(10, 16)},
        {"AB", {{1, 4, 9, 14}, {8, 0, 14, 12}}, Size(16, 16)}, // B pulled 2 left by the kerning
        {"BA", {{0, 0, 6, 12}, {9, 4, 17, 14}}, Size(18, 16)},
        {"A B", {{1, 4, 9, 14}, {15, 0, 21, 12}}, Size(23, 16)},
        {"A\nB", {{1, 20, 9, 30}, {0, 0, 6, 12}}, Size(10, 32)},
        {"", {}, Size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Label* l = make(c.text);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(quadsOf(l), c.quads);
        EXPECT_EQ(l->getContentSize(), c.size);
    }
    // Texture coordinates: 'A' is the top-left 8x10 of the 32x16 page (v = 0 is the top row).
    const auto& v = make("A")->getGlyphQuads();
    ASSERT_EQ(v.size(), 4u);
    EXPECT_FLOAT_EQ(v[0].texCoord.u, 0.f);
    EXPECT_FLOAT_EQ(v[0].texCoord.v, 10.f / 16.f);
    EXPECT_FLOAT_EQ(v[3].texCoord.u, 8.f / 32.f);
    EXPECT_FLOAT_EQ(v[3].texCoord.v, 0.f);
}

TEST_F(LabelBMFontTest, WrapsAndAligns) {
    // One "AB" is 16 wide and two with a space are 16 + 5 + 16 = 37, over the limit of 20, so each
    // pair gets its own line. The content width is that of the widest line, 16, not the limit.
    Label* wrapped = make("AB AB AB", TextHAlignment::Left, 20);
    EXPECT_EQ(wrapped->getStringNumLines(), 3);
    EXPECT_EQ(wrapped->getContentSize(), Size(16, 48));
    EXPECT_EQ(quadsOf(wrapped).size(), 6u);

    Label* centred = make("AB\nA", TextHAlignment::Center);
    ASSERT_EQ(quadsOf(centred).size(), 3u);
    EXPECT_EQ(quadsOf(centred)[2].x0, 3 + 1); // (16 - 10) / 2, plus A's xoffset

    Label* boxed = make("A");
    boxed->setDimensions(40, 40);
    boxed->setAlignment(TextHAlignment::Right, TextVAlignment::Bottom);
    EXPECT_EQ(boxed->getContentSize(), Size(40, 40));
    // The line is 10 wide, so right alignment starts it at 40 - 10 = 30 and xoffset 1 puts the ink
    // at 31. At the bottom the line keeps the y values it has without a box, 4 to 14.
    EXPECT_EQ(quadsOf(boxed), (std::vector<Quad>{{31, 4, 39, 14}}));
    boxed->setAlignment(TextHAlignment::Center, TextVAlignment::Center);
    EXPECT_EQ(quadsOf(boxed), (std::vector<Quad>{{16, 16, 24, 26}})); // offsets 15 and 12

    // Lines entirely below a set box height are not drawn.
    Label* clipped = make("A\nA\nA");
    clipped->setDimensions(20, 16);
    // The count covers all lines of the layout, including the two whose glyphs are dropped.
    EXPECT_EQ(clipped->getStringNumLines(), 3);
    EXPECT_EQ(quadsOf(clipped).size(), 1u);
}

// A word of printable ASCII without a box or wrap width (a number, a score) takes a short
// way to its glyphs: it must land where the general layout, which a wrap width wider than
// the text forces, puts it.
TEST_F(LabelBMFontTest, AOneWordLabelIsPlacedAsTheGeneralLayoutPlacesIt) {
    LogCapture log; // the '?' the font lacks
    for (const char* text : {"A", "AB", "BA", "ABBA", "A?B", "??", ""}) {
        for (TextHAlignment h : {TextHAlignment::Left, TextHAlignment::Center, TextHAlignment::Right}) {
            SCOPED_TRACE(testing::Message() << '"' << text << "\" align " << int(h));
            Label* word = make(text, h);
            Label* general = make(text, h, 1000);
            ASSERT_NE(word, nullptr);
            ASSERT_NE(general, nullptr);
            EXPECT_EQ(word->getContentSize(), general->getContentSize());
            EXPECT_EQ(word->getStringNumLines(), general->getStringNumLines());
            EXPECT_EQ(quadsOf(word), quadsOf(general));
        }
    }
}

// Glyphs are placed when they are asked for, the size at once: each change shows, whichever
// is asked first, also when the text moves between the one-word and the general layout.
TEST_F(LabelBMFontTest, GlyphsAndSizeFollowEveryChange) {
    struct Step {
        const char* text;
        Size box; // setDimensions before the text
        bool sizeFirst;
        std::vector<Quad> quads;
        Size size;
    };
    const Step steps[] = {
        {"AB", {}, true, {{1, 4, 9, 14}, {8, 0, 14, 12}}, Size(16, 16)},
        {"AB", {}, false, {{1, 4, 9, 14}, {8, 0, 14, 12}}, Size(16, 16)}, // the same text again
        {"BA", {}, false, {{0, 0, 6, 12}, {9, 4, 17, 14}}, Size(18, 16)},
        {"A\nB", {}, true, {{1, 20, 9, 30}, {0, 0, 6, 12}}, Size(10, 32)},
        {"A", {}, false, {{1, 4, 9, 14}}, Size(10, 16)},
        {"A", {40, 40}, true, {{1, 28, 9, 38}}, Size(40, 40)}, // boxed: the general layout
        {"B", {}, true, {{0, 0, 6, 12}}, Size(8, 16)},
        {"", {}, false, {}, Size()},
        {"B", {}, false, {{0, 0, 6, 12}}, Size(8, 16)},
    };
    Label* l = make("A");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(quadsOf(l), (std::vector<Quad>{{1, 4, 9, 14}}));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        l->setDimensions(s.box.width, s.box.height);
        l->setString(s.text);
        if (s.sizeFirst) {
            EXPECT_EQ(l->getContentSize(), s.size);
        }
        EXPECT_EQ(quadsOf(l), s.quads);
        EXPECT_EQ(l->getContentSize(), s.size);
    }
}

TEST_F(LabelBMFontTest, UnknownCharactersAreSkippedWithOneWarningPerFont) {
    // Declared before the first label so that the warning is caught whether it comes from loading,
    // layout or a later label.
    LogCapture log;
    Label* l = make("A?B\xFF");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(quadsOf(l).size(), 2u);
    Label* again = make("??");
    EXPECT_TRUE(quadsOf(again).empty());
    // A line made only of skipped characters has no width but keeps its line height, unlike empty
    // text, whose size is zero both ways.
    EXPECT_EQ(again->getContentSize(), Size(0, 16));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("U+003F"));
}

TEST_F(LabelBMFontTest, BrokenFilesGiveNullAndOneMessage) {
    auto pageless = std::string(kTinyFnt);
    // 13 is the length of "tiny page.png", so the surrounding quotes stay in place and only the
    // name changes.
    pageless.replace(pageless.find("tiny page.png"), 13, "nothing.png");
    struct Case {
        const char* name;
        std::string fnt; // written as broken.fnt unless empty
        std::string png; // written as "tiny page.png" replacement when not empty
        std::string expectedInLog;
    };
    const std::string tiny = kTinyFnt;
    // An empty fnt text means no file at all, which is why the "empty file" case holds a single
    // space. The cut files keep their count lines, so the loader can compare the announced number
    // with what it read.
    const Case cases[] = {
        {"missing file", "", "", "not found"},
        {"cut in the glyphs", tiny.substr(0, tiny.find("char id=66")), "", "cut short: 1 of 3 glyphs"},
        {"cut in the kerning pairs", tiny.substr(0, tiny.find("kerning first")), "", "0 of 1 kerning pairs"},
        {"missing page image", pageless, "", "nothing.png"},
        {"not a BMFont", "hello world\nthis is text\n", "", "not a BMFont"},
        {"binary BMFont", std::string("BMF\x03\x01\x02", 6), "", "binary"},
        {"no page line", "common lineHeight=16 base=12 scaleW=32 scaleH=16 pages=1\nchar id=65 x=0\n", "", "no page"},
        {"empty file", " ", "", "not a BMFont"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one path, so a file left by an earlier case must be removed for the
        // "missing file" case. The shared path also requires that a failed load is not remembered,
        // or later cases would not report their own reason.
        if (!c.fnt.empty())
            ASSERT_TRUE(writeText(_dir.file("broken.fnt"), c.fnt));
        else
            std::remove(_dir.file("broken.fnt").c_str());
        LogCapture log;
        EXPECT_EQ(Label::createWithBMFont(_dir.file("broken.fnt"), "AB"), nullptr);
        // Exactly one line: neither the font loader nor the label may add a second message for the
        // same failure.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(c.expectedInLog)) << log.lines()[0];
    }
    // A page that is not an image: the image loader reports it, once.
    ASSERT_TRUE(writeText(_dir.file("junk.fnt"),
                          std::string(kTinyFnt).replace(std::string(kTinyFnt).find("tiny page.png"), 13, "junk.png")));
    ASSERT_TRUE(writeText(_dir.file("junk.png"), "not a png"));
    LogCapture log;
    EXPECT_EQ(Label::createWithBMFont(_dir.file("junk.fnt"), "AB"), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(LabelBMFontTest, BadGlyphLinesAreIgnored) {
    std::string fnt = kTinyFnt;
    // The first line fails because 30 + 8 = 38 exceeds the page width of 32. These lines come
    // after the kerning section and go beyond "chars count=3", so neither their position nor the
    // extra number may make the load fail.
    fnt += "char id=67 x=30 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0\n" // past the page
           "char id=68 x=0 y=0 width=-3 height=8 xoffset=0 yoffset=0 xadvance=8 page=0\n" // negative size
           "char id=69 x=0 y=0 width=3 height=3 xoffset=0 yoffset=0 xadvance=4 page=1\n"; // other page
    ASSERT_TRUE(writeText(_dir.file("bad.fnt"), fnt));
    LogCapture log;
    BMFont* font = BMFont::load(_dir.file("bad.fnt"));
    ASSERT_NE(font, nullptr);
    // The three good glyphs survive; a bad line costs only its own glyph and not the font.
    EXPECT_EQ(font->getGlyphCount(), 3u);
    EXPECT_EQ(font->getGlyph(U'C'), nullptr);
    EXPECT_EQ(log.lines().size(), 2u); // one for the other page, one for the invalid glyphs
}

} // namespace
} // namespace qx::test
