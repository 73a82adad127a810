#pragma once
// A region of a texture that a sprite shows: the rectangle in texture pixels, whether it is
// stored rotated, and where the (possibly trimmed) region sits in the original image.
//
// rect: x, y of the region's top-left texel (rows counted from the top of the texture), and
// the region's width and height as the sprite shows it (unrotated). A rotated region is
// stored turned 90 degrees clockwise: it covers rect.height texels across and rect.width down.
// offset: the trimmed region's centre minus the original image's centre, in points, y up.
// originalSize: the untrimmed size in points (the sprite's content size).
#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include <string>

namespace qx {

class SpriteFrame : public Ref {
public:
    // The whole rect, untrimmed and unrotated.
    static SpriteFrame* create(Texture* texture, const Rect& rectPixels);
    // Null and one error line when texture is null, the rect is empty or does not fit in the
    // texture, or originalSize is smaller than the rect.
    static SpriteFrame* create(Texture* texture, const Rect& rectPixels, bool rotated, const Vec2& offset,
                               const Size& originalSize);

    // Why create() would refuse these values; empty when they are fine.
    static std::string checkRect(const Texture* texture, const Rect& rectPixels, bool rotated,
                                 const Size& originalSize);

    Texture* getTexture() const { return _texture.get(); }
    const Rect& getRect() const { return _rect; }
    bool isRotated() const { return _rotated; }
    const Vec2& getOffset() const { return _offset; }
    const Size& getOriginalSize() const { return _originalSize; }

    // Bottom-left corner of the trimmed region inside the original size (points, y up).
    Vec2 getTrimOrigin() const;
    // Texture coordinate of a point of the region: p in points from the region's bottom-left
    // corner, y up, within (0..rect.width, 0..rect.height).
    Tex2F texCoordAt(Vec2 p) const { return texCoordIn(*_texture, _rect, _rotated, p); }
    // The same for any region of a texture.
    static Tex2F texCoordIn(const Texture& texture, const Rect& rectPixels, bool rotated, Vec2 p);

private:
    SpriteFrame() = default;
    RefPtr<Texture> _texture;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
};

} // namespace qx
