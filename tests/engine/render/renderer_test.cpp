// The batching renderer: draw calls, the 16-bit index limit, projection and letterboxing,
// premultiplied blending, and bad submissions.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Sprite.h"
#include "tests/support/RenderTest.h"
#include <array>

namespace qx::test {
namespace {

// Draws small scenes or raw triangles through a real GL context, then checks the draw call count,
// pixels read back and logged errors. Most scene tests build a node tree, pass it to render() and
// ask renderer() for the count of that frame. The two tests that submit geometry themselves
// bracket it with beginFrame and endFrame and read the pixels afterwards, since batches may still
// be pending until the frame ends. Pixel coordinates start at the bottom left.
class RendererTest : public RenderTest {};

// Anchors the sprite at its bottom-left corner, so a position is also the first pixel it covers at
// scale 1. The tests' probe coordinates depend on this. The sprite is already in the parent when
// it is returned for further changes.
Sprite* addSprite(Node* parent, Texture* texture, Vec2 position) {
    Sprite* s = Sprite::createWithTexture(texture);
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(position);
    parent->addChild(s);
    return s;
}

TEST_F(RendererTest, SpritesOfOneTextureShareOneDrawCallAndSwitchesSplitBatches) {
    Texture* a = solidTexture(4, 4, Color4B(255, 0, 0, 255));
    Texture* b = solidTexture(4, 4, Color4B(0, 0, 255, 255));
    struct Case {
        const char* name;
        std::string textures; // one letter per sprite, in draw order; '+' is additive blend of a
        unsigned drawCalls;
    };
    // The expected count is the number of runs of equal state in draw order. "aaa+aa" has three
    // runs, aaa, + and aa, although all six sprites share one texture: a blend change alone ends a
    // batch.
    const Case cases[] = {
        {"one texture", std::string(50, 'a'), 1},
        {"interleaved", "ababababab", 10},
        {"grouped", "aaaaabbbbb", 2},
        {"blend change", "aaa+aa", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        for (std::size_t i = 0; i < c.textures.size(); ++i) {
            char k = c.textures[i];
            // i / 16 is an integer division done before the cast, so sprites fall into rows of 16.
            // Sprite 49 lands in column 1 of row 3, at (4, 12).
            Sprite* s = addSprite(root, k == 'b' ? b : a, Vec2(float(i % 16) * 4, float(i / 16) * 4));
            if (k == '+') s->setBlendFunc(BlendFunc::kAdditive);
        }
        render(root);
        EXPECT_EQ(renderer().getDrawCalls(), c.drawCalls);
    }
}

TEST_F(RendererTest, FramesOfOneAtlasAndNestedNodesStillBatch) {
    Texture* atlas =
        makeTexture(8, 8, [](int x, int) { return x < 4 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255); });
    Node* root = Node::create();
    Node* inner = Node::create();
    inner->setPosition(16, 16);
    root->addChild(inner);
    for (int i = 0; i < 20; ++i) {
        // Even sprites take the red left half of the atlas, odd ones the green right half. The
        // rects differ but the texture doesn't, so the batch must hold.
        Sprite* s = Sprite::createWithTexture(atlas, Rect(float(i % 2) * 4, 0, 4, 8));
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(float(i) * 2, 0);
        (i % 3 ? root : inner)->addChild(s);
    }
    Pixels p = render(root);
    // Sprites with a multiple of 3 as index sit under inner, shifted by (16, 16). Sprite 3 is at x
    // 16 + 6 = 22 and covers 22..25, hence the probe at 23. Different parents must not split the
    // batch.
    EXPECT_EQ(renderer().getDrawCalls(), 1u);
    const Color4B red(255, 0, 0, 255), green(0, 255, 0, 255);
    EXPECT_PIXEL(p, 17, 17, red);   // sprite 0, in inner
    EXPECT_PIXEL(p, 23, 17, green); // sprite 3, in inner
    EXPECT_PIXEL(p, 3, 4, green);   // sprite 1
    EXPECT_PIXEL(p, 5, 4, red);     // sprite 2, over sprite 1 (inserted later)
}

TEST_F(RendererTest, ABatchPastTheSixteenBitIndexRangeIsSplitAndDrawsEverything) {
    // One white texture tinted per sprite keeps texture and blend equal throughout, so the index
    // range is the only reason left for a split.
    Texture* white = solidTexture(2, 2, Color4B(255, 255, 255, 255));
    Node* root = Node::create();
    // 16,400 quads are 65,600 vertices: more than 16-bit indices reach.
    const int count = 16400;
    for (int i = 0; i < count; ++i) {
        // The 32 x 32 cells of 2 points are filled 16 times over by 16,384 sprites; the remaining
        // 16 start again in the bottom row.
        Sprite* s = addSprite(root, white, Vec2(float(i % 32) * 2, float((i / 32) % 32) * 2));
        s->setColor(Color3B(0, 0, 80));
    }
    // Both end sprites are picked while all z orders are still equal, so front and back mean first
    // and last added.
    Sprite* first = static_cast<Sprite*>(root->getChildren().front());
    first->setPosition(0, 0);
    first->setColor(Color3B(255, 0, 0));
    // The last one sits alone at the top right, in a colour of its own.
    Sprite* last = static_cast<Sprite*>(root->getChildren().back());
    last->setPosition(62, 62);
    last->setColor(Color3B(0, 255, 0));
    // Later sprites cover the first one's cell; put it on top by z so it stays visible.
    first->setLocalZOrder(1);
    Pixels p = render(root);
    // 16-bit indices reach 65,536 vertices, which is 16,384 quads, so 16 quads are left for a
    // second call. The last sprite and the raised first one are drawn at the very end and belong
    // to that remainder, so their pixels prove that it was drawn too.
    EXPECT_EQ(renderer().getDrawCalls(), 2u);
    EXPECT_PIXEL(p, 63, 63, Color4B(0, 255, 0, 255));
    EXPECT_PIXEL(p, 0, 0, Color4B(255, 0, 0, 255));
    EXPECT_PIXEL(p, 33, 33, Color4B(0, 0, 80, 255));
}

TEST_F(RendererTest, DesignAreaIsLetterboxedAndScaledIntoTheFrame) {
    struct Case {
        Size design, frame;
        // Pixels expected inside the design area and in the bars.
        std::vector<std::pair<int, int>> inside, bars;
    };
    // The scale is the smaller of the two frame to design ratios, and the rest is split evenly.
    // For 64 x 64 in 128 x 64 that is min(2, 1) = 1 with bars of 32, so the design covers x
    // 32..95; the probes at 31 and 96 sit just outside it.
    const Case cases[] = {
        {Size(64, 64), Size(128, 64), {{33, 1}, {64, 32}, {95, 62}}, {{10, 32}, {31, 32}, {96, 32}, {127, 0}}},
        {Size(64, 64), Size(64, 128), {{1, 33}, {32, 64}, {62, 95}}, {{32, 10}, {32, 31}, {32, 96}, {0, 127}}},
        {Size(64, 64), Size(128, 128), {{0, 0}, {127, 127}}, {}},
        // A tall design in a square frame: scale 1, bars left and right.
        {Size(32, 64), Size(64, 64), {{17, 1}, {46, 62}}, {{15, 32}, {48, 32}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.design.width << "x" << c.design.height << " in " << c.frame.width << "x"
                                        << c.frame.height);
        ColorLayer* layer = ColorLayer::create(Color4B(0, 255, 0, 255), c.design.width, c.design.height);
        // Red is the clear colour and the layer is green, so a red probe means that the clear
        // reached the bars and the layer did not.
        Pixels p = render(layer, c.design, c.frame, Color4F(1, 0, 0, 1));
        for (auto [x, y] : c.inside)
            EXPECT_PIXEL(p, x, y, Color4B(0, 255, 0, 255));
        for (auto [x, y] : c.bars)
            EXPECT_PIXEL(p, x, y, Color4B(255, 0, 0, 255));
    }
    // Scale 2: an 8-point sprite at (8, 8) covers pixels 16..31.
    Node* root = Node::create();
    addSprite(root, solidTexture(8, 8, Color4B(0, 0, 255, 255)), Vec2(8, 8));
    Pixels p = render(root, Size(64, 64), Size(128, 128));
    EXPECT_PIXEL(p, 16, 16, Color4B(0, 0, 255, 255));
    EXPECT_PIXEL(p, 31, 31, Color4B(0, 0, 255, 255));
    EXPECT_PIXEL(p, 15, 20, Color4B(0, 0, 0, 255));
    EXPECT_PIXEL(p, 32, 20, Color4B(0, 0, 0, 255));
}

TEST_F(RendererTest, BlendingIsPremultipliedOverWhatIsBehind) {
    struct Case {
        const char* name;
        Color4B texel;        // straight alpha
        std::uint8_t opacity; // of the sprite
        BlendFunc blend;
        Color4B expected; // over opaque red
    };
    // Texels are multiplied by alpha before blending. In "both" the alpha is 128 * 128 / 255 = 64,
    // which gives green 64 and leaves red at 255 - 64 = 191. With blending disabled the
    // premultiplied source replaces the target, alpha included: (0, 0, 128, 128).
    const Case cases[] = {
        {"half transparent texel", Color4B(0, 0, 255, 128), 255, BlendFunc::kPremultiplied, Color4B(127, 0, 128, 255)},
        {"half opacity", Color4B(0, 0, 255, 255), 128, BlendFunc::kPremultiplied, Color4B(127, 0, 128, 255)},
        {"both", Color4B(0, 255, 0, 128), 128, BlendFunc::kPremultiplied, Color4B(191, 64, 0, 255)},
        {"transparent texel", Color4B(0, 255, 0, 0), 255, BlendFunc::kPremultiplied, Color4B(255, 0, 0, 255)},
        {"additive", Color4B(0, 0, 255, 255), 255, BlendFunc::kAdditive, Color4B(255, 0, 255, 255)},
        {"no blending", Color4B(0, 0, 255, 128), 255, BlendFunc::kDisable, Color4B(0, 0, 128, 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColorLayer* root = ColorLayer::create(Color4B(255, 0, 0, 255), 64, 64);
        // The sprite covers pixels 8..23, so the probe at 12 sees the blend and the one at 40 sees
        // the untouched red layer.
        Sprite* s = addSprite(root, solidTexture(16, 16, c.texel), Vec2(8, 8));
        s->setOpacity(c.opacity);
        s->setBlendFunc(c.blend);
        Pixels p = render(root);
        EXPECT_PIXEL(p, 12, 12, c.expected);
        EXPECT_PIXEL(p, 40, 40, Color4B(255, 0, 0, 255));
    }
}

// Untextured draws (layers, shapes) use a program that samples nothing: the very pixels of the
// same colours drawn through a white texture, and they batch with each other, not with sprites.
TEST_F(RendererTest, UntexturedDrawsMatchTheWhiteTextureAndBatchTogether) {
    // The first colour is opaque and the others translucent, so both the unblended and the blended
    // path are compared.
    const Color4B colours[] = {{10, 200, 30, 255}, {255, 255, 255, 77}, {1, 2, 3, 128}, {240, 17, 99, 200}};
    Texture* white = solidTexture(4, 4, Color4B(255, 255, 255, 255));
    for (const Color4B& c : colours) {
        SCOPED_TRACE(describe(c));
        Node* root = Node::create();
        ColorLayer* layer = ColorLayer::create(c, 16, 16);
        layer->setPosition(4, 4);
        root->addChild(layer);
        DrawNode* shape = DrawNode::create();
        // Dividing by 255 turns the byte colour into the float form drawn here; it has to come
        // back as the same byte value, as the comparison below allows no difference.
        shape->drawSolidRect(Vec2(24, 4), Vec2(40, 20), Color4F(c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f));
        root->addChild(shape);
        Sprite* sprite = addSprite(root, white, Vec2(44, 4));
        // The 4 x 4 texture grows to 16 x 16 from its bottom-left corner, matching the layer and
        // the shape. The three start at x 4, 24 and 44, so probes at 12, 32 and 52 hit the same
        // spot in each.
        sprite->setScale(4);
        sprite->setColor(Color3B(c.r, c.g, c.b));
        sprite->setOpacity(c.a);
        // The clear colour is non-zero in all channels, so a blending difference in one of them
        // can show up.
        Pixels p = render(root, Size(64, 64), Size(64, 64), Color4F(0.2f, 0.4f, 0.6f, 1));
        // An opaque layer draws without blending, so apart from the shape.
        EXPECT_EQ(renderer().getDrawCalls(), c.a == 255 ? 3u : 2u)
            << "layer and shape in one call, the sprite in another";
        EXPECT_TRUE(nearColor(p.at(12, 12), p.at(52, 12), 0))
            << describe(p.at(12, 12)) << " / " << describe(p.at(52, 12));
        EXPECT_TRUE(nearColor(p.at(32, 12), p.at(52, 12), 0))
            << describe(p.at(32, 12)) << " / " << describe(p.at(52, 12));
    }
}

// A background (an opaque one-colour layer over the whole design area, drawn first) becomes
// the frame's clear colour: the same picture without a full-screen fill. Anything else is
// drawn as it is.
TEST_F(RendererTest, AnOpaqueBackgroundDrawnFirstBecomesTheClear) {
    const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255);
    struct Case {
        const char* name;
        Rect layer;           // design points
        std::uint8_t opacity; // of the layer
        float rotation;
        Size frame;
        unsigned drawCalls; // with the sprite on top
        std::pair<int, int> probe;
        Color4B atProbe;
    };
    // One call means that the layer became the clear and just the sprite was drawn; two mean that
    // the layer was drawn as well. The turned layer still covers the design area, since its half
    // side of 72 exceeds the area's half diagonal of about 45, yet it is drawn. In the letterboxed
    // case a green clear would spill into the bars, so the probe at x 10 must stay red.
    const Case cases[] = {
        {"opaque over all", Rect(0, 0, 64, 64), 255, 0, Size(64, 64), 1, {40, 40}, kGreen},
        {"larger than the design area", Rect(-10, -10, 90, 80), 255, 0, Size(64, 64), 1, {63, 63}, kGreen},
        {"scaled into a larger frame", Rect(0, 0, 64, 64), 255, 0, Size(128, 128), 1, {120, 120}, kGreen},
        {"translucent", Rect(0, 0, 64, 64), 128, 0, Size(64, 64), 2, {40, 40}, Color4B(127, 128, 0, 255)},
        {"short of an edge", Rect(0, 0, 63, 64), 255, 0, Size(64, 64), 2, {63, 40}, kRed},
        {"turned", Rect(-40, -40, 144, 144), 255, 30, Size(64, 64), 2, {40, 40}, kGreen},
        {"letterboxed", Rect(0, 0, 64, 64), 255, 0, Size(128, 64), 2, {10, 32}, kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColorLayer* layer = ColorLayer::create(kGreen, c.layer.size.width, c.layer.size.height);
        // Placed by its centre so that rotation keeps it over the design area: Rect(-40, -40, 144,
        // 144) is centred on (32, 32), the middle of the 64 x 64 design.
        layer->setAnchorPoint(Vec2(0.5f, 0.5f));
        layer->setPosition(c.layer.origin + Vec2(c.layer.size.width / 2, c.layer.size.height / 2));
        layer->setRotation(c.rotation);
        layer->setOpacity(c.opacity);
        Node* root = Node::create();
        root->addChild(layer);
        addSprite(root, solidTexture(8, 8, kBlue), Vec2(8, 8));
        Pixels p = render(root, Size(64, 64), c.frame, Color4F(1, 0, 0, 1));
        EXPECT_EQ(renderer().getDrawCalls(), c.drawCalls);
        EXPECT_PIXEL(p, c.probe.first, c.probe.second, c.atProbe);
        const int s = int(c.frame.height) / 64; // the sprite, scaled like the design area
        // Finds design point (12, 12), inside the sprite, in the frame. A 128 x 64 frame has s = 1
        // and x = 64 - 32 + 12 = 44; a 128 x 128 frame has s = 2 and x = 64 - 64 + 24 = 24.
        EXPECT_PIXEL(p, int(c.frame.width) / 2 - 32 * s + 12 * s, 12 * s, kBlue);
        // The next frame clears with its own colour again.
        Pixels next = render(nullptr, Size(64, 64), c.frame, Color4F(0, 0, 1, 1));
        // The null root adds no nodes, so the pixel shows the clear alone; green here would mean
        // that the layer's colour had outlived its frame.
        EXPECT_PIXEL(next, c.probe.first, c.probe.second, kBlue);
    }
}

TEST_F(RendererTest, BadSubmissionsAreDroppedWithAnError) {
    // The triangle would cover pixel (5, 5) in white, so black there shows that neither submission
    // was drawn.
    Vertex v[3] = {{{0, 0}, Color4B(255, 255, 255, 255), {}},
                   {{64, 0}, Color4B(255, 255, 255, 255), {}},
                   {{0, 64}, Color4B(255, 255, 255, 255), {}}};
    // Valid indices for three vertices are 0..2, so 3 is the first one out of range.
    const std::uint16_t badIndices[3] = {0, 1, 3};
    // Exactly one vertex over the limit, and submitted with valid indices, so the vertex count is
    // the only thing to reject.
    std::vector<Vertex> tooMany(Renderer::kMaxBatchVertices + 1, v[0]);
    const std::uint16_t fine[3] = {0, 1, 2};
    LogCapture log;
    Renderer& r = renderer();
    r.beginFrame(Rect(0, 0, 64, 64), Size(64, 64), Size(64, 64), Color4F(0, 0, 0, 1));
    r.drawTriangles(nullptr, nullptr, BlendFunc::kPremultiplied, v, 3, badIndices, 3);
    r.drawTriangles(nullptr, nullptr, BlendFunc::kPremultiplied, tooMany.data(), tooMany.size(), fine, 3);
    r.endFrame();
    Pixels p = _gl->read(64, 64);
    EXPECT_EQ(r.getDrawCalls(), 0u);
    EXPECT_PIXEL(p, 5, 5, Color4B(0, 0, 0, 255));
    // Each dropped submission logs one line, and the second is still checked after the first has
    // failed.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.contains("[render] drawTriangles: index 3 out of 3 vertices"));
    EXPECT_TRUE(log.contains("over the limit"));
}

TEST_F(RendererTest, AShaderThatDoesNotCompileGivesNullAndTheCompilerLog) {
    // A valid vertex shader, shared by the fragment case and the successful one, so that a failure
    // there can't come from the vertex stage.
    const std::string vs =
        "precision mediump float; attribute vec2 a_position; void main() { gl_Position = vec4(a_position, 0.0, 1.0); }";
    struct Case {
        const char* name;
        std::string vertex, fragment, message;
    };
    const Case cases[] = {
        {"vertex", "void main() { gl_Position = undefined_thing; }",
         "precision mediump float; void main() { gl_FragColor = vec4(1.0); }", "vertex shader does not compile"},
        {"fragment", vs, "precision mediump float; void main() { gl_FragColor = vec3(1.0); }",
         "fragment shader does not compile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture per case keeps the count at one line: a failed create must report once,
        // not once per stage.
        LogCapture log;
        EXPECT_EQ(ShaderProgram::create(c.vertex, c.fragment), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(c.message)) << log.lines()[0];
        EXPECT_FALSE(ShaderProgram::lastError().empty());
    }
    ShaderProgram* ok = ShaderProgram::create(vs, "precision mediump float; void main() { gl_FragColor = vec4(1.0); }");
    ASSERT_NE(ok, nullptr);
    // A successful create must also clear the error left by the failed cases above.
    EXPECT_TRUE(ShaderProgram::lastError().empty());
    // GL answers -1 for a uniform that the program doesn't have, and neither source declares one.
    EXPECT_EQ(ok->getMvpLocation(), -1);
    EXPECT_GE(renderer().getAlphaTestProgram()->getUniformLocation("u_alphaThreshold"), 0);
}

TEST_F(RendererTest, ATextureDestroyedWhileItsBatchIsPendingIsDrawnFirst) {
    // Submit with a texture, drop it, make a new one (GL may reuse the name), draw with that.
    Renderer& r = renderer();
    r.beginFrame(Rect(0, 0, 64, 64), Size(64, 64), Size(64, 64), Color4F(0, 0, 0, 1));
    // Builds a 16 x 16 quad with its left edge at x, corners in the order bottom left, bottom
    // right, top left, top right. v is 1 along the bottom edge and 0 along the top.
    auto quad = [](float x, Color4B c) {
        std::array<Vertex, 4> q{};
        const Vec2 corners[4] = {{x, 0}, {x + 16, 0}, {x, 16}, {x + 16, 16}};
        const Tex2F uv[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
        for (int i = 0; i < 4; ++i)
            q[i] = {corners[i], c, uv[i]};
        return q;
    };
    const Color4B white(255, 255, 255, 255);
    {
        RefPtr<Texture> red = solidTexture(4, 4, Color4B(255, 0, 0, 255));
        auto q = quad(0, white);
        // The quad is only queued here. The drain drops the pool's reference and the closing brace
        // drops red, which destroys the texture while the frame is still open. The queued quad has
        // to be drawn before that, or it would sample a deleted texture.
        r.drawQuad(red.get(), nullptr, BlendFunc::kPremultiplied, q.data());
        // Pool entry and our reference: drop both so the texture dies now.
        AutoreleasePool::drain();
    }
    // Created after the red one is gone, so GL may give it the same name; a batch still queued
    // under that name would then come out green.
    RefPtr<Texture> green = solidTexture(4, 4, Color4B(0, 255, 0, 255));
    auto q = quad(32, white);
    r.drawQuad(green.get(), nullptr, BlendFunc::kPremultiplied, q.data());
    r.endFrame();
    Pixels p = _gl->read(64, 64);
    // Red at x 8 proves that the first quad kept its own texture; the second covers x 32..47 and
    // is probed at 40.
    EXPECT_PIXEL(p, 8, 8, Color4B(255, 0, 0, 255));
    EXPECT_PIXEL(p, 40, 8, Color4B(0, 255, 0, 255));
}

} // namespace
} // namespace qx::test
