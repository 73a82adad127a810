/*
 * Turns one entry of the two skin tables into a finished ball: the skin's painter and then the
 * common shading run inside a clip to the disc, and a thin outline is stroked once the clip is
 * gone. The atlas and the contact sheet both take their pictures from drawBallSkin, which seeds
 * the random generator from the index alone, so a skin looks the same in both.
 */
#include "BallArt.h"

#include "BallPaint.h"

#include <cstdio>

namespace assetgen {
namespace {

// The index must be 0 to 80: 44 is the last entry of the first table, 45 becomes entry 0 of the
// second and 80 its entry 35.
const BallSkin& skin(int index) { return index < 45 ? kBallSkinsFirst[index] : kBallSkinsSecond[index - 45]; }

// One look for every skin: a soft highlight at the upper left and a darker rim, so that flat
// patterns still read as balls, plus a faint outline that separates a ball from a block of the
// same colour.
void shade(cairo_t* cr, double strength) {
    if (strength <= 0) return;
    cairo_pattern_t* rim = cairo_pattern_create_radial(kC - 8, kC - 10, 0, kC, kC, kR);
    cairo_pattern_add_color_stop_rgba(rim, 0.0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(rim, 0.72, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(rim, 1.0, 0, 0, 0, 0.26 * strength);
    pathCircle(cr, kC, kC, kR);
    cairo_set_source(cr, rim);
    cairo_fill(cr);
    cairo_pattern_destroy(rim);

    cairo_save(cr);
    cairo_translate(cr, kC - 16, kC - 20);
    cairo_rotate(cr, -0.6);
    cairo_scale(cr, 1.0, 0.62);
    cairo_pattern_t* hi = cairo_pattern_create_radial(0, 0, 0, 0, 0, 16);
    cairo_pattern_add_color_stop_rgba(hi, 0, 1, 1, 1, 0.55 * strength);
    cairo_pattern_add_color_stop_rgba(hi, 1, 1, 1, 1, 0);
    pathCircle(cr, 0, 0, 16);
    cairo_set_source(cr, hi);
    cairo_fill(cr);
    cairo_pattern_destroy(hi);
    cairo_restore(cr);
}

} // namespace

Canvas drawBallSkin(int index) {
    Canvas c(kBallSize, kBallSize);
    cairo_t* cr = c.cr();
    const BallSkin& s = skin(index);
    Rng rng(0x51ab0000u + static_cast<uint64_t>(index));
    cairo_save(cr);
    pathCircle(cr, kC, kC, kR);
    cairo_clip(cr);
    s.paint(cr, rng);
    shade(cr, s.shade);
    cairo_restore(cr);
    // A 1.5 wide line at radius 48.25 covers 47.5 to 49, so its outer edge falls exactly on the
    // ball's rim.
    pathCircle(cr, kC, kC, kR - 0.75);
    cairo_set_line_width(cr, 1.5);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.28);
    cairo_stroke(cr);
    return c;
}

bool addBallFrames(AtlasPacker& atlas) {
    bool ok = true;
    for (int i = 0; i < kBallSkinCount; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "ball%03d", i);
        // The call stands on the right of &=, so the remaining skins are still added after one
        // fails.
        ok &= atlas.add(name, drawBallSkin(i));
    }
    return ok;
}

bool writeBallSheet(const std::string& path) {
    constexpr int kColumns = 9;
    constexpr int kCellW = 170, kCellH = 130;
    const int rows = (kBallSkinCount + kColumns - 1) / kColumns;
    Canvas sheet(kColumns * kCellW, rows * kCellH);
    cairo_t* cr = sheet.cr();
    cairo_set_source_rgb(cr, 45 / 255.0, 45 / 255.0, 45 / 255.0);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 14);
    for (int i = 0; i < kBallSkinCount; ++i) {
        const double x = (i % kColumns) * kCellW, y = (i / kColumns) * kCellH;
        const Canvas ball = drawBallSkin(i);
        cairo_set_source_surface(cr, ball.surface(), x + 6, y + 6);
        cairo_paint(cr);
        cairo_save(cr);
        cairo_translate(cr, x + 116, y + 30);
        cairo_scale(cr, 0.46, 0.46);
        // The source is set after the translate and scale because cairo fixes it to the transform
        // in force at that moment; set earlier, the picture would stay at full size.
        cairo_set_source_surface(cr, ball.surface(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        char label[8];
        std::snprintf(label, sizeof label, "%03d", i);
        cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
        cairo_move_to(cr, x + 120, y + 118);
        cairo_show_text(cr, label);
    }
    return sheet.writePng(path);
}

} // namespace assetgen
