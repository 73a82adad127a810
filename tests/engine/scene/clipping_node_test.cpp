// ClippingNode: normal and inverted masks, alpha threshold with a partly transparent sprite as
// the stencil, nesting, and the stencil state left clean for what follows.
#include "engine/base/RefPtr.h"
#include "engine/core/Engine.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "tests/support/RenderTest.h"

namespace qx::test {
namespace {

const Color4B kBlack(0, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kRed(255, 0, 0, 255);

class ClippingNodeTest : public RenderTest {};

DrawNode* rectStencil(float x0, float y0, float x1, float y1) {
    DrawNode* d = DrawNode::create();
    d->drawSolidRect(Vec2(x0, y0), Vec2(x1, y1), Color4F(1, 1, 1, 1));
    return d;
}

TEST_F(ClippingNodeTest, ChildrenShowInsideTheStencilOrOutsideWhenInverted) {
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted" : "normal");
        Node* root = Node::create();
        // Drawn before the clipping node, and batchable with its stencil: must stay unclipped.
        ColorLayer* before = ColorLayer::create(Color4B(255, 0, 0, 255), 64, 4);
        root->addChild(before);
        // The stencil lives in the clipping node's space: local 8..40 is world 16..48 in x.
        ClippingNode* clip = ClippingNode::create(rectStencil(8, 16, 40, 48));
        clip->setPosition(8, 0);
        clip->setInverted(inverted);
        ColorLayer* content = ColorLayer::create(Color4B(0, 255, 0, 255), 64, 56);
        content->setPosition(-8, 8);
        clip->addChild(content);
        root->addChild(clip);
        Pixels p = render(root);
        const Color4B in = inverted ? kBlack : kGreen, out = inverted ? kGreen : kBlack;
        EXPECT_PIXEL(p, 32, 32, in);
        EXPECT_PIXEL(p, 17, 17, in);
        EXPECT_PIXEL(p, 46, 46, in);
        EXPECT_PIXEL(p, 14, 32, out);
        EXPECT_PIXEL(p, 50, 32, out);
        EXPECT_PIXEL(p, 32, 8, out);
        EXPECT_PIXEL(p, 32, 56, out);
        EXPECT_PIXEL(p, 2, 2, kRed);
        EXPECT_PIXEL(p, 32, 2, kRed);
    }
}

TEST_F(ClippingNodeTest, AlphaThresholdLetsTransparentStencilPixelsThrough) {
    // A 32 x 32 stencil sprite at 16..48: its left half is fully transparent, its right half
    // opaque, and a quarter-alpha band in the middle.
    Texture* mask = makeTexture(32, 32, [](int x, int) {
        if (x < 12) return Color4B(255, 255, 255, 0);
        if (x < 20) return Color4B(255, 255, 255, 64);
        return Color4B(255, 255, 255, 255);
    });
    struct Case {
        float threshold;
        bool inverted;
        Color4B transparentPart, quarterPart, opaquePart, outside;
    };
    const Case cases[] = {
        {1.0f, false, kGreen, kGreen, kGreen, kBlack}, // every covered pixel masks
        {0.0f, false, kBlack, kGreen, kGreen, kBlack}, // only fully transparent ones do not
        {0.5f, false, kBlack, kBlack, kGreen, kBlack}, {0.5f, true, kGreen, kGreen, kBlack, kGreen},
        {1.0f, true, kBlack, kBlack, kBlack, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << (c.inverted ? " inverted" : ""));
        Sprite* stencil = Sprite::createWithTexture(mask);
        stencil->setPosition(32, 32);
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setAlphaThreshold(c.threshold);
        clip->setInverted(c.inverted);
        clip->addChild(ColorLayer::create(Color4B(0, 255, 0, 255), 64, 64));
        Pixels p = render(clip);
        EXPECT_PIXEL(p, 20, 32, c.transparentPart);
        EXPECT_PIXEL(p, 32, 32, c.quarterPart);
        EXPECT_PIXEL(p, 44, 32, c.opaquePart);
        EXPECT_PIXEL(p, 8, 8, c.outside);
    }
}

TEST_F(ClippingNodeTest, NestedClippingIntersectsAndLeavesTheStencilCleanAfterwards) {
    struct Case {
        bool innerInverted;
        Color4B left, middle, right; // x 16, 32, 48 at y 32
    };
    // Outer mask x 8..40, inner mask x 24..56.
    const Case cases[] = {
        {false, kBlack, kGreen, kBlack},
        {true, kGreen, kBlack, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.innerInverted ? "inner inverted" : "inner normal");
        Node* root = Node::create();
        ClippingNode* outer = ClippingNode::create(rectStencil(8, 8, 40, 56));
        ClippingNode* inner = ClippingNode::create(rectStencil(24, 8, 56, 56));
        inner->setInverted(c.innerInverted);
        inner->addChild(ColorLayer::create(Color4B(0, 255, 0, 255), 64, 64));
        outer->addChild(inner);
        // After the inner one: clipped by the outer mask only.
        ColorLayer* afterInner = ColorLayer::create(Color4B(0, 0, 255, 255), 64, 4);
        afterInner->setPosition(0, 58);
        outer->addChild(afterInner, 1);
        root->addChild(outer);
        // After both: not clipped at all.
        ColorLayer* afterAll = ColorLayer::create(Color4B(255, 0, 0, 255), 64, 4);
        afterAll->setPosition(0, 0);
        root->addChild(afterAll);

        Pixels p = render(root);
        EXPECT_PIXEL(p, 16, 32, c.left);
        EXPECT_PIXEL(p, 32, 32, c.middle);
        EXPECT_PIXEL(p, 48, 32, c.right);
        // Outer mask ends at y 56: the blue strip is outside it.
        EXPECT_PIXEL(p, 20, 60, kBlack);
        EXPECT_PIXEL(p, 2, 2, kRed);
        EXPECT_PIXEL(p, 60, 2, kRed);
    }
    // A strip inside the outer mask's x range but above its y range is hidden; grow the mask.
    Node* root = Node::create();
    ClippingNode* outer = ClippingNode::create(rectStencil(8, 8, 40, 64));
    ClippingNode* inner = ClippingNode::create(rectStencil(24, 8, 56, 40));
    inner->addChild(ColorLayer::create(Color4B(0, 255, 0, 255), 64, 64));
    outer->addChild(inner);
    ColorLayer* afterInner = ColorLayer::create(Color4B(0, 0, 255, 255), 64, 4);
    afterInner->setPosition(0, 58);
    outer->addChild(afterInner, 1);
    root->addChild(outer);
    Pixels p = render(root);
    EXPECT_PIXEL(p, 20, 60, kBlue); // outer mask only: inner's bit does not apply any more
    EXPECT_PIXEL(p, 48, 60, kBlack);
    EXPECT_PIXEL(p, 32, 32, kGreen);
    EXPECT_PIXEL(p, 32, 48, kBlack);
}

// Frames do not clear the stencil: each mask clears the bit it uses, so what an earlier
// frame's masks (normal or inverted) left there never shows through a later one.
TEST_F(ClippingNodeTest, AMaskOfAnEarlierFrameNeverShowsThroughALaterOne) {
    for (bool inverted : {false, true}) {
        SCOPED_TRACE(inverted ? "inverted" : "normal");
        ClippingNode* wide = ClippingNode::create(rectStencil(0, 0, 64, 64));
        wide->setInverted(inverted);
        wide->addChild(ColorLayer::create(kRed, 64, 64));
        render(wide);
        ClippingNode* narrow = ClippingNode::create(rectStencil(24, 24, 40, 40));
        narrow->addChild(ColorLayer::create(kGreen, 64, 64));
        Pixels p = render(narrow);
        EXPECT_PIXEL(p, 32, 32, kGreen);
        EXPECT_PIXEL(p, 8, 8, kBlack);
        EXPECT_PIXEL(p, 56, 32, kBlack);
    }
}

TEST_F(ClippingNodeTest, DeepNestingPastTheStencilBitsDrawsUnclippedWithOneError) {
    const int bits = renderer().getStencilBits();
    ASSERT_GE(bits, 8);
    Node* root = Node::create();
    Node* parent = root;
    for (int i = 0; i <= bits; ++i) {
        // Each level narrows the mask by 2 pixels on the left.
        ClippingNode* clip = ClippingNode::create(rectStencil(float(2 * i), 0, 64, 64));
        parent->addChild(clip);
        parent = clip;
    }
    parent->addChild(ColorLayer::create(Color4B(0, 255, 0, 255), 64, 64));
    LogCapture log;
    Pixels p = render(root);
    // The deepest level (bit 8) cannot clip; the 8 above it do: x >= 14 is visible.
    EXPECT_PIXEL(p, 13, 32, kBlack);
    EXPECT_PIXEL(p, 15, 32, kGreen);
    EXPECT_EQ(log.lines().size(), 1u);
    render(root);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(ClippingNodeTest, TheStencilNodeRunsWithTheClippingNode) {
    Scene* scene = Scene::create();
    RefPtr<Node> stencil = Node::create(); // outlives the clipping node below
    ClippingNode* clip = ClippingNode::create(stencil.get());
    EXPECT_FALSE(stencil->isRunning());
    scene->addChild(clip);
    Engine::getInstance()->runWithScene(scene);
    step();
    EXPECT_TRUE(stencil->isRunning());
    clip->removeFromParent();
    EXPECT_FALSE(stencil->isRunning());
}

} // namespace
} // namespace qx::test
