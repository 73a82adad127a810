/*
 * Describes one picture inside a larger texture and maps points of that picture to texture
 * coordinates. The full create() asks checkRect for a reason to refuse and builds the frame only
 * when that text is empty; other code can call checkRect itself to word its own message. The
 * geometry is in two steps: getTrimOrigin places the trimmed region inside the original size, and
 * texCoordIn turns a point of the region into a texture position.
 */
#include "engine/render/SpriteFrame.h"
#include "engine/base/Log.h"
#include <cstdio>

namespace qx {

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect) {
    // An original size equal to the rect, with a zero offset, means nothing was trimmed, so
    // getTrimOrigin gives (0, 0).
    return create(texture, rect, false, Vec2(), rect.size);
}

std::string SpriteFrame::checkRect(const Texture* texture, const Rect& rect, bool rotated, const Size& originalSize) {
    char text[160];
    if (!texture) return "no texture";
    // Written as negated positive tests so that NaN, which fails every comparison, is refused too.
    if (!(rect.size.width > 0 && rect.size.height > 0) || !(rect.origin.x >= 0 && rect.origin.y >= 0)) {
        std::snprintf(text, sizeof text, "invalid rect {{%g,%g},{%g,%g}}", rect.origin.x, rect.origin.y,
                      rect.size.width, rect.size.height);
        return text;
    }
    // A rotated region that shows as 30x50 takes 50 texels across and 30 down, so the sides change
    // places for the bounds test.
    float across = rotated ? rect.size.height : rect.size.width;
    float down = rotated ? rect.size.width : rect.size.height;
    // The far edge may touch the texture's border: x 28 with width 36 fits a texture 64 wide.
    if (rect.origin.x + across > texture->getPixelsWide() || rect.origin.y + down > texture->getPixelsHigh()) {
        std::snprintf(text, sizeof text, "rect {{%g,%g},{%g,%g}}%s is outside its %dx%d texture", rect.origin.x,
                      rect.origin.y, rect.size.width, rect.size.height, rotated ? " (rotated)" : "",
                      texture->getPixelsWide(), texture->getPixelsHigh());
        return text;
    }
    if (originalSize.width < rect.size.width || originalSize.height < rect.size.height) {
        std::snprintf(text, sizeof text, "original size %gx%g is smaller than the rect %gx%g", originalSize.width,
                      originalSize.height, rect.size.width, rect.size.height);
        return text;
    }
    return {};
}

SpriteFrame* SpriteFrame::create(Texture* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    std::string problem = checkRect(texture, rect, rotated, originalSize);
    if (!problem.empty()) {
        QX_LOG_ERROR("render", "sprite frame refused: %s", problem.c_str());
        return nullptr;
    }
    auto* frame = new SpriteFrame();
    frame->_texture = texture;
    frame->_rect = rect;
    frame->_rotated = rotated;
    frame->_offset = offset;
    frame->_originalSize = originalSize;
    frame->autorelease();
    return frame;
}

Vec2 SpriteFrame::getTrimOrigin() const {
    // Half of what was trimmed is the margin of a centred region, and the offset shifts it.
    // Original 100x80, rect 60x40 and offset (5, -10) give (25, 10).
    return {(_originalSize.width - _rect.size.width) * 0.5f + _offset.x,
            (_originalSize.height - _rect.size.height) * 0.5f + _offset.y};
}

Tex2F SpriteFrame::texCoordIn(const Texture& texture, const Rect& rect, bool rotated, Vec2 p) {
    // A texture without a size divides by 1 instead of 0.
    const float tw = static_cast<float>(texture.getPixelsWide() > 0 ? texture.getPixelsWide() : 1);
    const float th = static_cast<float>(texture.getPixelsHigh() > 0 ? texture.getPixelsHigh() : 1);
    float texelX, texelY; // from the texture's top-left
    // For a rect at (10, 20) of size 30x50, the region's bottom-left point (0, 0) maps to texel
    // (10, 20), its top-left (0, 50) to (60, 20) and its bottom-right (30, 0) to (10, 50).
    if (rotated) {
        // Turned clockwise: the region's left edge lies along the stored block's top edge.
        texelX = rect.origin.x + p.y;
        texelY = rect.origin.y + p.x;
    } else {
        texelX = rect.origin.x + p.x;
        // Points count upwards and texture rows downwards, so p.y = 0 is the region's lowest edge,
        // origin.y + height.
        texelY = rect.origin.y + (rect.size.height - p.y);
    }
    return {texelX / tw, texelY / th};
}

} // namespace qx
