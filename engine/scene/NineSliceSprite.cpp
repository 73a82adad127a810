/*
 * Draws a sprite frame as a 4 x 4 grid of vertices, so that corners, edges and centre can stretch
 * differently. The factories end in init, which takes the frame, the insets and a first size.
 * Setters only raise _dirty; the next draw then lets updateGeometry rebuild positions and texture
 * coordinates together, so several changes between two draws cost one rebuild. Colours are not
 * part of that cache.
 */
#include "engine/scene/NineSliceSprite.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include <algorithm>

namespace qx {

// Vertex (i, j) is column i, row j (bottom to top) of the 4 x 4 grid; two triangles per cell.
// clang-format off
const std::uint16_t NineSliceSprite::kIndices[54] = {
    0, 1, 4,   4, 1, 5,   1, 2, 5,    5, 2, 6,    2, 3, 6,    6, 3, 7,
    4, 5, 8,   8, 5, 9,   5, 6, 9,    9, 6, 10,   6, 7, 10,   10, 7, 11,
    8, 9, 12,  12, 9, 13, 9, 10, 13,  13, 10, 14, 10, 11, 14, 14, 11, 15};
// clang-format on

NineSliceSprite* NineSliceSprite::createWithSpriteFrameName(const std::string& frameName, const Rect& capInsets) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        QX_LOG_ERROR("render", "sprite frame '%s' not found", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame, capInsets);
}

NineSliceSprite* NineSliceSprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return createWith<NineSliceSprite>(frame, capInsets);
}

NineSliceSprite* NineSliceSprite::create(const std::string& fileName, const Rect& capInsets) {
    Texture* texture = TextureCache::getInstance()->addImage(fileName);
    if (!texture) return nullptr;
    return createWithSpriteFrame(SpriteFrame::create(texture, Rect(Vec2(), texture->getContentSize())), capInsets);
}

bool NineSliceSprite::init(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) {
        QX_LOG_ERROR("render", "NineSliceSprite with a null sprite frame");
        return false;
    }
    _frame = frame;
    _capInsets = capInsets;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(frame->getOriginalSize());
    return true;
}

void NineSliceSprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        QX_LOG_ERROR("render", "NineSliceSprite::setSpriteFrame with a null frame; unchanged");
        return;
    }
    _frame = frame;
    _dirty = true;
}

void NineSliceSprite::setCapInsets(const Rect& capInsets) {
    _capInsets = capInsets;
    _dirty = true;
}

// Overridden because the grid depends on the size: a resize that reached only Node would leave the
// old vertices in use.
void NineSliceSprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    _dirty = true;
}

void NineSliceSprite::updateGeometry() {
    _dirty = false;
    const SpriteFrame& f = *_frame;
    const Size orig = f.getOriginalSize();
    const float fw = f.getRect().size.width, fh = f.getRect().size.height;

    // Caps in the original image, then in the trimmed region that the texture holds.
    float left, right, top, bottom;
    // The origin counts too: a rectangle of size 0 at (10, 10) is taken literally, as an empty
    // centre. On a 30 x 30 frame it gives a left cap of 10 and a right cap of 20.
    if (_capInsets.size.width == 0 && _capInsets.size.height == 0 && _capInsets.origin == Vec2()) {
        left = right = orig.width / 3.f;
        top = bottom = orig.height / 3.f;
    } else {
        left = _capInsets.getMinX();
        right = orig.width - _capInsets.getMaxX();
        top = _capInsets.getMinY();
        bottom = orig.height - _capInsets.getMaxY();
    }
    // Trimming removed transparent margins, so each cap loses the margin on its side, down to 0.
    // With original width 100, trim.x 10 and fw 70, caps of 30 become 20 on the left and 10 on the
    // right.
    const Vec2 trim = f.getTrimOrigin();
    const float trimTop = orig.height - (trim.y + fh);
    left = std::clamp(left - trim.x, 0.f, fw);
    right = std::clamp(right - (orig.width - trim.x - fw), 0.f, fw);
    bottom = std::clamp(bottom - trim.y, 0.f, fh);
    top = std::clamp(top - trimTop, 0.f, fh);
    // Overlapping caps (bad insets) would turn the centre inside out.
    if (left + right > fw) {
        float s = fw / (left + right);
        left *= s;
        right *= s;
    }
    if (bottom + top > fh) {
        float s = fh / (bottom + top);
        bottom *= s;
        top *= s;
    }

    const float w = _contentSize.width, h = _contentSize.height;
    // Only the drawn caps shrink here; the texture caps stay whole, so a small sprite squeezes its
    // corners instead of cropping them. Caps 20 and 10 in width 15 get s = 0.5, giving 10 and 5,
    // and the middle column has no width.
    float dl = left, dr = right, db = bottom, dt = top;
    if (dl + dr > w) {
        float s = (dl + dr) > 0 ? w / (dl + dr) : 0;
        dl *= s;
        dr *= s;
    }
    if (db + dt > h) {
        float s = (db + dt) > 0 ? h / (db + dt) : 0;
        db *= s;
        dt *= s;
    }

    // Same index, same grid line: xs and us must stay in step. Width 200, fw 50 and caps 20 and 10
    // give xs 0, 20, 190, 200 and us 0, 20, 40, 50.
    const float xs[4] = {0, dl, w - dr, w};
    const float ys[4] = {0, db, h - dt, h};
    const float us[4] = {0, left, fw - right, fw};
    const float vs[4] = {0, bottom, fh - top, fh};
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            Vertex& v = _vertices[j * 4 + i];
            v.position = {xs[i], ys[j]};
            v.texCoord = f.texCoordAt({us[i], vs[j]});
        }
    }
}

void NineSliceSprite::draw(Renderer& renderer, const AffineTransform& transform) {
    if (!_frame || _contentSize.width <= 0 || _contentSize.height <= 0) return;
    if (_dirty) updateGeometry();
    // Set on every draw, since a parent can change the displayed colour without raising _dirty.
    const Color4B color = premultiplied(_displayedColor, _displayedOpacity);
    for (Vertex& v : _vertices)
        v.color = color;
    renderer.drawTriangles(_frame->getTexture(), nullptr, _blend, _vertices, 16, kIndices, 54, transform);
}

} // namespace qx
