#pragma once
// Text in a system font: the layout of a string in a TextStyle and its rendering into a
// premultiplied RGBA bitmap on the CPU (no GL involved, so it works with the renderer off).
//
// Each character is drawn with the style's font, or, when that font has no glyph for it,
// with a fallback font from fontconfig (Cyrillic, kana, kanji and Hangul in Latin fonts),
// on the same baseline. Line metrics are the style font's. Main thread only.
#include "engine/base/Types.h"
#include "engine/render/FontCache.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextStyle.h"
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

class SystemFontText {
public:
    struct Bitmap {
        int width = 0, height = 0;
        std::vector<std::uint8_t> rgba; // premultiplied, rows top to bottom
        // Where the bitmap's bottom-left corner sits, relative to the bottom-left of the
        // content box (non-zero when a shadow reaches out of the box).
        Vec2 origin;
        bool isEmpty() const { return width <= 0 || height <= 0; }
        // Straight alpha of a pixel (0 outside).
        std::uint8_t alphaAt(int x, int y) const {
            return x < 0 || y < 0 || x >= width || y >= height ? 0 : rgba[(std::size_t(y) * width + x) * 4 + 3];
        }
    };

    // Lays utf8 out anew (invalid bytes show as U+FFFD). Logs once per problem when the font
    // cannot be found or opened; the text is then empty.
    void update(std::string_view utf8, const TextStyle& style);
    // Takes the colours and the shadow of style (they do not change the layout).
    void setPaint(const TextStyle& style);

    // The box: set dimensions, or the laid-out text plus the outline on each side; (0, 0) for
    // an empty text without dimensions. Whole points.
    Size getContentSize() const { return _contentSize; }
    std::size_t getLineCount() const { return _layout.getLines().size(); }
    const TextLayout& getLayout() const { return _layout; }
    // False when no font could be opened for the style.
    bool hasFont() const { return !_faces.empty(); }
    // Line metrics of the style's font (points).
    int getLineHeight() const { return _lineHeight; }
    int getAscent() const { return _ascent; }

    // The text painted as the style asks, clipped to the box (the shadow may reach out).
    // Empty when there is nothing to draw. A box wider or higher than kMaxBitmapSide is cut
    // to that (with a warning): nothing larger fits in a texture.
    Bitmap rasterize() const;
    static constexpr int kMaxBitmapSide = 4096;

private:
    TTF_Font* fontFor(std::size_t faceIndex, int outline) const;
    float measure(std::size_t begin, std::size_t end) const;
    // Each run of text[begin, end) in one font: (face index, start, end).
    template <class F> void forEachRun(std::size_t begin, std::size_t end, F&& f) const;

    std::u32string _text;
    TextStyle _style;
    int _sizePoints = 0;
    std::vector<FontFace> _faces;       // [0] is the style's font
    std::vector<std::uint16_t> _faceOf; // per character of _text
    TextLayout _layout;
    Size _contentSize;
    int _lineHeight = 0, _ascent = 0;
};

} // namespace qx
