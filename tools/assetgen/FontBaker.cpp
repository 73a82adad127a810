/*
 * Renders a range of characters with FreeType, packs them on one page and writes that page as a
 * PNG, followed by a text description. Glyph records carry the data through: rendering fills in
 * size, offsets and coverage, packing adds the page position, and both outputs read the result.
 * Sorting works on pointers, so the records stay in character order for the description. A failure
 * at any step ends the bake, and a PNG already written stays on disk.
 */
#include "FontBaker.h"

#include "Canvas.h"
#include "FontFace.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace assetgen {
namespace {

constexpr int kFirst = 32, kLast = 126;
constexpr int kSpacing = 2; // empty pixels between glyphs, so linear filtering stays clean

// Coverage holds w * h bytes, row after row without padding. The page position x, y stays 0 for a
// glyph with no pixels.
struct Glyph {
    int id = 0;
    int x = 0, y = 0, w = 0, h = 0;
    int xoffset = 0, yoffset = 0, xadvance = 0;
    std::vector<unsigned char> coverage;
};

} // namespace

bool bakeBitmapFont(const FontBakeOptions& options) {
    FontFace font(options.ttfPath);
    if (!font.valid()) return false;
    FT_Face face = font.ftFace();
    if (FT_Set_Pixel_Sizes(face, 0, options.pixelSize) != 0) {
        std::fprintf(stderr, "[assetgen] font %s has no size %d\n", options.ttfPath.c_str(), options.pixelSize);
        return false;
    }
    // FreeType sizes are in 1/64 pixel. Adding 63 before the shift rounds up: 1741 (about 27.2
    // pixels) gives 28.
    const int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    const int lineHeight = static_cast<int>((face->size->metrics.height + 63) >> 6);

    std::vector<Glyph> glyphs;
    for (int c = kFirst; c <= kLast; ++c) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) {
            std::fprintf(stderr, "[assetgen] font %s lacks character %d\n", options.ttfPath.c_str(), c);
            return false;
        }
        // FreeType reuses this slot at the next load, so the bitmap has to be copied out now.
        FT_GlyphSlot g = face->glyph;
        Glyph out;
        out.id = c;
        out.w = static_cast<int>(g->bitmap.width);
        out.h = static_cast<int>(g->bitmap.rows);
        out.xoffset = g->bitmap_left;
        // Distance from the top of the line down to the glyph: with ascender 30 and bitmap_top 22
        // it is 8.
        out.yoffset = ascender - g->bitmap_top;
        // Rounds to the nearest pixel: 1000 / 64 is 15.6 and gives 16.
        out.xadvance = static_cast<int>((g->advance.x + 32) >> 6);
        out.coverage.resize(static_cast<size_t>(out.w) * out.h);
        // Source rows are pitch bytes apart, which can be more than the width.
        for (int y = 0; y < out.h; ++y)
            for (int x = 0; x < out.w; ++x)
                out.coverage[static_cast<size_t>(y) * out.w + x] = g->bitmap.buffer[y * g->bitmap.pitch + x];
        glyphs.push_back(std::move(out));
    }

    // Shelf packing, tallest first, into a 512-wide page whose height is a power of two.
    std::vector<Glyph*> order;
    // These pointers stay good only while glyphs does not grow.
    for (Glyph& g : glyphs)
        order.push_back(&g);
    // A stable sort keeps equal heights in character order, so the layout is repeatable.
    std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) { return a->h > b->h; });
    const int pageW = 512;
    int x = kSpacing, y = kSpacing, shelf = 0;
    for (Glyph* g : order) {
        // A blank such as the space takes no room on the page but still gets a char line for its
        // advance.
        if (g->w == 0 || g->h == 0) continue;
        // At x = 490 a glyph 20 wide just fits (490 + 20 + 2 = 512), while one 21 wide opens a new
        // shelf.
        if (x + g->w + kSpacing > pageW) {
            x = kSpacing;
            y += shelf + kSpacing;
            shelf = 0;
        }
        g->x = x;
        g->y = y;
        x += g->w + kSpacing;
        shelf = std::max(shelf, g->h);
    }
    int used = y + shelf + kSpacing;
    int pageH = 64;
    // Doubling from 64, a used height of 257 gives a page of 512.
    while (pageH < used)
        pageH *= 2;

    Canvas page(pageW, pageH);
    uint32_t* px = page.pixels();
    const int stride = page.stridePixels();
    for (const Glyph& g : glyphs)
        for (int yy = 0; yy < g.h; ++yy)
            for (int xx = 0; xx < g.w; ++xx) {
                uint32_t a = g.coverage[static_cast<size_t>(yy) * g.w + xx];
                // Premultiplied white has the same value in all four channels: coverage 128
                // becomes 0x80808080.
                px[(g.y + yy) * stride + g.x + xx] = (a << 24) | (a << 16) | (a << 8) | a; // white, premultiplied
            }
    page.markDirty();
    if (!page.writePng(options.pngPath)) return false;

    std::vector<std::array<int, 3>> kerns;
    if (FT_HAS_KERNING(face)) {
        for (int a = kFirst; a <= kLast; ++a)
            for (int b = kFirst; b <= kLast; ++b) {
                FT_Vector k;
                if (FT_Get_Kerning(face, FT_Get_Char_Index(face, a), FT_Get_Char_Index(face, b), FT_KERNING_DEFAULT,
                                   &k) == 0) {
                    // Negative values are rounded on their magnitude, to mirror positive ones: 64
                    // gives 1 and -64 gives -1. Pairs that round to 0 are dropped.
                    int amount = static_cast<int>(k.x >= 0 ? (k.x + 32) >> 6 : -((-k.x + 32) >> 6));
                    if (amount != 0) kerns.push_back({a, b, amount});
                }
            }
    }

    FILE* f = std::fopen(options.fntPath.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "[assetgen] cannot write %s\n", options.fntPath.c_str());
        return false;
    }
    std::fprintf(f,
                 "info face=\"%s\" size=%d bold=%d italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
                 "padding=0,0,0,0 spacing=%d,%d outline=0\n",
                 options.faceName.c_str(), options.pixelSize, options.bold ? 1 : 0, kSpacing, kSpacing);
    // base is the same ascender that yoffset was measured from, so the two must change together.
    // The channel codes say that alpha holds the glyph and the colours are constantly one, as in
    // the white page.
    std::fprintf(f,
                 "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=1 packed=0 alphaChnl=0 redChnl=4 "
                 "greenChnl=4 blueChnl=4\n",
                 lineHeight, ascender, pageW, pageH);
    std::fprintf(f, "page id=0 file=\"%s\"\n", options.pageFileName.c_str());
    std::fprintf(f, "chars count=%zu\n", glyphs.size());
    for (const Glyph& g : glyphs)
        std::fprintf(f, "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d page=0 chnl=15\n",
                     g.id, g.x, g.y, g.w, g.h, g.xoffset, g.yoffset, g.xadvance);
    if (!kerns.empty()) {
        std::fprintf(f, "kernings count=%zu\n", kerns.size());
        for (auto& k : kerns)
            std::fprintf(f, "kerning first=%d second=%d amount=%d\n", k[0], k[1], k[2]);
    }
    bool good = std::ferror(f) == 0;
    // fclose can report a late write error. It stands first in the condition so that the file is
    // closed even after an earlier error.
    good = (std::fclose(f) == 0) && good;
    if (!good) std::fprintf(stderr, "[assetgen] cannot write %s\n", options.fntPath.c_str());
    return good;
}

} // namespace assetgen
