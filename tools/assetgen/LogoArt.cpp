#include "LogoArt.h"

#include "Paint.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace assetgen {
namespace {

const char* const kTitle = "QUILLIX";
constexpr double kLetterPx = 128; // glyph size at scale 1: the title fits 640 points with room
constexpr double kOutline = 10;   // outline width at scale 1
constexpr double kDepth = 8;      // depth of the extruded shadow at scale 1
constexpr double kTracking = 5;   // extra space between letters at scale 1

// Letters take hues of the block palette from warm to cool.
Rgb letterColor(int i) {
    static const unsigned c[7] = {0xff4f6d, 0xff8a3d, 0xffd23f, 0x3fe08a, 0x2fd0f0, 0x5d8bff, 0xb06cff};
    return hex(c[i % 7]);
}

struct Layout {
    double advance[8];
    double width, ascent, height;
};

Layout layout(cairo_t* cr, const FontFace& bold, double scale) {
    Layout l{};
    double size = kLetterPx * scale;
    double x = 0;
    for (int i = 0; kTitle[i]; ++i) {
        cairo_text_extents_t e = bold.measure(cr, std::string(1, kTitle[i]), size);
        l.advance[i] = x;
        x += e.x_advance + kTracking * scale;
    }
    x -= kTracking * scale;
    cairo_text_extents_t all = bold.measure(cr, "QUILX", size);
    double pad = kOutline * scale;
    l.width = x + 2 * pad;
    l.ascent = -all.y_bearing;
    // The Q's tail hangs below the baseline; leave room for it and for the extruded depth.
    l.height = l.ascent + size * 0.16 + 2 * pad + kDepth * scale;
    return l;
}

void letterPath(cairo_t* cr, const FontFace& bold, const Layout& l, int i, double x, double y, double scale) {
    double pad = kOutline * scale;
    cairo_new_path(cr);
    bold.textPath(cr, std::string(1, kTitle[i]), x + pad + l.advance[i], y + pad + l.ascent, kLetterPx * scale);
}

} // namespace

LogoMetrics logoMetrics(const FontFace& bold, double scale) {
    Canvas probe(1, 1);
    Layout l = layout(probe.cr(), bold, scale);
    return {std::ceil(l.width), std::ceil(l.height)};
}

void drawLogo(cairo_t* cr, const FontFace& bold, double x, double y, double scale) {
    Layout l = layout(cr, bold, scale);
    const int n = 7;
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, kOutline * scale * 2);
    // Depth first, for all letters, so that no letter's depth covers its neighbour's face.
    for (int i = 0; i < n; ++i) {
        letterPath(cr, bold, l, i, x, y + kDepth * scale, scale);
        setColor(cr, darken(letterColor(i), 0.62));
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
    }
    for (int i = 0; i < n; ++i) {
        Rgb c = letterColor(i);
        letterPath(cr, bold, l, i, x, y, scale);
        setColor(cr, darken(c, 0.35));
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        cairo_set_line_width(cr, kOutline * scale * 0.9);
        letterPath(cr, bold, l, i, x, y, scale);
        setColor(cr, c);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        // A light upper half gives the flat letters a little lift.
        cairo_save(cr);
        letterPath(cr, bold, l, i, x, y, scale);
        cairo_stroke_preserve(cr);
        cairo_clip(cr);
        double pad = kOutline * scale;
        cairo_rectangle(cr, x, y, l.width, pad + l.ascent * 0.48);
        setColor(cr, lighten(c, 0.3));
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_set_line_width(cr, kOutline * scale * 2);
    }
    cairo_restore(cr);
}

bool addLogoFrames(AtlasPacker& atlas, const FontFace& bold) {
    LogoMetrics m = logoMetrics(bold, 1.0);
    int w = static_cast<int>(m.width), h = static_cast<int>(m.height);
    bool ok = true;
    {
        Canvas logo(w, h);
        drawLogo(logo.cr(), bold, 0, 0, 1.0);
        ok &= atlas.add("quillix", std::move(logo));
    }
    {
        // Gloss over the upper half; the game stretches it to the logo's height and pulses it.
        Canvas over(w, 32);
        cairo_t* cr = over.cr();
        cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 32);
        cairo_pattern_add_color_stop_rgba(p, 0.0, 1, 1, 1, 0.65);
        cairo_pattern_add_color_stop_rgba(p, 0.42, 1, 1, 1, 0.35);
        cairo_pattern_add_color_stop_rgba(p, 0.52, 1, 1, 1, 0.0);
        cairo_pattern_add_color_stop_rgba(p, 1.0, 1, 1, 1, 0.0);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        ok &= atlas.add("quillix_over1", std::move(over));
    }
    {
        // A slanted soft band of light that the title sweeps across itself (additive).
        const int pw = 140;
        Canvas park(pw, h);
        uint32_t* px = park.pixels();
        int stride = park.stridePixels();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < pw; ++x) {
                double u = (x + 0.5 - pw / 2.0) + (y + 0.5 - h / 2.0) * 0.35; // slant
                double a = std::exp(-u * u / (2 * 14.0 * 14.0)) * 0.85 + std::exp(-u * u / (2 * 4.0 * 4.0)) * 0.15;
                double edge = std::min(1.0, std::min(x + 0.5, pw - x - 0.5) / 12.0);
                uint32_t v = static_cast<uint32_t>(std::lround(a * edge * 255));
                px[y * stride + x] = (v << 24) | (v << 16) | (v << 8) | v;
            }
        park.markDirty();
        ok &= atlas.add("quillix_park", std::move(park));
    }
    return ok;
}

} // namespace assetgen
