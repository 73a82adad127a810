#pragma once
// A touch node: a size with no picture, or a sprite or nine-slice sprite as its picture.
// It swallows every touch that begins inside it while it is enabled and visible, and calls
// its touch-ended handler when that touch ends inside it. Disabled or grey buttons can still
// be shown; a disabled one lets touches pass.
#include "engine/scene/Node.h"
#include <functional>

namespace qx {
class EventListenerTouchOneByOne;
class NineSliceSprite;
class Sprite;
class Touch;
} // namespace qx

class spriteButton : public qx::Node {
public:
    using Handler = std::function<void(spriteButton* button)>;

    // No picture: an invisible touch area of this size.
    static spriteButton* createWithSize(const qx::Size& size);
    // The picture's size; the picture becomes the button's child.
    static spriteButton* createWithSprite(qx::Sprite* picture);
    static spriteButton* createWithSpriteFrameName(const std::string& frameName);
    // The nine-slice picture stretched to size.
    static spriteButton* createWithNineSlice(qx::NineSliceSprite* picture, const qx::Size& size);

    void setTouchEndedHandler(Handler handler) { _onEnded = std::move(handler); }
    void setTouchBeganHandler(Handler handler) { _onBegan = std::move(handler); }
    void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // Shows the picture grey (or back in its colour); touches are unaffected.
    void setGrey(bool grey);
    bool isGrey() const { return _grey; }
    // Whether the press shrinks the picture a little (on by default).
    void setPressFeedback(bool on) { _pressFeedback = on; }
    qx::Node* getPicture() const { return _picture; }

    void setContentSize(const qx::Size& size) override;
    void onEnter() override;
    void onExit() override;

protected:
    spriteButton() = default;
    using qx::Node::init;
    bool init(const qx::Size& size, qx::Node* picture);

private:
    bool hitTest(qx::Touch* touch) const;
    bool isShown() const;
    void setPressed(bool pressed);

    qx::Node* _picture = nullptr; // a child
    qx::EventListenerTouchOneByOne* _listener = nullptr;
    Handler _onEnded, _onBegan;
    bool _enabled = true, _grey = false, _pressFeedback = true, _pressed = false;
    float _pictureScaleX = 1, _pictureScaleY = 1;
};
