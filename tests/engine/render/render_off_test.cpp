// With the renderer off (logic tests, --no-render) there is no GL context at all: textures
// keep their sizes, atlases load, nodes draw into nothing, and nothing touches GL.
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/RadialProgress.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/support/RenderTest.h"

namespace qx::test {
namespace {

// Runs textures, atlases, nodes and capture calls with the renderer disabled and no GL active, and
// checks what they still deliver. The fixture asserts that state first and empties the texture and
// sprite frame caches before and after a test, so entries can't carry over. One test follows a PNG
// through the texture cache, an atlas and sprites, looking at sizes. The other steps a scene
// through the engine, then draws it by hand, and expects zero draw calls.
class RenderOffTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can't pass by
        // accident with a live renderer.
        ASSERT_FALSE(Engine::getInstance()->getRenderer()->isEnabled());
        ASSERT_FALSE(Renderer::isGLActive());
        TextureCache::getInstance()->removeAllTextures();
        SpriteFrameCache::getInstance()->removeAllSpriteFrames();
    }
    void TearDown() override {
        TextureCache::getInstance()->removeAllTextures();
        SpriteFrameCache::getInstance()->removeAllSpriteFrames();
        EngineTest::TearDown();
    }
    TempDir _dir;
};

TEST_F(RenderOffTest, TexturesAndAtlasesKeepTheirSizesWithoutGL) {
    ASSERT_TRUE(writePng(_dir.file("atlas.png"), 48, 20, [](int, int) { return Color4B(1, 2, 3, 255); }));
    // Frame b has a 6 x 4 rect but ends with {9,7}; the sprite made from it must report 9 x 7, not
    // the size of its rect.
    ASSERT_TRUE(writeText(
        _dir.file("atlas.plist"),
        atlasPlist({{"a", "{{0,0},{10,12}}"}, {"b", "{{10,0},{6,4}}", "{1,0}", true, "{9,7}"}}, "atlas.png")));
    Texture* t = TextureCache::getInstance()->addImage(_dir.file("atlas.png"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 48);
    EXPECT_EQ(t->getPixelsHigh(), 20);
    // GL never hands out 0 as a texture name, so 0 shows that none was generated.
    EXPECT_EQ(t->getName(), 0u);

    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(_dir.file("atlas.plist")));
    Sprite* a = Sprite::createWithSpriteFrameName("a");
    Sprite* b = Sprite::createWithSpriteFrameName("b");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->getContentSize(), Size(10, 12));
    EXPECT_EQ(b->getContentSize(), Size(9, 7));
    EXPECT_EQ(a->getTexture(), t); // the atlas shares the cached texture

    // Still validated against the size: a rect outside the texture is refused.
    LogCapture log;
    // The rect ends at x 40 + 10 = 50, past the 48 pixel width, while its height fits; only the
    // width can cause the refusal.
    EXPECT_EQ(Sprite::createWithTexture(t, Rect(40, 0, 10, 10)), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);

    // Textures from pixels too.
    std::vector<std::uint8_t> pixels(7 * 3 * 4, 255);
    // The buffer holds 7 * 3 pixels of four bytes each, 84 in total.
    Texture* made = Texture::createWithRGBA(pixels.data(), 7, 3);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getContentSize(), Size(7, 3));
}

TEST_F(RenderOffTest, FramesOfEveryNodeKindRunWithoutDrawingAnything) {
    ASSERT_TRUE(writePng(_dir.file("img.png"), 16, 16, [](int, int) { return Color4B(255, 255, 255, 255); }));
    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::create(_dir.file("img.png"));
    ASSERT_NE(sprite, nullptr);
    scene->addChild(sprite);
    DrawNode* draw = DrawNode::create();
    draw->drawDot(Vec2(10, 10), 5, Color4F(1, 1, 1, 1));
    ClippingNode* clip = ClippingNode::create(draw);
    clip->setAlphaThreshold(0.5f);
    clip->addChild(NineSliceSprite::create(_dir.file("img.png")));
    scene->addChild(clip);
    RadialProgress* progress = RadialProgress::create(Sprite::create(_dir.file("img.png")));
    ASSERT_NE(progress, nullptr);
    progress->setPercentage(50);
    scene->addChild(progress);
    Engine::getInstance()->runWithScene(scene);
    // Starts after the scene is built, so it records just the engine steps, the manual frame and
    // the calls that follow.
    LogCapture log;
    step(3);
    // The engine skips drawing while off; a caller that draws anyway reaches no GL either.
    Renderer& r = *Engine::getInstance()->getRenderer();
    r.beginFrame(Rect(0, 0, 64, 64), Size(64, 64), Size(64, 64), Color4F(0, 0, 0, 1));
    scene->visit(r, AffineTransform::identity());
    r.endFrame();
    // Must stay ahead of the capture calls below: they write to this same log, which would then no
    // longer be empty.
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(Engine::getInstance()->getRenderer()->getDrawCalls(), 0u);
    // No GL objects and nothing to capture.
    EXPECT_EQ(ShaderProgram::create("void main(){}", "void main(){}"), nullptr);
    EXPECT_EQ(Engine::getInstance()->getRenderer()->getDefaultProgram(), nullptr);
    EXPECT_TRUE(ScreenCapture::readPixels(0, 0, 4, 4).empty());
    EXPECT_FALSE(ScreenCapture::saveFrameToPNG(_dir.file("x.png"), 4, 4));
    EXPECT_TRUE(log.contains("the renderer is off"));
}

} // namespace
} // namespace qx::test
