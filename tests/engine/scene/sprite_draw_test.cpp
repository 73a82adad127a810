// Sprites on screen: draw order by z and insertion, flipping, colour and opacity cascade.
#include "engine/scene/Sprite.h"
#include "tests/support/RenderTest.h"

namespace qx::test {
namespace {

class SpriteDrawTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (HasFatalFailure()) return;
        _white = solidTexture(16, 16, Color4B(255, 255, 255, 255));
    }
    Sprite* square(Node* parent, Vec2 position, Color3B color, int z) {
        Sprite* s = Sprite::createWithTexture(_white);
        s->setAnchorPoint(Vec2(0, 0));
        s->setPosition(position);
        s->setColor(color);
        parent->addChild(s, z);
        return s;
    }
    Texture* _white = nullptr;
};

const Color4B kBlack(0, 0, 0, 255), kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255),
    kYellow(255, 255, 0, 255), kCyan(0, 255, 255, 255), kWhite(255, 255, 255, 255);

TEST_F(SpriteDrawTest, ChildrenDrawByZThenInsertionAndNegativeZBehindTheParent) {
    Node* root = Node::create();
    Sprite* parent = square(root, Vec2(20, 20), Color3B(255, 0, 0), 0); // x, y 20..36
    square(parent, Vec2(-8, -8), Color3B(255, 255, 0), -1);             // 12..28, behind
    square(parent, Vec2(8, 0), Color3B(0, 255, 0), 2);                  // x 28..44, y 20..36
    Sprite* b = square(parent, Vec2(12, 4), Color3B(0, 0, 255), 1);     // x 32..48, y 24..40
    square(parent, Vec2(20, 8), Color3B(0, 255, 255), 2);               // x 40..56, y 28..44

    Pixels p = render(root);
    EXPECT_PIXEL(p, 8, 8, kBlack);
    EXPECT_PIXEL(p, 14, 14, kYellow); // the negative-z child where the parent does not cover it
    EXPECT_PIXEL(p, 24, 24, kRed);    // parent over its negative-z child
    EXPECT_PIXEL(p, 30, 22, kGreen);  // positive-z child over the parent
    EXPECT_PIXEL(p, 34, 30, kGreen);  // z 2 over z 1 although inserted before it
    EXPECT_PIXEL(p, 46, 26, kBlue);
    EXPECT_PIXEL(p, 42, 30, kCyan); // same z: the later one on top
    EXPECT_PIXEL(p, 50, 42, kCyan);

    b->setLocalZOrder(3);
    p = render(root);
    EXPECT_PIXEL(p, 34, 30, kBlue);
    EXPECT_PIXEL(p, 42, 30, kBlue);
}

TEST_F(SpriteDrawTest, FlippingMirrorsTheImage) {
    // Quadrants of the image (y from the top): top-left red, top-right green,
    // bottom-left blue, bottom-right white.
    Texture* quads = makeTexture(16, 16, [](int x, int y) {
        if (y < 8) return x < 8 ? kRed : kGreen;
        return x < 8 ? kBlue : kWhite;
    });
    struct Case {
        bool flipX, flipY;
        Color4B bottomLeft, bottomRight, topLeft, topRight;
    };
    const Case cases[] = {
        {false, false, kBlue, kWhite, kRed, kGreen},
        {true, false, kWhite, kBlue, kGreen, kRed},
        {false, true, kRed, kGreen, kBlue, kWhite},
        {true, true, kGreen, kRed, kWhite, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
        Sprite* s = Sprite::createWithTexture(quads);
        s->setPosition(32, 32); // anchor in the middle: covers 24..40
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        Pixels p = render(s);
        EXPECT_PIXEL(p, 28, 28, c.bottomLeft);
        EXPECT_PIXEL(p, 36, 28, c.bottomRight);
        EXPECT_PIXEL(p, 28, 36, c.topLeft);
        EXPECT_PIXEL(p, 36, 36, c.topRight);
    }
}

TEST_F(SpriteDrawTest, OpacityAndColourReachChildrenOnlyWhereCascadingIsOn) {
    struct Case {
        bool cascadeOpacity, cascadeColor;
        Color4B child;
    };
    const Case cases[] = {
        {false, false, kWhite},
        {true, false, Color4B(128, 128, 128, 255)},
        {false, true, Color4B(255, 0, 255, 255)},
        {true, true, Color4B(128, 0, 128, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "opacity " << c.cascadeOpacity << " colour " << c.cascadeColor);
        Node* root = Node::create();
        Node* group = Node::create();
        group->setCascadeOpacityEnabled(c.cascadeOpacity);
        group->setCascadeColorEnabled(c.cascadeColor);
        root->addChild(group);
        Sprite* child = square(group, Vec2(8, 8), Color3B(255, 255, 255), 0);
        // Set after adding: the change must travel down to children already there.
        group->setOpacity(128);
        group->setColor(Color3B(255, 0, 255));
        // A grandchild through a cascading sprite sees the same.
        child->setCascadeOpacityEnabled(true);
        child->setCascadeColorEnabled(true);
        square(child, Vec2(24, 24), Color3B(255, 255, 255), 0);
        Pixels p = render(root);
        EXPECT_PIXEL(p, 12, 12, c.child);
        EXPECT_PIXEL(p, 36, 36, c.child);
    }
}

TEST_F(SpriteDrawTest, TintAndOpacityOfTheSpriteItself) {
    Node* root = Node::create();
    Sprite* s = square(root, Vec2(0, 0), Color3B(255, 128, 0), 0);
    s->setOpacity(64);
    Pixels p = render(root, Size(64, 64), Size(64, 64), Color4F(0, 0, 1, 1));
    // (255,128,0) at 64/255 over blue: 64 + 0, 32 + 0, 0 + 255 * 191/255.
    EXPECT_PIXEL(p, 4, 4, Color4B(64, 32, 191, 255));
}

TEST_F(SpriteDrawTest, RotatedAndScaledSpritesFollowTheirTransform) {
    Node* root = Node::create();
    Sprite* s = square(root, Vec2(32, 32), Color3B(0, 255, 0), 0);
    s->setAnchorPoint(Vec2(0, 0));
    s->setScale(2, 1);  // 32 x 16
    s->setRotation(90); // clockwise: the sprite's x axis now points down
    Pixels p = render(root);
    // Covers x 32..48, y 0..32.
    EXPECT_PIXEL(p, 40, 4, kGreen);
    EXPECT_PIXEL(p, 40, 28, kGreen);
    EXPECT_PIXEL(p, 40, 36, kBlack);
    EXPECT_PIXEL(p, 28, 16, kBlack);
    EXPECT_PIXEL(p, 50, 16, kBlack);
}

} // namespace
} // namespace qx::test
