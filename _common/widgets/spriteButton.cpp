/*
 * Turns touches into button presses. The factories size the node and hang an optional picture in
 * it; onEnter registers a swallowing listener that onExit removes, so touches arrive only on
 * stage. Once a touch is claimed at its beginning, setPressed follows the finger as it moves, and
 * the end handler runs only if the touch is released inside while the button is enabled. Hit tests
 * use the node's size, while press feedback scales just the picture.
 */
#include "_common/widgets/spriteButton.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Engine.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"

using namespace qx;

namespace {
const Color3B kGrey(110, 110, 110);
constexpr float kPressedScale = 0.94f;
} // namespace

spriteButton* spriteButton::createWithSize(const Size& size) { return createWith<spriteButton>(size, nullptr); }

spriteButton* spriteButton::createWithSprite(Sprite* picture) {
    // Also covers a null sprite passed on from createWithSpriteFrameName.
    if (!picture) return nullptr;
    return createWith<spriteButton>(picture->getContentSize(), picture);
}

spriteButton* spriteButton::createWithSpriteFrameName(const std::string& frameName) {
    return createWithSprite(Sprite::createWithSpriteFrameName(frameName));
}

spriteButton* spriteButton::createWithNineSlice(NineSliceSprite* picture, const Size& size) {
    if (!picture) return nullptr;
    return createWith<spriteButton>(size, picture);
}

bool spriteButton::init(const Size& size, Node* picture) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    Node::setContentSize(size);
    if (picture) {
        _picture = picture;
        picture->setAnchorPoint(Vec2(0.5f, 0.5f));
        picture->setContentSize(size);
        picture->setPosition(size.width / 2, size.height / 2);
        addChild(picture);
    }
    return true;
}

void spriteButton::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (_picture) {
        _picture->setContentSize(size);
        _picture->setPosition(size.width / 2, size.height / 2);
    }
}

void spriteButton::setEnabled(bool enabled) {
    _enabled = enabled;
    // Disabling during a touch must undo the pressed look at once, not at the next touch event.
    if (!enabled) setPressed(false);
}

void spriteButton::setGrey(bool grey) {
    _grey = grey;
    if (_picture) _picture->setColor(grey ? kGrey : Color3B::white());
}

bool spriteButton::isShown() const {
    // A hidden ancestor hides the button without changing its own flag, so the whole chain is
    // checked.
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool spriteButton::hitTest(Touch* touch) const {
    Vec2 p = convertToNodeSpace(touch->getLocation());
    const Size& s = getContentSize();
    // Edges count as inside: at 100 by 40, the point (100, 40) hits and (101, 40) misses.
    return p.x >= 0 && p.y >= 0 && p.x <= s.width && p.y <= s.height;
}

void spriteButton::setPressed(bool pressed) {
    // Repeated moves inside must not shrink an already shrunk picture again.
    if (_pressed == pressed || !_picture) {
        _pressed = pressed;
        return;
    }
    _pressed = pressed;
    if (!_pressFeedback) return;
    if (pressed) {
        // The picture's own scale is kept for the release: 0.5 shrinks to 0.47 and returns to
        // exactly 0.5.
        _pictureScaleX = _picture->getScaleX();
        _pictureScaleY = _picture->getScaleY();
        _picture->setScale(_pictureScaleX * kPressedScale, _pictureScaleY * kPressedScale);
    } else {
        _picture->setScale(_pictureScaleX, _pictureScaleY);
    }
}

void spriteButton::onEnter() {
    Node::onEnter();
    if (_listener) return;
    _listener = EventListenerTouchOneByOne::create();
    _listener->setSwallowTouches(true);
    _listener->onTouchBegan = [this](Touch* t, Event*) {
        if (!_enabled || !isShown() || !hitTest(t)) return false;
        setPressed(true);
        if (_onBegan) _onBegan(this);
        return true;
    };
    _listener->onTouchMoved = [this](Touch* t, Event*) { setPressed(_enabled && hitTest(t)); };
    _listener->onTouchEnded = [this](Touch* t, Event*) {
        setPressed(false);
        if (!_enabled || !hitTest(t) || !_onEnded) return;
        // The handler may remove (and so destroy) this button; keep it alive until it returns.
        RefPtr<Node> keep(this);
        // A copy, since the handler may set a new one on the button and so destroy the function
        // while it runs.
        Handler handler = _onEnded;
        handler(this);
    };
    _listener->onTouchCancelled = [this](Touch*, Event*) { setPressed(false); };
    Engine::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener, this);
}

void spriteButton::onExit() {
    if (_listener) {
        Engine::getInstance()->getEventDispatcher()->removeEventListener(_listener);
        _listener = nullptr;
    }
    // With the listener gone, no end event can restore the picture.
    setPressed(false);
    Node::onExit();
}
