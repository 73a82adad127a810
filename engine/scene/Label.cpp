/*
 * Shows one text either as a single rasterized texture (system font) or as quads cut from a bitmap
 * font's page; whether _bmFont is set picks the path everywhere. Setters that affect layout go
 * through relayout, which updates the content size at once, while colour and shadow changes go
 * through repaint. The costly results are only marked stale there: the texture is remade by the
 * next draw, the glyph quads by the next draw or getGlyphQuads call. Quads carry no colour, so
 * drawing copies them into a buffer and tints them there.
 */
#include "engine/scene/Label.h"
#include "engine/base/Log.h"
#include "engine/render/TextureCache.h"
#include <algorithm>
#include <initializer_list>
#include <type_traits>

namespace qx {

namespace {

// Glyph quads per draw submission: 4 vertices each, under the renderer's 16-bit index limit.
constexpr std::size_t kQuadsPerSubmission = (Renderer::kMaxBatchVertices - 4) / 4;

} // namespace

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontFamily, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    TextStyle style;
    style.fontName = fontFamily;
    style.fontSize = fontSize;
    style.dimensions = dimensions;
    style.hAlign = hAlign;
    style.vAlign = vAlign;
    // The null font selects the system-font path in init, relayout and draw.
    return createWith<Label>(text, style, static_cast<BMFont*>(nullptr));
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlign,
                               float maxLineWidth) {
    BMFont* font = BMFont::load(fntFile);
    // Must come before getFontSize, which would dereference the null font.
    if (!font) return nullptr;
    TextStyle style;
    style.fontName.clear();
    style.fontSize = float(font->getFontSize());
    style.hAlign = hAlign;
    style.maxLineWidth = maxLineWidth;
    return createWith<Label>(text, style, font);
}

// _bmFont and _page are set before relayout, which branches on the font. Returning false makes
// createWith release the node and hand null to the caller.
bool Label::init(const std::string& text, const TextStyle& style, BMFont* bmFont) {
    _text = text;
    _style = style;
    _bmFont = bmFont;
    if (bmFont) {
        // TextureCache says why when the image exists but cannot be decoded.
        _page = TextureCache::getInstance()->addImage(bmFont->getPagePath());
        if (!_page) return false;
    }
    setAnchorPoint(Vec2(0.5f, 0.5f));
    relayout();
    return true;
}

void Label::relayout() {
    if (_bmFont) {
        layoutBMFont();
        return;
    }
    _system.update(_text, _style);
    // The qualified call sets the node's size directly, without virtual dispatch to an override.
    Node::setContentSize(_system.getContentSize());
    _textureDirty = true;
}

int Label::getStringNumLines() const {
    if (!_bmFont) return int(_system.getLineCount());
    // The plain-word path leaves _bmLayout untouched, so its lines may still belong to an earlier
    // text and must not be counted.
    if (_plainWord) return _text.empty() ? 0 : 1;
    return int(_bmLayout.getLines().size());
}

void Label::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    relayout();
}

void Label::setSystemFontName(const std::string& fontFamily) {
    if (_bmFont || fontFamily == _style.fontName) return;
    _style.fontName = fontFamily;
    relayout();
}

void Label::setSystemFontSize(float fontSize) {
    if (_bmFont || fontSize == _style.fontSize) return;
    _style.fontSize = fontSize;
    relayout();
}

void Label::setAlignment(TextHAlignment hAlign) { setAlignment(hAlign, _style.vAlign); }

void Label::setAlignment(TextHAlignment hAlign, TextVAlignment vAlign) {
    if (hAlign == _style.hAlign && vAlign == _style.vAlign) return;
    _style.hAlign = hAlign;
    _style.vAlign = vAlign;
    relayout();
}

void Label::setDimensions(float width, float height) {
    // Clamped before the comparison, so a negative size means 0 (fit the text) and setting -5 over
    // 0 counts as no change.
    Size d(std::max(0.f, width), std::max(0.f, height));
    if (d == _style.dimensions) return;
    _style.dimensions = d;
    relayout();
}

void Label::setWidth(float width) { setDimensions(width, _style.dimensions.height); }

void Label::setMaxLineWidth(float width) {
    width = std::max(0.f, width);
    if (width == _style.maxLineWidth) return;
    _style.maxLineWidth = width;
    relayout();
}

void Label::enableOutline(const Color4B& color, int sizePixels) {
    sizePixels = std::max(0, sizePixels);
    if (_style.outlineColor == color && _style.outlinePixels == sizePixels) return;
    // Taken before the style is overwritten below; afterwards the two sizes would be equal.
    const bool resized = sizePixels != _style.outlinePixels;
    _style.outlineColor = color;
    _style.outlinePixels = sizePixels;
    if (_bmFont) return;
    if (resized)
        relayout(); // the outline widens the box
    else
        repaint();
}

// There is no early return for equal values: each call on a system-font label makes the next draw
// rasterize again.
void Label::enableShadow(const Color4B& color, const Size& offset, int blurRadius) {
    _style.shadow = true;
    _style.shadowColor = color;
    _style.shadowOffset = Vec2(offset.width, offset.height);
    _style.shadowBlurPixels = std::max(0, blurRadius);
    repaint();
}

void Label::disableShadow() {
    if (!_style.shadow) return;
    _style.shadow = false;
    repaint();
}

void Label::setTextColor(const Color4B& color) {
    if (color == _style.textColor) return;
    _style.textColor = color;
    repaint();
}

// Hands the new style to _system without measuring again, so it suits only changes that leave the
// text's box alone.
void Label::repaint() {
    if (_bmFont) return; // bitmap glyphs take colours when drawn
    _system.setPaint(_style);
    _textureDirty = true;
}

namespace {

// Advances and kerning within text[begin, end); characters the font lacks take no room.
// f(glyph, pen) for every glyph; returns the pen after the last one.
template <class Text, class F>
float forEachGlyph(const BMFont& font, const Text& text, std::size_t begin, std::size_t end, F&& f) {
    // A missing glyph leaves previous as it is, so kerning joins the drawn neighbours: in "A?B"
    // with no '?', B sits at A's advance plus the kerning of A and B.
    const BMFont::Glyph* previous = nullptr;
    char32_t previousChar = 0;
    float pen = 0;
    for (std::size_t i = begin; i < end; ++i) {
        // Goes through the unsigned type because a negative char would otherwise sign-extend into
        // a huge code point.
        const char32_t c = char32_t(std::make_unsigned_t<typename Text::value_type>(text[i]));
        const BMFont::Glyph* g = font.getGlyph(c);
        if (!g) {
            font.reportMissingGlyph(c);
            continue;
        }
        if (previous) pen += float(font.getKerning(previousChar, c));
        f(*g, pen);
        pen += float(g->xadvance);
        previous = g;
        previousChar = c;
    }
    return pen;
}

} // namespace

// An empty text without a box also counts as plain, since all_of holds for an empty range. Bytes
// of multi-byte UTF-8 fail the test whether char is signed or not: they are negative or above
// 0x7f.
bool Label::isPlainWord() const {
    if (_style.dimensions.width > 0 || _style.dimensions.height > 0 || _style.maxLineWidth > 0) return false;
    // Printable ASCII but the space: the text is its own UTF-8 decoding, and one unbreakable
    // piece at the line's start.
    return std::all_of(_text.begin(), _text.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

void Label::layoutBMFont() {
    const BMFont& font = *_bmFont;
    _quadsDirty = true;
    _plainWord = isPlainWord();
    if (_plainWord) {
        // One line at the box's top-left, as wide as its glyphs' advances (as the general
        // layout places such a text).
        _bmText.clear();
        Size box;
        if (!_text.empty())
            box = Size(forEachGlyph(font, _text, 0, _text.size(), [](const BMFont::Glyph&, float) {}),
                       float(font.getLineHeight()));
        _bmBoxHeight = box.height;
        Node::setContentSize(box);
        return;
    }
    // Set before layout runs: the measuring callback, and later the pieces read by placeGlyphs,
    // hold index ranges into _bmText, so the two must change together.
    _bmText = TextLayout::prepareText(_text);
    TextLayout::Params params;
    params.lineHeight = float(font.getLineHeight());
    params.box = _style.dimensions;
    params.hAlign = _style.hAlign;
    params.vAlign = _style.vAlign;
    // A box width wins over the line limit: with width 200 and limit 120, lines wrap at 200.
    params.wrapWidth = _style.dimensions.width > 0 ? _style.dimensions.width : _style.maxLineWidth;
    _bmLayout.layout(
        _bmText,
        [&](std::size_t b, std::size_t e) {
            return forEachGlyph(font, _bmText, b, e, [](const BMFont::Glyph&, float) {});
        },
        params);
    // With no lines there is nothing to measure, so the box is just the dimensions that were set.
    const Size box = _bmLayout.getLines().empty() ? _style.dimensions : _bmLayout.getBoxSize();
    _bmBoxHeight = box.height;
    Node::setContentSize(box);
}

const std::vector<Vertex>& Label::getGlyphQuads() const {
    if (_quadsDirty) placeGlyphs();
    return _quads;
}

// Turns the stored layout into quads. Layout measures down from the box's top while node space has
// y up, so each glyph is flipped using _bmBoxHeight.
void Label::placeGlyphs() const {
    _quadsDirty = false;
    _quads.clear();
    if (!_bmFont) return;
    const BMFont& font = *_bmFont;
    // At least 1, so the texture coordinates never divide by zero.
    const float tw = float(std::max(1, _page->getPixelsWide())), th = float(std::max(1, _page->getPixelsHigh()));
    const float height = _bmBoxHeight;
    const bool clip = _style.dimensions.height > 0;
    auto place = [&](float x, float lineTop) {
        // x and lineTop are captured by value because they are parameters of the outer lambda and
        // are gone once it returns.
        return [&, x, lineTop](const BMFont::Glyph& g, float pen) {
            // A glyph without pixels needs no quad; forEachGlyph still adds its advance.
            if (g.width == 0 || g.height == 0) return;
            const float left = x + pen + float(g.xoffset), top = lineTop + float(g.yoffset);
            // With a box height of 40, a glyph whose top is 40 is dropped, as is one 10 high at
            // top -10; one at top 35 is kept whole, not cut.
            if (clip && (top >= height || top + float(g.height) <= 0)) return;
            const float x0 = left, x1 = left + float(g.width);
            // Example: box height 40, top 5, glyph height 10 give y1 = 35 and y0 = 25.
            const float y0 = height - (top + float(g.height)), y1 = height - top;
            const float u0 = float(g.x) / tw, u1 = float(g.x + g.width) / tw;
            const float v0 = float(g.y) / th, v1 = float(g.y + g.height) / th;
            _quads.push_back({Vec2(x0, y0), Color4B(), {u0, v1}});
            _quads.push_back({Vec2(x1, y0), Color4B(), {u1, v1}});
            _quads.push_back({Vec2(x0, y1), Color4B(), {u0, v0}});
            _quads.push_back({Vec2(x1, y1), Color4B(), {u1, v0}});
        };
    };
    if (_plainWord) {
        forEachGlyph(font, _text, 0, _text.size(), place(0, 0));
        return;
    }
    for (const TextLayout::Line& line : _bmLayout.getLines())
        for (const TextLayout::Piece& piece : line.pieces)
            forEachGlyph(font, _bmText, piece.begin, piece.end, place(piece.x, line.top));
}

void Label::draw(Renderer& renderer, const AffineTransform& transform) {
    // Returns before the dirty flag is cleared, so a pending texture is still made once the
    // renderer is on.
    if (!renderer.isEnabled()) return;
    if (_bmFont) {
        drawBMFont(renderer, transform);
        return;
    }
    if (_textureDirty) {
        _textureDirty = false; // also after a failure, so it is not retried (and reported) every frame
        SystemFontText::Bitmap bitmap = _system.rasterize();
        // An empty bitmap also drops the previous texture, so old text does not stay on screen.
        _texture = bitmap.isEmpty()
                       ? nullptr
                       : Texture::createWithPremultipliedRGBA(bitmap.rgba.data(), bitmap.width, bitmap.height);
        _textureOrigin = bitmap.origin;
    }
    if (!_texture) return;
    const Color4B color = premultiplied(getDisplayedColor(), getDisplayedOpacity());
    const float x0 = _textureOrigin.x, y0 = _textureOrigin.y;
    const float x1 = x0 + float(_texture->getPixelsWide()), y1 = y0 + float(_texture->getPixelsHigh());
    const Vertex quad[4] = {{Vec2(x0, y0), color, {0, 1}},
                            {Vec2(x1, y0), color, {1, 1}},
                            {Vec2(x0, y1), color, {0, 0}},
                            {Vec2(x1, y1), color, {1, 0}}};
    renderer.drawQuad(_texture.get(), nullptr, BlendFunc::kPremultiplied, quad, transform);
}

void Label::drawBMFont(Renderer& renderer, const AffineTransform& transform) {
    // This call also refreshes _quads, which the loops below read directly.
    if (getGlyphQuads().empty()) return;
    const Color3B node = getDisplayedColor();
    const Color4B& tc = _style.textColor;
    // Channels multiply as fractions of 255: 128 and 128 give 64. The products are computed as
    // int, so 255 * 255 does not overflow the byte.
    const Color3B tint(std::uint8_t(node.r * tc.r / 255), std::uint8_t(node.g * tc.g / 255),
                       std::uint8_t(node.b * tc.b / 255));
    const std::uint8_t opacity = std::uint8_t(getDisplayedOpacity() * tc.a / 255);

    // The shadow's quads first, so that the whole label stays one batch.
    _drawBuffer.clear();
    if (_style.shadow) {
        const Color4B& sc = _style.shadowColor;
        // The shadow fades with the label: shadow alpha 128 at opacity 128 gives 64.
        const Color4B shade = premultiplied(Color3B(sc.r, sc.g, sc.b), std::uint8_t(sc.a * opacity / 255));
        const Vec2 offset = _style.shadowOffset;
        for (const Vertex& v : _quads)
            _drawBuffer.push_back({v.position + offset, shade, v.texCoord});
    }
    const Color4B color = premultiplied(tint, opacity);
    for (const Vertex& v : _quads)
        _drawBuffer.push_back({v.position, color, v.texCoord});

    // The buffer is not empty here, so its quad count is at least 1; a step of 0 would keep the
    // loop below from advancing.
    const std::size_t quadsPerCall = std::min(kQuadsPerSubmission, _drawBuffer.size() / 4);
    // Indices count from the start of each submission, so one table serves them all and is rebuilt
    // only when a larger one is needed. Quad 1 gets 4, 5, 6, 6, 5, 7.
    if (_indices.size() < quadsPerCall * 6) {
        _indices.clear();
        for (std::size_t q = 0; q < quadsPerCall; ++q) {
            const auto b = std::uint16_t(q * 4);
            for (std::uint16_t i : {0, 1, 2, 2, 1, 3})
                _indices.push_back(std::uint16_t(b + i));
        }
    }
    // Each pass moves the vertex pointer instead of the indices. With 10 quads and 4 per call, the
    // passes draw 4, 4 and 2.
    for (std::size_t first = 0; first * 4 < _drawBuffer.size(); first += quadsPerCall) {
        const std::size_t count = std::min(quadsPerCall, _drawBuffer.size() / 4 - first);
        renderer.drawTriangles(_page.get(), nullptr, BlendFunc::kPremultiplied, &_drawBuffer[first * 4], count * 4,
                               _indices.data(), count * 6, transform);
    }
}

} // namespace qx
