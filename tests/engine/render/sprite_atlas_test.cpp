// Plist atlases: frames drawn at their place (plain, rotated, trimmed), and bad input
// (missing or malformed files, unknown frames) giving null/false and one error line.
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/RadialProgress.h"
#include "engine/scene/Sprite.h"
#include "tests/support/RenderTest.h"

namespace qx::test {
namespace {

const Color4B kBlack(0, 0, 0, 255), kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255),
    kWhite(255, 255, 255, 255), kYellow(255, 255, 0, 255);

// The 8 x 4 picture that the "rotated" frame holds (x, y from the top-left):
// top-left blue, top-right white, bottom-left red, bottom-right green.
Color4B rotatedSource(int x, int y) {
    if (y < 2) return x < 4 ? kBlue : kWhite;
    return x < 4 ? kRed : kGreen;
}

// A 32 x 32 atlas:
//  "plain"   {{0,0},{8,8}}   yellow
//  "rotated" {{8,0},{8,4}}   the picture above turned 90 degrees clockwise: 4 wide, 8 high
//  "trimmed" {{16,0},{8,8}}  red, cut out of a 16 x 16 original at x 2..10, y 1..9 (from the top)
//  "glass"   {{24,0},{8,8}}  blue at half alpha (straight, as PNG files are)
Color4B atlasPixel(int x, int y) {
    if (x < 8 && y < 8) return kYellow;
    if (x >= 8 && x < 12 && y < 8) {
        // Turning W x H clockwise sends (c, r) to (H - 1 - r, c): invert that.
        int col = x - 8, row = y;
        return rotatedSource(row, 4 - 1 - col);
    }
    if (x >= 16 && x < 24 && y < 8) return kRed;
    if (x >= 24 && y < 8) return Color4B(0, 0, 255, 128); // "glass"
    return Color4B(0, 0, 0, 0);
}

class SpriteAtlasTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(writePng(_dir.file("atlas.png"), 32, 32, atlasPixel));
        ASSERT_TRUE(
            writeText(_dir.file("atlas.plist"), atlasPlist({{"plain", "{{0,0},{8,8}}"},
                                                            {"rotated", "{{8,0},{8,4}}", "{0,0}", true},
                                                            // Centre (6, 11) y up against the original's (8, 8).
                                                            {"trimmed", "{{16,0},{8,8}}", "{-2,3}", false, "{16,16}"},
                                                            {"glass", "{{24,0},{8,8}}"}},
                                                           "atlas.png")));
    }
    TempDir _dir;
};

TEST_F(SpriteAtlasTest, FramesDrawWhereTheAtlasSaysIncludingRotatedAndTrimmedOnes) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile(_dir.file("atlas.plist")));
    EXPECT_EQ(cache->getSpriteFrameCount(), 4u);
    EXPECT_TRUE(cache->getSpriteFrameByName("rotated")->isRotated());

    Node* root = Node::create();
    auto place = [root](const char* name, Vec2 at) {
        Sprite* s = Sprite::createWithSpriteFrameName(name);
        EXPECT_NE(s, nullptr) << name;
        if (!s) return s;
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(at);
        s->getTexture()->setLinearFilter(false);
        root->addChild(s);
        return s;
    };
    Sprite* plain = place("plain", Vec2(0, 0));
    Sprite* rotated = place("rotated", Vec2(16, 0));
    Sprite* trimmed = place("trimmed", Vec2(32, 32));
    ASSERT_TRUE(plain && rotated && trimmed);
    EXPECT_EQ(rotated->getContentSize(), Size(8, 4));
    EXPECT_EQ(trimmed->getContentSize(), Size(16, 16));

    Pixels p = render(root);
    EXPECT_PIXEL(p, 4, 4, kYellow);
    // The rotated frame shows the picture upright: 8 wide, 4 high at (16, 0).
    EXPECT_PIXEL(p, 17, 3, kBlue);
    EXPECT_PIXEL(p, 22, 3, kWhite);
    EXPECT_PIXEL(p, 17, 0, kRed);
    EXPECT_PIXEL(p, 22, 0, kGreen);
    EXPECT_PIXEL(p, 18, 5, kBlack);
    // The trimmed frame fills x 2..10 and y 7..15 of its 16 x 16 box (y up).
    EXPECT_PIXEL(p, 32 + 2, 32 + 7, kRed);
    EXPECT_PIXEL(p, 32 + 9, 32 + 14, kRed);
    EXPECT_PIXEL(p, 32 + 1, 32 + 10, kBlack);
    EXPECT_PIXEL(p, 32 + 10, 32 + 10, kBlack);
    EXPECT_PIXEL(p, 32 + 5, 32 + 6, kBlack);
    EXPECT_PIXEL(p, 32 + 5, 32 + 15, kBlack);

    // A trimmed frame flipped mirrors its place in the box too: x 6..14.
    trimmed->setFlippedX(true);
    p = render(root);
    EXPECT_PIXEL(p, 32 + 13, 32 + 10, kRed);
    EXPECT_PIXEL(p, 32 + 6, 32 + 10, kRed);
    EXPECT_PIXEL(p, 32 + 4, 32 + 10, kBlack);

    // Frames of one atlas batch, and switching a sprite's frame takes the new size.
    EXPECT_EQ(renderer().getDrawCalls(), 1u);
    EXPECT_TRUE(plain->setSpriteFrame("trimmed"));
    EXPECT_EQ(plain->getContentSize(), Size(16, 16));
    EXPECT_TRUE(plain->isFrameDisplayed(cache->getSpriteFrameByName("trimmed")));
}

TEST_F(SpriteAtlasTest, ImageFilesArePremultipliedOnLoad) {
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(_dir.file("atlas.plist")));
    ColorLayer* root = ColorLayer::create(Color4B(255, 0, 0, 255), 64, 64);
    Sprite* glass = Sprite::createWithSpriteFrameName("glass");
    ASSERT_NE(glass, nullptr);
    glass->setPosition(32, 32);
    root->addChild(glass);
    Pixels p = render(root);
    // Half-transparent blue over red: (255 * 127/255, 0, 128).
    EXPECT_PIXEL(p, 32, 32, Color4B(127, 0, 128, 255));
}

TEST_F(SpriteAtlasTest, LoadingTwiceKeepsOneTextureAndRemovalByFileDropsItsFrames) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile(_dir.file("atlas.plist")));
    ASSERT_TRUE(cache->addSpriteFramesWithFile(_dir.file("atlas.plist")));
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 1u);
    EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(_dir.file("atlas.plist")));
    // A frame replaced by code survives removal of the file's frames.
    cache->addSpriteFrame(SpriteFrame::create(solidTexture(4, 4, kRed), Rect(0, 0, 4, 4)), "plain");
    cache->removeSpriteFramesFromFile(_dir.file("atlas.plist"));
    EXPECT_EQ(cache->getSpriteFrameByName("rotated"), nullptr);
    ASSERT_NE(cache->getSpriteFrameByName("plain"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("plain")->getRect().size, Size(4, 4));
}

TEST_F(SpriteAtlasTest, BadAtlasesFailWithOneErrorLine) {
    struct Case {
        const char* name;
        std::string plist; // written to bad.plist; empty: not written at all
        std::string message;
    };
    const Case cases[] = {
        {"missing file", "", "sprite atlas not found"},
        {"not XML", "<plist><dict><key>frames", "is not valid XML"},
        {"no frames", "<plist><dict><key>metadata</key><dict/></dict></plist>", "has no frames dictionary"},
        {"format 3", atlasPlist({{"plain", "{{0,0},{8,8}}"}}, "atlas.png", 3), "has format 3"},
        {"missing texture", atlasPlist({{"plain", "{{0,0},{8,8}}"}}, "gone.png"), "gone.png' of sprite atlas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = _dir.file(std::string(c.name) + ".plist");
        if (!c.plist.empty()) {
            ASSERT_TRUE(writeText(path, c.plist));
        }
        LogCapture log;
        EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(path));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("[render]")) << log.lines()[0];
        EXPECT_TRUE(log.contains(c.message)) << log.lines()[0];
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameCount(), 0u);
    }
}

TEST_F(SpriteAtlasTest, BadFrameEntriesAreSkippedAndTheRestLoads) {
    ASSERT_TRUE(writeText(_dir.file("mixed.plist"),
                          atlasPlist({{"good", "{{0,0},{8,8}}"},
                                      {"outside", "{{28,28},{8,8}}"},
                                      {"rotatedOutside", "{{0,26},{8,4}}", "{0,0}", true}, // fits only unrotated
                                      {"garbled", "{{0,0},{8}}"},
                                      {"empty", "{{0,0},{0,8}}"}},
                                     "atlas.png")));
    LogCapture log;
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(_dir.file("mixed.plist")));
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    EXPECT_NE(cache->getSpriteFrameByName("good"), nullptr);
    for (const char* bad : {"outside", "rotatedOutside", "garbled", "empty"}) {
        EXPECT_EQ(cache->getSpriteFrameByName(bad), nullptr) << bad;
        EXPECT_TRUE(log.contains(std::string("frame '") + bad + "'")) << bad;
    }
}

TEST_F(SpriteAtlasTest, CreatingFromMissingThingsGivesNullAndOneErrorLine) {
    ASSERT_TRUE(writeText(_dir.file("broken.png"), "this is not a picture"));
    ASSERT_TRUE(writePng(_dir.file("huge.png"), Texture::kMaxSize + 1, 1, [](int, int) { return kRed; }));
    struct Case {
        const char* name;
        std::function<Node*()> create;
        std::string message;
    };
    const std::string dir = _dir.path();
    const Case cases[] = {
        {"unknown frame", [] { return Sprite::createWithSpriteFrameName("no_such_frame"); },
         "'no_such_frame' not found"},
        {"missing file", [] { return Sprite::create("no_such_file.png"); }, "image not found: 'no_such_file.png'"},
        {"undecodable file", [dir] { return Sprite::create(dir + "/broken.png"); }, "cannot decode image"},
        {"image over the size limit", [dir] { return Sprite::create(dir + "/huge.png"); }, "over the texture limit"},
        {"null texture", [] { return Sprite::createWithTexture(nullptr); }, "null texture"},
        {"rect outside the texture",
         [] { return Sprite::createWithTexture(solidTexture(8, 8, kRed), Rect(4, 4, 8, 8)); },
         "outside its 8x8 texture"},
        {"null frame", [] { return Sprite::createWithSpriteFrame(nullptr); }, "null sprite frame"},
        {"nine-slice of an unknown frame", [] { return NineSliceSprite::createWithSpriteFrameName("nope"); },
         "'nope' not found"},
        {"nine-slice of a missing file", [] { return NineSliceSprite::create("nope.png"); }, "image not found"},
        {"progress without a sprite", [] { return RadialProgress::create(nullptr); }, "null sprite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_EQ(c.create(), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains("[render]")) << log.lines()[0];
        EXPECT_TRUE(log.contains(c.message)) << log.lines()[0];
    }
    // A sprite keeps its frame when asked for one that does not exist.
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(_dir.file("atlas.plist")));
    Sprite* s = Sprite::createWithSpriteFrameName("plain");
    ASSERT_NE(s, nullptr);
    LogCapture log;
    EXPECT_FALSE(s->setSpriteFrame("missing"));
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(s->isFrameDisplayed(SpriteFrameCache::getInstance()->getSpriteFrameByName("plain")));
}

} // namespace
} // namespace qx::test
