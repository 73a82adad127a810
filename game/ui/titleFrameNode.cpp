/*
 * Stacks the logo, a pulsing glow and a travelling shine inside a clipping node whose stencil is
 * the logo image. init sets everything up, and from then on the repeating actions run without
 * further calls.
 */
#include "game/ui/titleFrameNode.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/FadeTo.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/Sequence.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Sprite.h"

using namespace qx;

titleFrameNode* titleFrameNode::create() { return createWith<titleFrameNode>(); }

bool titleFrameNode::init() {
    Sprite* stencil = Sprite::createWithSpriteFrameName("quillix");
    Sprite* logo = Sprite::createWithSpriteFrameName("quillix");
    // One sprite shapes the clip and the other is drawn. Both are required, whereas the glow and
    // the shine below may be missing.
    if (!stencil || !logo || !ClippingNode::init(stencil)) return false;
    const Size size = logo->getContentSize();
    setContentSize(size);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setAlphaThreshold(0.05f);
    // Lets the fade-in at the end reach the logo, glow and shine, which are children.
    setCascadeOpacityEnabled(true);
    const Vec2 centre(size.width / 2, size.height / 2);
    stencil->setPosition(centre);
    logo->setPosition(centre);
    addChild(logo, 1);

    _glow = Sprite::createWithSpriteFrameName("quillix_over1");
    if (_glow) {
        _glow->setOpacity(64);
        const float h = _glow->getContentSize().height;
        // Stretched in height only: a glow 100 high on a logo 150 high gets a y scale of 1.5.
        _glow->setScale(1.0f, h > 0 ? size.height / h : 1.0f);
        _glow->setPosition(centre);
        addChild(_glow, 2);
        // Each 7 s round ends at the starting opacity of 64, so it repeats without a jump.
        _glow->runAction(RepeatForever::create(
            Sequence::create(DelayTime::create(3.0f), FadeTo::create(2.0f, 210), FadeTo::create(2.0f, 64))));
    }
    _shine = Sprite::createWithSpriteFrameName("quillix_park");
    if (_shine) {
        _shine->setBlendFunc(BlendFunc::kAdditive);
        // Positions are relative to the logo's centre, so the sweep starts and ends clear of it.
        _shine->setPosition(centre + Vec2(-size.width, 0));
        addChild(_shine, 3);
        // With a logo 400 wide the shine's x runs from -200 to 600 and back in 4 s, ending where
        // it began.
        _shine->runAction(RepeatForever::create(Sequence::create(MoveTo::create(2.0f, centre + Vec2(size.width, 0)),
                                                                 MoveTo::create(2.0f, centre + Vec2(-size.width, 0)))));
    }
    // Must precede the fade, or the title could flash up at full opacity first.
    setOpacity(0);
    runAction(FadeTo::create(1.0f, 255));
    return true;
}
