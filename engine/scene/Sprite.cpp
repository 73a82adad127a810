/*
 * Shows one rectangle of a texture as a four-vertex quad. The create functions fetch a texture or
 * frame from the caches, or take one directly, and pass it to an init overload that centres the
 * anchor and sets the picture. Later changes to the picture, flips or content size only mark the
 * quad dirty. Positions and texture coordinates are rebuilt at the next getQuad or draw, while
 * vertex colours are written at every draw.
 */
#include "engine/scene/Sprite.h"
#include "engine/base/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include <utility>

namespace qx {

Sprite* Sprite::create() { return createWith<Sprite>(); }

Sprite* Sprite::create(const std::string& fileName) {
    Texture* texture = TextureCache::getInstance()->addImage(fileName);
    if (!texture) return nullptr; // the cache logged why
    return createWithTexture(texture);
}

Sprite* Sprite::create(const std::string& fileName, const Rect& rectPixels) {
    Texture* texture = TextureCache::getInstance()->addImage(fileName);
    if (!texture) return nullptr;
    return createWithTexture(texture, rectPixels, false);
}

Sprite* Sprite::createWithTexture(Texture* texture) {
    // Checked here although init checks too, because the next step already reads the texture's
    // size.
    if (!texture) {
        QX_LOG_ERROR("render", "Sprite::createWithTexture with a null texture");
        return nullptr;
    }
    return createWith<Sprite>(texture, Rect(Vec2(), texture->getContentSize()), false);
}

Sprite* Sprite::createWithTexture(Texture* texture, const Rect& rectPixels, bool rotated) {
    return createWith<Sprite>(texture, rectPixels, rotated);
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) { return createWith<Sprite>(frame); }

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        QX_LOG_ERROR("render", "sprite frame '%s' not found", frameName.c_str());
        return nullptr;
    }
    return createWithSpriteFrame(frame);
}

bool Sprite::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::init(Texture* texture, const Rect& rectPixels, bool rotated) {
    if (!texture) {
        QX_LOG_ERROR("render", "Sprite with a null texture");
        return false;
    }
    // The same rules as for atlas frames.
    std::string problem = SpriteFrame::checkRect(texture, rectPixels, rotated, rectPixels.size);
    if (!problem.empty()) {
        QX_LOG_ERROR("render", "Sprite refused: %s", problem.c_str());
        return false;
    }
    init();
    // Assigned directly: setTexture would first set the rect to the whole texture.
    _texture = texture;
    setTextureRect(rectPixels, rotated, rectPixels.size);
    return true;
}

bool Sprite::init(SpriteFrame* frame) {
    if (!frame) {
        QX_LOG_ERROR("render", "Sprite with a null sprite frame");
        return false;
    }
    init();
    setSpriteFrame(frame);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        QX_LOG_ERROR("render", "setSpriteFrame with a null frame; sprite unchanged");
        return;
    }
    // Holds a reference while the members are replaced; it then moves into _frame.
    RefPtr<SpriteFrame> keep(frame);
    _texture = frame->getTexture();
    _rect = frame->getRect();
    _rectRotated = frame->isRotated();
    _offset = frame->getOffset();
    _untrimmedSize = frame->getOriginalSize();
    _frame = std::move(keep);
    // The node takes the untrimmed size, so trimmed frames keep the layout of their full picture.
    Node::setContentSize(_untrimmedSize);
    _quadDirty = true;
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        QX_LOG_ERROR("render", "sprite frame '%s' not found; sprite unchanged", frameName.c_str());
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

// A new texture is shown whole, unrotated and without offset. Null keeps the rect and content
// size, so the frame and the dirty flag have to be handled here as well as in setTextureRect.
void Sprite::setTexture(Texture* texture) {
    _texture = texture;
    _frame = nullptr;
    if (texture) setTextureRect(Rect(Vec2(), texture->getContentSize()));
    _quadDirty = true;
}

void Sprite::setTextureRect(const Rect& rectPixels) { setTextureRect(rectPixels, false, rectPixels.size); }

void Sprite::setTextureRect(const Rect& rectPixels, bool rotated, const Size& untrimmedSize) {
    _frame = nullptr;
    _rect = rectPixels;
    _rectRotated = rotated;
    _offset = Vec2();
    _untrimmedSize = untrimmedSize;
    Node::setContentSize(untrimmedSize);
    _quadDirty = true;
}

void Sprite::setFlippedX(bool flipped) {
    if (flipped == _flippedX) return;
    _flippedX = flipped;
    _quadDirty = true;
}

void Sprite::setFlippedY(bool flipped) {
    if (flipped == _flippedY) return;
    _flippedY = flipped;
    _quadDirty = true;
}

// Does not stretch the picture: the rect keeps its own size and is centred anew in the new content
// size.
void Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    _quadDirty = true;
}

void Sprite::updateQuad() {
    _quadDirty = false;
    const float w = _rect.size.width, h = _rect.size.height;
    // The trimmed rect, centred in the content size and moved by its offset.
    float x0 = (_contentSize.width - w) * 0.5f + _offset.x;
    float y0 = (_contentSize.height - h) * 0.5f + _offset.y;
    // Flipping mirrors the image inside the content rect, offset included.
    if (_flippedX) x0 = _contentSize.width - (x0 + w);
    // With content height 100, h 60 and offset 5, y0 is 20 + 5 = 25; flipped it becomes 100 - 85 =
    // 15, so the gap of 25 moves from below to above.
    if (_flippedY) y0 = _contentSize.height - (y0 + h);
    // RadialProgress relies on this corner order: it takes the edges from corner 0 to corners 1
    // and 2 as the quad's axes.
    _quad[0].position = {x0, y0};
    _quad[1].position = {x0 + w, y0};
    _quad[2].position = {x0, y0 + h};
    _quad[3].position = {x0 + w, y0 + h};

    // Without a texture the full 0..1 range is used, with v growing downwards.
    Tex2F bl{0, 1}, br{1, 1}, tl{0, 0}, tr{1, 0};
    if (_texture) {
        bl = SpriteFrame::texCoordIn(*_texture, _rect, _rectRotated, {0, 0});
        br = SpriteFrame::texCoordIn(*_texture, _rect, _rectRotated, {w, 0});
        tl = SpriteFrame::texCoordIn(*_texture, _rect, _rectRotated, {0, h});
        tr = SpriteFrame::texCoordIn(*_texture, _rect, _rectRotated, {w, h});
    }
    // The positions above only moved the box; exchanging the texture corners mirrors the picture
    // inside it. Both flips together give a half turn.
    if (_flippedX) {
        std::swap(bl, br);
        std::swap(tl, tr);
    }
    if (_flippedY) {
        std::swap(bl, tl);
        std::swap(br, tr);
    }
    _quad[0].texCoord = bl;
    _quad[1].texCoord = br;
    _quad[2].texCoord = tl;
    _quad[3].texCoord = tr;
}

// Brings positions and texture coordinates up to date, but not the vertex colours, which draw
// fills in; RadialProgress works out its own.
const Vertex* Sprite::getQuad() {
    if (_quadDirty) updateQuad();
    return _quad;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& transform) {
    if (_rect.size.width <= 0 || _rect.size.height <= 0) return;
    if (_quadDirty) updateQuad();
    // Computed at each draw, so a change of colour or opacity needs no quad rebuild.
    const Color4B color = premultiplied(_displayedColor, _displayedOpacity);
    for (Vertex& v : _quad)
        v.color = color;
    renderer.drawQuad(_texture.get(), _program.get(), _blend, _quad, transform);
}

} // namespace qx
