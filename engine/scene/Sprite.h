#pragma once
// A textured quad: a whole texture, a rectangle of it, or a sprite frame of an atlas.
//
// The content size is the frame's original (untrimmed) size; a trimmed frame is drawn at its
// offset inside it. Colour and opacity are the node's displayed ones (premultiplied into the
// vertex colours). Flipping mirrors the image inside the content rectangle. The default blend
// is BlendFunc::kPremultiplied, the default program the renderer's.
//
// create functions return an autoreleased sprite, or null with one error line (missing file,
// unknown frame name, null texture or frame).
#include "engine/base/RefPtr.h"
#include "engine/render/Renderer.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture.h"
#include "engine/scene/Node.h"
#include <string>

namespace qx {

class Sprite : public Node {
public:
    // No texture: draws nothing until given a texture, a frame or a rect (a rect without a
    // texture draws in the node colour).
    static Sprite* create();
    // An image file through the TextureCache: the whole texture, or a rect of it in pixels.
    static Sprite* create(const std::string& fileName);
    static Sprite* create(const std::string& fileName, const Rect& rectPixels);
    static Sprite* createWithTexture(Texture* texture);
    // rectPixels as in SpriteFrame (top-left origin, unrotated size).
    static Sprite* createWithTexture(Texture* texture, const Rect& rectPixels, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A frame of the SpriteFrameCache.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);

    // Shows a frame; the content size becomes its original size. Null is ignored (logged).
    void setSpriteFrame(SpriteFrame* frame);
    // False (logged, sprite unchanged) when the cache has no such frame.
    bool setSpriteFrame(const std::string& frameName);
    // The frame last set (null after setTexture/setTextureRect).
    SpriteFrame* getSpriteFrame() const { return _frame.get(); }
    bool isFrameDisplayed(const SpriteFrame* frame) const { return frame && frame == _frame.get(); }

    // Whole texture; null clears it.
    void setTexture(Texture* texture);
    Texture* getTexture() const { return _texture.get(); }
    // A rect of the current texture, untrimmed: content size becomes the rect size.
    void setTextureRect(const Rect& rectPixels);
    void setTextureRect(const Rect& rectPixels, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }

    void setBlendFunc(BlendFunc blend) { _blend = blend; }
    BlendFunc getBlendFunc() const { return _blend; }
    // Null: the renderer's default program.
    void setProgram(ShaderProgram* program) { _program = program; }
    ShaderProgram* getProgram() const { return _program.get(); }

    void setFlippedX(bool flipped);
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flipped);
    bool isFlippedY() const { return _flippedY; }

    void setContentSize(const Size& size) override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

    // The quad in node space (bottom-left, bottom-right, top-left, top-right) with texture
    // coordinates; colours are not set. Valid until the sprite changes.
    const Vertex* getQuad();

protected:
    Sprite() = default;
    bool init() override;
    bool init(Texture* texture, const Rect& rectPixels, bool rotated);
    bool init(SpriteFrame* frame);

private:
    void updateQuad();
    RefPtr<Texture> _texture;
    RefPtr<SpriteFrame> _frame;
    RefPtr<ShaderProgram> _program;
    Rect _rect;
    bool _rectRotated = false;
    Vec2 _offset;        // trimmed rect offset (points, y up), as in SpriteFrame
    Size _untrimmedSize; // the size the offset is relative to
    BlendFunc _blend = BlendFunc::kPremultiplied;
    bool _flippedX = false, _flippedY = false;
    bool _quadDirty = true;
    Vertex _quad[4];
};

} // namespace qx
