/*
 * Lays out text with system fonts and paints it into a premultiplied RGBA bitmap. update() picks a
 * face for each character, breaks the text into lines and sets the content size; rasterize() draws
 * from that state and adds outline and shadow. setPaint() changes only what rasterize() reads, so
 * no new layout is needed after it. _faceOf runs parallel to _text and holds indices into _faces,
 * and forEachRun cuts a range into stretches of one face for both measuring and drawing, which
 * keeps the two in step.
 */
#include "engine/render/SystemFontText.h"
#include "engine/base/Log.h"
#include "engine/render/Utf8.h"
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>

namespace qx {

namespace {

// A hint for fontconfig so that Han characters get Japanese or Korean glyph forms when the
// text is Japanese or Korean.
std::string languageOf(const std::u32string& text) {
    bool kana = false, hangul = false;
    for (char32_t c : text) {
        kana = kana || (c >= 0x3040 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF);
        hangul = hangul || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
    }
    // Kana is tested first, so a text with both kana and hangul counts as Japanese. Han characters
    // alone give no hint.
    return kana ? "ja" : hangul ? "ko" : "";
}

// Coverage of a rendered run (the alpha of SDL_ttf's white ARGB8888 surface), combined with
// max() into cover at (x, y), clipped.
void blitCoverage(SDL_Surface* s, std::vector<std::uint8_t>& cover, int width, int height, int x, int y) {
    if (!s) return;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    // The bounds are clipped while source columns stay relative to x: a run placed at x = -3
    // starts at output column 0 with its own column 3.
    const int x0 = std::max(0, x), x1 = std::min(width, x + s->w);
    const int y0 = std::max(0, y), y1 = std::min(height, y + s->h);
    for (int yy = y0; yy < y1; ++yy) {
        // pitch is in bytes and may exceed the visible row, so rows are stepped on a byte pointer
        // before the cast to pixels.
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s->pixels) +
                                                                 std::size_t(yy - y) * s->pitch);
        std::uint8_t* out = &cover[std::size_t(yy) * width];
        // Taking the larger value lets the boxes of neighbouring runs overlap: a transparent pixel
        // of one cannot erase ink of the other, and sums cannot overflow.
        for (int xx = x0; xx < x1; ++xx)
            out[xx] = std::max(out[xx], std::uint8_t(row[xx - x] >> 24));
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
}

// Product of two values in 0..255 read as fractions of 255, rounded to nearest: 200 * 200 gives
// 157, where plain division would give 156. Multiplying by 255 changes nothing.
inline std::uint8_t mul255(int a, int b) { return std::uint8_t((a * b + 127) / 255); }

// Box blur of radius r (two passes, horizontal then vertical).
void boxBlur(std::vector<std::uint8_t>& a, int width, int height, int r) {
    if (r <= 0) return;
    std::vector<std::uint8_t> tmp(a.size());
    const int window = 2 * r + 1;
    // Keeps a running sum: each step adds the sample entering the window and subtracts the one
    // leaving it, so the cost per pixel does not grow with r. Samples outside the image count as 0
    // but the divisor stays the full window, so ink fades at the borders. With r = 1 the row 0 90
    // 0 becomes 30 30 30.
    for (int y = 0; y < height; ++y) {
        int sum = 0;
        const std::uint8_t* row = &a[std::size_t(y) * width];
        for (int x = -r; x <= r; ++x)
            sum += (x >= 0 && x < width) ? row[x] : 0;
        for (int x = 0; x < width; ++x) {
            tmp[std::size_t(y) * width + x] = std::uint8_t(sum / window);
            int add = x + r + 1, sub = x - r;
            sum += (add < width ? row[add] : 0) - (sub >= 0 ? row[sub] : 0);
        }
    }
    // Reads tmp and writes a, so the sum never picks up values this pass has already blurred.
    for (int x = 0; x < width; ++x) {
        int sum = 0;
        for (int y = -r; y <= r; ++y)
            sum += (y >= 0 && y < height) ? tmp[std::size_t(y) * width + x] : 0;
        for (int y = 0; y < height; ++y) {
            a[std::size_t(y) * width + x] = std::uint8_t(sum / window);
            int add = y + r + 1, sub = y - r;
            sum += (add < height ? tmp[std::size_t(add) * width + x] : 0) -
                   (sub >= 0 ? tmp[std::size_t(sub) * width + x] : 0);
        }
    }
}

} // namespace

// faceIndex must be a valid index into _faces. The callers test the result for null before using
// it.
TTF_Font* SystemFontText::fontFor(std::size_t faceIndex, int outline) const {
    return FontCache::getInstance()->getFont(_faces[faceIndex], _sizePoints, outline);
}

template <class F> void SystemFontText::forEachRun(std::size_t begin, std::size_t end, F&& f) const {
    std::size_t start = begin;
    // i goes up to end itself so that the last run is delivered too, and i == end is tested first
    // so that _faceOf is not read there. Faces 0 0 1 give f(0, 0, 2) and f(1, 2, 3); an empty
    // range gives no call.
    for (std::size_t i = begin + 1; i <= end; ++i) {
        if (i == end || _faceOf[i] != _faceOf[start]) {
            f(std::size_t(_faceOf[start]), start, i);
            start = i;
        }
    }
}

float SystemFontText::measure(std::size_t begin, std::size_t end) const {
    float width = 0;
    forEachRun(begin, end, [&](std::size_t face, std::size_t b, std::size_t e) {
        int w = 0, h = 0;
        TTF_Font* font = fontFor(face, 0);
        // A run is measured as one string, so spacing that depends on neighbouring glyphs is
        // included. A run whose font is null or cannot be measured adds no width.
        if (font && TTF_SizeUTF8(font, encodeUtf8(std::u32string_view(_text).substr(b, e - b)).c_str(), &w, &h) == 0)
            width += float(w);
    });
    return width;
}

void SystemFontText::update(std::string_view utf8, const TextStyle& style) {
    _text = TextLayout::prepareText(utf8);
    _style = style;
    // A whole size from 1 to 1024: 12.6 gives 13, 0.5 gives 1 and 5000 gives 1024. The cap comes
    // before the rounding, so lround never meets a huge value.
    _sizePoints = style.fontSize > 1 ? int(std::lround(std::min(style.fontSize, 1024.f))) : 1; // NaN too
    _faces.clear();
    _faceOf.assign(_text.size(), 0);
    _lineHeight = _ascent = 0;

    FontCache* cache = FontCache::getInstance();
    FontFace primary = cache->resolve(style.fontName);
    TTF_Font* primaryFont = cache->getFont(primary, _sizePoints);
    if (primaryFont) {
        _faces.push_back(primary);
        // The larger of the two, so that a font with a line skip below its height does not make
        // lines overlap. Fallback faces do not change it.
        _lineHeight = std::max(TTF_FontLineSkip(primaryFont), TTF_FontHeight(primaryFont));
        _ascent = TTF_FontAscent(primaryFont);
        const std::string lang = languageOf(_text);
        for (std::size_t i = 0; i < _text.size(); ++i) {
            const char32_t c = _text[i];
            // Line breaks and spaces stay with face 0 and never trigger a fallback search, as do
            // characters the primary font has.
            if (c == U'\n' || TextLayout::isSpace(c) || TTF_GlyphIsProvided32(primaryFont, c)) continue;
            // Fallbacks already in use come first: they usually cover the whole script.
            std::size_t chosen = 0;
            // 0 doubles as "nothing found", which works because face 0 has just been ruled out and
            // the search starts at 1.
            for (std::size_t f = 1; f < _faces.size() && !chosen; ++f)
                if (TTF_Font* font = fontFor(f, 0); font && TTF_GlyphIsProvided32(font, c)) chosen = f;
            if (!chosen) {
                FontFace face = cache->fallbackFor(c, primary.weight, lang);
                TTF_Font* font = cache->getFont(face, _sizePoints);
                if (font && TTF_GlyphIsProvided32(font, c)) {
                    // Each face is listed once, so characters that share it also share an index
                    // and form one run. When the face is new, the distance to end() equals the
                    // size, which is the index push_back then gives it.
                    auto it = std::find(_faces.begin(), _faces.end(), face);
                    chosen = std::size_t(it - _faces.begin());
                    if (it == _faces.end()) _faces.push_back(face);
                }
            }
            _faceOf[i] = std::uint16_t(chosen); // 0 without any fallback: the font's missing-glyph box
        }
    } else {
        // Without a primary font the text is dropped and _faces stays empty, which makes
        // rasterize() return an empty bitmap.
        _text.clear();
        _faceOf.clear();
    }

    const int outline = std::max(0, style.outlinePixels);
    TextLayout::Params params;
    params.lineHeight = float(_lineHeight);
    params.hAlign = style.hAlign;
    params.vAlign = style.vAlign;
    // The outline takes room inside a set box or line width.
    if (style.dimensions.width > 0) params.box.width = std::max(1.f, style.dimensions.width - 2.f * outline);
    // The outline is taken off both sides: a height of 200 with an outline of 3 leaves 194 for the
    // text. The lower limit of 1 keeps the box positive when the outline is larger than the room.
    if (style.dimensions.height > 0) params.box.height = std::max(1.f, style.dimensions.height - 2.f * outline);
    if (style.dimensions.width > 0)
        params.wrapWidth = params.box.width;
    else if (style.maxLineWidth > 0)
        params.wrapWidth = std::max(1.f, style.maxLineWidth - 2.f * outline);
    // The layout calls back into measure(), so _text, _faces, _faceOf and _sizePoints must be
    // final by this point.
    _layout.layout(
        _text, [this](std::size_t b, std::size_t e) { return measure(b, e); }, params);

    Size box = _layout.getBoxSize();
    if (_layout.getLines().empty()) {
        // Without lines only the set dimensions count; an axis that is not set becomes 0 and gets
        // no room for an outline.
        _contentSize = Size(std::max(0.f, style.dimensions.width), std::max(0.f, style.dimensions.height));
    } else {
        // A set dimension is taken as it is. Otherwise the laid-out size is rounded up and the
        // outline added on both sides: width 57.3 with an outline of 2 gives 62.
        _contentSize =
            Size(style.dimensions.width > 0 ? style.dimensions.width : std::ceil(box.width) + 2.f * outline,
                 style.dimensions.height > 0 ? style.dimensions.height : std::ceil(box.height) + 2.f * outline);
    }
}

// Copies only colours and shadow values. The font, its size, the outline width and the dimensions
// affect the layout, so a change to those has to go through update().
void SystemFontText::setPaint(const TextStyle& style) {
    _style.textColor = style.textColor;
    _style.outlineColor = style.outlineColor;
    _style.shadow = style.shadow;
    _style.shadowColor = style.shadowColor;
    _style.shadowOffset = style.shadowOffset;
    _style.shadowBlurPixels = style.shadowBlurPixels;
}

SystemFontText::Bitmap SystemFontText::rasterize() const {
    Bitmap bitmap;
    int width = int(std::ceil(_contentSize.width)), height = int(std::ceil(_contentSize.height));
    if (_faces.empty() || width <= 0 || height <= 0) return bitmap;
    // Large text is cut, not scaled: blitCoverage clips what falls outside, and _contentSize keeps
    // its full value.
    if (width > kMaxBitmapSide || height > kMaxBitmapSide) {
        QX_LOG_WARN("label", "text box of %dx%d points is cut to %dx%d", width, height, std::min(width, kMaxBitmapSide),
                    std::min(height, kMaxBitmapSide));
        width = std::min(width, kMaxBitmapSide);
        height = std::min(height, kMaxBitmapSide);
    }
    bool anyInk = false;
    for (const TextLayout::Line& line : _layout.getLines())
        anyInk = anyInk || !line.pieces.empty();
    if (!anyInk) return bitmap;

    const int outline = std::max(0, _style.outlinePixels);
    // Fill and outline coverage are gathered separately for all runs and coloured afterwards, so
    // where runs overlap no colour is blended twice.
    std::vector<std::uint8_t> fill(std::size_t(width) * height, 0), ring;
    if (outline > 0) ring.assign(fill.size(), 0);
    // Outlined runs come out of SDL_ttf grown by the outline on every side, their glyphs
    // shifted by it: placing them at (-outline, -outline) lines both up.
    for (const TextLayout::Line& line : _layout.getLines()) {
        for (const TextLayout::Piece& piece : line.pieces) {
            // The pen position. The callback moves it by each run's TTF_SizeUTF8 width, the same
            // figure measure() adds up, so drawing follows the layout.
            float x = float(outline) + piece.x;
            forEachRun(piece.begin, piece.end, [&](std::size_t face, std::size_t b, std::size_t e) {
                TTF_Font* font = fontFor(face, 0);
                if (!font) return;
                std::string run = encodeUtf8(std::u32string_view(_text).substr(b, e - b));
                // Puts each face on the primary font's baseline: with a primary ascent of 20 and a
                // fallback ascent of 16, the fallback's surface starts 4 rows lower.
                const int top = outline + int(line.top) + _ascent - TTF_FontAscent(font);
                const SDL_Color white{255, 255, 255, 255};
                if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, run.c_str(), white)) {
                    blitCoverage(s, fill, width, height, int(x), top);
                    SDL_FreeSurface(s);
                }
                if (outline > 0) {
                    if (TTF_Font* outlined = fontFor(face, outline)) {
                        if (SDL_Surface* s = TTF_RenderUTF8_Blended(outlined, run.c_str(), white)) {
                            blitCoverage(s, ring, width, height, int(x) - outline, top - outline);
                            SDL_FreeSurface(s);
                        }
                    }
                }
                int w = 0, h = 0;
                if (TTF_SizeUTF8(font, run.c_str(), &w, &h) == 0) x += float(w);
            });
        }
    }

    // The fill over its outline, premultiplied.
    const Color4B tc = _style.textColor, oc = _style.outlineColor;
    std::vector<std::uint8_t> text(fill.size() * 4);
    for (std::size_t i = 0; i < fill.size(); ++i) {
        const int fa = mul255(fill[i], tc.a);
        const int oa = outline > 0 ? mul255(ring[i], oc.a) : 0;
        // The outline shows through only where the fill leaves room, so no sum exceeds 255: fill
        // 128 over a full outline gives alpha 128 + 127 = 255.
        const int rest = 255 - fa;
        text[i * 4 + 0] = std::uint8_t(mul255(tc.r, fa) + mul255(mul255(oc.r, oa), rest));
        text[i * 4 + 1] = std::uint8_t(mul255(tc.g, fa) + mul255(mul255(oc.g, oa), rest));
        text[i * 4 + 2] = std::uint8_t(mul255(tc.b, fa) + mul255(mul255(oc.b, oa), rest));
        text[i * 4 + 3] = std::uint8_t(fa + mul255(oa, rest));
    }
    if (!_style.shadow) {
        bitmap.width = width;
        bitmap.height = height;
        bitmap.rgba = std::move(text);
        return bitmap;
    }

    // The bitmap grows to hold the shadow; (left, bottom) is its corner in box space, y up.
    // Bounded so that a wild offset cannot ask for a giant bitmap.
    const int dx = int(std::lround(std::clamp(_style.shadowOffset.x, -256.f, 256.f)));
    const int dy = int(std::lround(std::clamp(_style.shadowOffset.y, -256.f, 256.f)));
    const int blur = std::clamp(_style.shadowBlurPixels, 0, 64);
    // Covers both the text box and its shifted shadow, plus the blur on each side. Width 100, dx 5
    // and blur 3 give -3 to 108, so 111 columns; dx -5 gives -8 to 103.
    const int left = std::min(0, dx) - blur, right = std::max(width, width + dx) + blur;
    const int bottom = std::min(0, dy) - blur, top = std::max(height, height + dy) + blur;
    const int bw = right - left, bh = top - bottom;
    // Box pixel (x, y down) lands at (x + tx, y + ty); its shadow at (x + sx, y + sy).
    const int tx = -left, ty = top - height;
    // The offset counts upwards and rows downwards, so dy is subtracted. With height 20, dy -4 and
    // blur 3, top is 23, ty 3 and sy 7: the shadow lies 4 rows below the text.
    const int sx = tx + dx, sy = ty - dy;
    std::vector<std::uint8_t> shade(std::size_t(bw) * bh, 0);
    // The shadow starts from the alpha of fill and outline together. The bounds above contain the
    // whole shifted box, so these indices need no clipping.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            shade[std::size_t(y + sy) * bw + (x + sx)] = text[(std::size_t(y) * width + x) * 4 + 3];
    // The margin of blur pixels kept on every side gives the softened edge room to spread.
    boxBlur(shade, bw, bh, blur);

    const Color4B sc = _style.shadowColor;
    bitmap.width = bw;
    bitmap.height = bh;
    // Tells the caller how far the enlarged bitmap's bottom-left corner lies from the text box's
    // corner, so the text stays in place when a shadow is added.
    bitmap.origin = Vec2(float(left), float(bottom));
    bitmap.rgba.assign(std::size_t(bw) * bh * 4, 0);
    for (int y = 0; y < bh; ++y) {
        for (int x = 0; x < bw; ++x) {
            std::uint8_t* out = &bitmap.rgba[(std::size_t(y) * bw + x) * 4];
            const int sa = mul255(shade[std::size_t(y) * bw + x], sc.a);
            int r = mul255(sc.r, sa), g = mul255(sc.g, sa), b = mul255(sc.b, sa), a = sa;
            const int bxX = x - tx, bxY = y - ty;
            // Inside the text box the text goes over the shadow, whose share shrinks as the text's
            // alpha grows; outside it the shadow stands alone.
            if (bxX >= 0 && bxY >= 0 && bxX < width && bxY < height) {
                const std::uint8_t* t = &text[(std::size_t(bxY) * width + bxX) * 4];
                const int rest = 255 - t[3];
                r = t[0] + mul255(r, rest);
                g = t[1] + mul255(g, rest);
                b = t[2] + mul255(b, rest);
                a = t[3] + mul255(a, rest);
            }
            out[0] = std::uint8_t(r);
            out[1] = std::uint8_t(g);
            out[2] = std::uint8_t(b);
            out[3] = std::uint8_t(a);
        }
    }
    return bitmap;
}

} // namespace qx
