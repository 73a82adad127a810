// Labels on the offscreen GL context: the drawn pixels of system-font and bitmap-font text.
#include "engine/render/BMFont.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Label.h"
#include "tests/support/RenderTest.h"

namespace qx::test {
namespace {

const Size kFrame(256, 128);
const Color4B kBlack(0, 0, 0, 255);

class LabelDrawTest : public RenderTest {
protected:
    void TearDown() override {
        BMFont::purgeCache();
        RenderTest::TearDown();
    }
    // The label at (x, y) by its bottom-left corner, in a root of its own.
    Node* place(Label* l, float x = 10, float y = 10) {
        Node* root = Node::create();
        l->setAnchorPoint(Vec2(0, 0));
        l->setPosition(x, y);
        root->addChild(l);
        return root;
    }
    Pixels draw(Node* root) { return render(root, kFrame, kFrame); }
};

// Every pixel of the frame inside the label shows its bitmap over black (white text), and
// nothing is drawn outside.
void expectFrameShowsBitmap(const Pixels& frame, const SystemFontText::Bitmap& b, int left, int bottom) {
    int mismatches = 0, lit = 0, litOutside = 0;
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            const Color4B p = frame.at(x, y);
            const int bx = x - left, by = b.height - 1 - (y - bottom);
            const bool inside = bx >= 0 && by >= 0 && bx < b.width && by < b.height;
            if (!inside) {
                litOutside += p.r > 0 || p.g > 0 || p.b > 0;
                continue;
            }
            const std::uint8_t* q = &b.rgba[(std::size_t(by) * b.width + bx) * 4];
            mismatches += !nearColor(p, Color4B(q[0], q[1], q[2], 255), 3);
            lit += p.r > 128;
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(litOutside, 0);
    EXPECT_GT(lit, 50);
}

TEST_F(LabelDrawTest, TextInEveryScriptIsDrawnAsRendered) {
    const char* texts[] = {"Hello", "Привет", "こんにちは世界", "안녕하세요"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Label* l = Label::createWithSystemFont(text, "Helvetica", 24);
        Node* root = place(l);
        SystemFontText::Bitmap b = l->renderBitmap();
        ASSERT_FALSE(b.isEmpty());
        expectFrameShowsBitmap(draw(root), b, 10, 10);
        EXPECT_EQ(renderer().getDrawCalls(), 1u);
    }
}

TEST_F(LabelDrawTest, NodeColourAndOpacityTintTheText) {
    Label* l = Label::createWithSystemFont("I", "Helvetica", 48);
    Node* root = place(l);
    SystemFontText::Bitmap b = l->renderBitmap();
    int sx = -1, sy = -1; // a fully covered pixel of the stem
    for (int y = 0; y < b.height && sx < 0; ++y)
        for (int x = 0; x < b.width && sx < 0; ++x)
            if (b.alphaAt(x, y) == 255 && b.alphaAt(x + 1, y) == 255 && b.alphaAt(x, y + 1) == 255) sx = x, sy = y;
    ASSERT_GE(sx, 0);
    const int px = 10 + sx, py = 10 + b.height - 1 - sy;

    l->setColor(Color3B(255, 0, 0));
    l->setOpacity(128);
    EXPECT_PIXEL(draw(root), px, py, Color4B(128, 0, 0, 255));
    l->setOpacity(255);
    l->setTextColor(Color4B(0, 255, 255, 255)); // red node colour times cyan text: black
    EXPECT_PIXEL(draw(root), px, py, kBlack);
    l->setColor(Color3B(255, 255, 255));
    EXPECT_PIXEL(draw(root), px, py, Color4B(0, 255, 255, 255));
}

TEST_F(LabelDrawTest, TheTextureIsMadeOnlyWhenTheTextChanges) {
    Label* l = Label::createWithSystemFont("Score 10", "Helvetica", 24);
    Node* root = place(l);
    EXPECT_EQ(l->getTexture(), nullptr); // nothing drawn yet
    draw(root);
    Texture* first = l->getTexture();
    ASSERT_NE(first, nullptr);
    draw(root);
    l->setColor(Color3B(255, 0, 0));
    l->setOpacity(100);
    l->setString("Score 10");
    draw(root);
    EXPECT_EQ(l->getTexture(), first);
    l->setString("Score 11");
    draw(root);
    EXPECT_NE(l->getTexture(), first);
    EXPECT_NE(l->getTexture(), nullptr);
}

TEST_F(LabelDrawTest, ShadowIsDrawnBehindAtItsOffset) {
    Label* l = Label::createWithSystemFont("Ij", "Helvetica", 40);
    l->setTextColor(Color4B(255, 0, 0, 255));
    l->enableShadow(Color4B(0, 255, 0, 255), Size(6, -6), 1);
    Node* root = place(l, 20, 20);
    SystemFontText::Bitmap b = l->renderBitmap();
    ASSERT_EQ(b.origin, Vec2(-1, -7));
    Pixels p = draw(root);
    // The bitmap reaches 1 left of and 7 below the label's corner.
    expectFrameShowsBitmap(p, b, 20 - 1, 20 - 7);
    int green = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            green += p.at(x, y).g > 200;
    EXPECT_GT(green, 30);
}

TEST_F(LabelDrawTest, EmptyLabelDrawsNothing) {
    Label* l = Label::createWithSystemFont("", "Helvetica", 24);
    Node* root = place(l);
    Pixels p = draw(root);
    EXPECT_EQ(renderer().getDrawCalls(), 0u);
    EXPECT_PIXEL(p, 12, 12, kBlack);
}

TEST_F(LabelDrawTest, BitmapFontGlyphsAreOneBatchInTheirColours) {
    TempDir dir;
    // 'A' at (0,0) 8x10, 'B' at (8,0) 6x12 on a 16x16 page; white glyphs, the rest clear.
    ASSERT_TRUE(writeText(dir.file("f.fnt"),
                          "info face=\"T\" size=16\ncommon lineHeight=16 base=12 scaleW=16 scaleH=16 pages=1\n"
                          "page id=0 file=\"f.png\"\n"
                          "char id=65 x=0 y=0 width=8 height=10 xoffset=1 yoffset=2 xadvance=10 page=0\n"
                          "char id=66 x=8 y=0 width=6 height=12 xoffset=0 yoffset=4 xadvance=8 page=0\n"
                          "kerning first=65 second=66 amount=-2\n"));
    ASSERT_TRUE(writePng(dir.file("f.png"), 16, 16, [](int x, int y) {
        bool glyph = (x < 8 && y < 10) || (x >= 8 && x < 14 && y < 12);
        return glyph ? Color4B(255, 255, 255, 255) : Color4B(0, 0, 0, 0);
    }));
    Label* l = Label::createWithBMFont(dir.file("f.fnt"), "AB\nAB");
    ASSERT_NE(l, nullptr);
    l->setTextColor(Color4B(255, 255, 0, 255));
    Node* root = place(l, 20, 20);
    Pixels p = draw(root);
    EXPECT_EQ(renderer().getDrawCalls(), 1u);
    // Second line (bottom): A covers x 21..28, y 24..33; B x 28..33, y 20..31 (with the kerning).
    EXPECT_PIXEL(p, 23, 26, Color4B(255, 255, 0, 255));
    EXPECT_PIXEL(p, 31, 21, Color4B(255, 255, 0, 255));
    EXPECT_PIXEL(p, 20, 26, kBlack);                         // left of A's xoffset
    EXPECT_PIXEL(p, 35, 26, kBlack);                         // past B
    EXPECT_PIXEL(p, 23, 26 + 16, Color4B(255, 255, 0, 255)); // first line, one line height up

    l->setOpacity(128);
    l->enableShadow(Color4B(255, 0, 0, 255), Size(40, -1));
    p = draw(root);
    EXPECT_EQ(renderer().getDrawCalls(), 1u);
    EXPECT_PIXEL(p, 23, 26, Color4B(128, 128, 0, 255));
    EXPECT_PIXEL(p, 63, 25, Color4B(128, 0, 0, 255)); // the shadow, at the label's opacity
    EXPECT_PIXEL(p, 63, 34, kBlack);

    // A number-like text drawn, changed, set again unchanged: each frame shows the text set.
    l->disableShadow();
    l->setOpacity(255);
    l->setString("A");
    p = draw(root);
    EXPECT_PIXEL(p, 27, 32, Color4B(255, 255, 0, 255)); // A: x 21..28, y 24..33
    EXPECT_PIXEL(p, 22, 21, kBlack);
    l->setString("B");
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        p = draw(root);
        EXPECT_PIXEL(p, 27, 32, kBlack);
        EXPECT_PIXEL(p, 22, 21, Color4B(255, 255, 0, 255)); // B: x 20..25, y 20..31
        l->setString("B");
    }
}

} // namespace
} // namespace qx::test
