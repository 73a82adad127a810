#pragma once
// A sprite frame stretched to any content size in nine parts: the four corners keep their
// size, the edges stretch along one axis, the centre along both.
//
// Cap insets are given as the centre rectangle, in points of the frame's original size with
// the origin at the frame's top-left and y down (as an image editor shows it): left cap =
// x, top cap = y, right cap = width - x - w, bottom cap = height - y - h. A zero rectangle
// means caps of a third of each side. When the content size is smaller than two caps, both
// caps of that axis shrink in proportion and the centre vanishes.
// The content size starts as the frame's original size. Colour and opacity as for Sprite.
#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Node.h"
#include <string>

namespace qx {

class NineSliceSprite : public Node {
public:
    // Null with one error line for an unknown frame, a missing file or a null frame.
    static NineSliceSprite* createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets = Rect());
    static NineSliceSprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect());
    static NineSliceSprite* create(const std::string& fileName, const Rect& capInsets = Rect());

    // Keeps the content size and the cap insets. Null is ignored (logged).
    void setSpriteFrame(SpriteFrame* frame);
    SpriteFrame* getSpriteFrame() const { return _frame.get(); }
    void setCapInsets(const Rect& capInsets);
    const Rect& getCapInsets() const { return _capInsets; }

    void setBlendFunc(BlendFunc blend) { _blend = blend; }
    BlendFunc getBlendFunc() const { return _blend; }

    void setContentSize(const Size& size) override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    NineSliceSprite() = default;
    using Node::init;
    bool init(SpriteFrame* frame, const Rect& capInsets);

private:
    void updateGeometry();
    RefPtr<SpriteFrame> _frame;
    Rect _capInsets;
    BlendFunc _blend = BlendFunc::kPremultiplied;
    bool _dirty = true;
    Vertex _vertices[16];
    static const std::uint16_t kIndices[54];
};

} // namespace qx
