/*
 * Draws a set of icons and buttons as vector shapes, each on its own canvas, and adds them to an
 * atlas under fixed names. Every drawing function builds paths on the canvas's context, fills or
 * strokes them, and returns the canvas by value. Holes are made by switching to the clear
 * operator, drawing the hole, and switching back. The round buttons start from a shared disc whose
 * scale remains active for the glyph drawn on it. addIconFrames() runs the whole set and needs the
 * font only for the text mark.
 */
#include "IconArt.h"

#include "FontFace.h"
#include "Paint.h"

#include <cmath>
#include <initializer_list>

namespace assetgen {
namespace {

const Rgb kWhite{1, 1, 1};

// From here on, a fill or stroke erases to transparent and the source colour no longer matters.
// Call overMode() before painting again.
void clearMode(cairo_t* cr) { cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR); }
void overMode(cairo_t* cr) { cairo_set_operator(cr, CAIRO_OPERATOR_OVER); }

Canvas jewel() {
    // A brilliant-cut gem seen from the side: table, crown facets and a pointed pavilion.
    const int s = 88;
    Canvas c(s, s);
    cairo_t* cr = c.cr();
    const double top = 16, girdle = 36, bottom = 80, l = 6, r = 82, tl = 24, tr = 64;
    const Rgb light = hex(0x9ff3ff), mid = hex(0x3fd4f0), deep = hex(0x1c9fd8), dark = hex(0x1570b8);
    // Takes a flat list of x, y pairs, so the count must be even and at least 2. Six numbers make
    // one move and two lines, a triangle. The fill consumes the path, so each facet starts fresh.
    auto poly = [&](std::initializer_list<double> p, Rgb col) {
        auto it = p.begin();
        cairo_move_to(cr, it[0], it[1]);
        for (size_t i = 2; i < p.size(); i += 2)
            cairo_line_to(cr, it[i], it[i + 1]);
        cairo_close_path(cr);
        setColor(cr, col);
        cairo_fill(cr);
    };
    const double mx = s / 2.0;
    // Crown.
    poly({tl, top, tr, top, mx, girdle}, light);
    poly({l, girdle, tl, top, mx, girdle}, mid);
    poly({r, girdle, tr, top, mx, girdle}, mid);
    // Pavilion.
    poly({l, girdle, mx, girdle, mx, bottom}, deep);
    poly({mx, girdle, r, girdle, mx, bottom}, dark);
    // Covers the seam between the two lower halves with a facet from x = 30 to 58 at the girdle,
    // so it must be drawn after them.
    poly({mx - 14, girdle, mx + 14, girdle, mx, bottom}, mix(deep, dark, 0.4));
    // Outline in a deep blue, rounded joins, so the gem stays crisp on any background.
    cairo_move_to(cr, tl, top);
    cairo_line_to(cr, tr, top);
    cairo_line_to(cr, r, girdle);
    cairo_line_to(cr, mx, bottom);
    cairo_line_to(cr, l, girdle);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 4);
    setColor(cr, hex(0x0d4f8a));
    cairo_stroke(cr);
    // Sparkle.
    pathStar(cr, tl + 8, top + 8, 8, 2, 4);
    setColor(cr, kWhite);
    cairo_fill(cr);
    return c;
}

Canvas bomb() {
    const int s = 72;
    Canvas c(s, s);
    cairo_t* cr = c.cr();
    setColor(cr, kWhite);
    pathCircle(cr, 32, 42, 24);
    cairo_fill(cr);
    // Cap, turned towards the fuse.
    cairo_save(cr);
    // Moving the origin to the middle of the cap first makes the turn happen around that middle.
    // The rectangle is therefore centred on 0, 0.
    cairo_translate(cr, 48, 26);
    cairo_rotate(cr, M_PI / 4);
    pathRoundRect(cr, -8, -6, 16, 12, 3);
    cairo_fill(cr);
    // The fuse below is given in plain canvas coordinates, so the turn has to be undone first.
    cairo_restore(cr);
    // Fuse.
    cairo_set_line_width(cr, 4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 52, 22);
    cairo_curve_to(cr, 56, 14, 60, 16, 62, 10);
    cairo_stroke(cr);
    pathStar(cr, 63, 8, 8, 3, 6, 0.3);
    cairo_fill(cr);
    // A highlight cut out of the body lets the tinted disc beneath show through.
    clearMode(cr);
    cairo_set_line_width(cr, 4.5);
    // Angles grow clockwise on screen, so 189 to 261 degrees is the upper left. The stroke clears
    // radii 12.75 to 17.25, well inside the body's 24.
    cairo_arc(cr, 32, 42, 15, M_PI * 1.05, M_PI * 1.45);
    cairo_stroke(cr);
    overMode(cr);
    return c;
}

Canvas newMark(const FontFace& bold) {
    const int w = 96, h = 50;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    // A radius of half the height gives round ends. The outer pill has radius 23 and the inner one
    // 20, both around the same centre, which leaves an even 3-pixel rim.
    pathRoundRect(cr, 2, 2, w - 4, h - 4, (h - 4) / 2.0);
    setColor(cr, hex(0xd8283c));
    cairo_fill(cr);
    pathRoundRect(cr, 5, 5, w - 10, h - 10, (h - 10) / 2.0);
    setColor(cr, hex(0xff4d5e));
    cairo_fill(cr);
    setColor(cr, kWhite);
    bold.drawCentered(cr, "NEW", w / 2.0, h / 2.0, 27);
    return c;
}

Canvas helpArrow() {
    // A finger's touch point and a dotted drag path that ends in an arrow: "drag down to aim".
    const int w = 160, h = 230;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    const Rgb gold = hex(0xf1c14e);
    double cx = w / 2.0;
    setColor(cr, gold, 0.3);
    pathCircle(cr, cx, 36, 34);
    cairo_fill(cr);
    setColor(cr, gold);
    pathCircle(cr, cx, 36, 20);
    cairo_fill(cr);
    // The dots shrink and grow more opaque on the way down: the first is at y = 86 with radius 6.5
    // and alpha 0.45, the last at y = 158 with radius 5.3 and alpha 0.9.
    for (int i = 0; i < 4; ++i) {
        double y = 86 + i * 24;
        pathCircle(cr, cx, y, 6.5 - i * 0.4);
        setColor(cr, gold, 0.45 + 0.15 * i);
        cairo_fill(cr);
    }
    setColor(cr, gold);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, cx - 38, 170);
    cairo_line_to(cr, cx, 222);
    cairo_line_to(cr, cx + 38, 170);
    cairo_line_to(cr, cx + 14, 178);
    cairo_line_to(cr, cx, 160);
    cairo_line_to(cr, cx - 14, 178);
    cairo_close_path(cr);
    // The path is kept for a stroke in the same colour, which rounds the corners and adds 3 pixels
    // all round. The tip at 222 thus reaches 225, inside the height of 230.
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    return c;
}

Canvas speedArrow() {
    const int w = 28, h = 34;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    // Half the pen, 3.5 pixels, sticks out beyond the points, so the mark spans x 2.5 to 24.5 and
    // y 1.5 to 32.5. A wider pen soon runs off the frame.
    cairo_set_line_width(cr, 7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 6, 5);
    cairo_line_to(cr, 21, 17);
    cairo_line_to(cr, 6, 29);
    setColor(cr, kWhite);
    cairo_stroke(cr);
    return c;
}

Canvas resultGauge() {
    const int s = 180;
    Canvas c(s, s);
    cairo_t* cr = c.cr();
    pathCircle(cr, s / 2.0, s / 2.0, s / 2.0 - 0.5);
    pathCircle(cr, s / 2.0, s / 2.0, s / 2.0 - 16);
    // Points inside both circles count twice and stay empty, which leaves a ring from radius 74 to
    // 89.5. The default winding rule would fill the middle if both circles run the same way.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setColor(cr, kWhite);
    cairo_fill(cr);
    return c;
}

Canvas retryIcon() {
    const int s = 128;
    Canvas c(s, s);
    cairo_t* cr = c.cr();
    double m = s / 2.0, r = 40;
    cairo_set_line_width(cr, 16);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, kWhite);
    // The arc runs from -54 to 252 degrees, which leaves a gap of 54 degrees for the arrow head.
    const double a0 = -M_PI * 0.30, a1 = M_PI * 1.40;
    cairo_arc(cr, m, m, r, a0, a1);
    cairo_stroke(cr);
    // Arrow head at the start of the arc, pointing along the turning direction.
    double hx = m + r * std::cos(a0), hy = m + r * std::sin(a0);
    double tx = -std::sin(a0), ty = std::cos(a0); // tangent of increasing angle
    double nx = std::cos(a0), ny = std::sin(a0);
    // The tip lies 28 pixels back against increasing angle, so it points into the gap, at about
    // (65, 15). The base sits 6 pixels the other way and reaches 22 to each side of the arc.
    cairo_move_to(cr, hx - tx * 28, hy - ty * 28);
    cairo_line_to(cr, hx + nx * 22 + tx * 6, hy + ny * 22 + ty * 6);
    cairo_line_to(cr, hx - nx * 22 + tx * 6, hy - ny * 22 + ty * 6);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 4);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    return c;
}

Canvas videoClip() {
    const int w = 100, h = 72;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    setColor(cr, kWhite);
    pathRoundRect(cr, 4, 10, 64, 52, 12);
    cairo_fill(cr);
    // The lens starts at x = 72, 4 pixels right of the body's edge, so the two parts stay
    // separate.
    cairo_move_to(cr, 72, 30);
    cairo_line_to(cr, 94, 16);
    cairo_curve_to(cr, 96, 15, 97, 16, 97, 18);
    cairo_line_to(cr, 97, 54);
    cairo_curve_to(cr, 97, 56, 96, 57, 94, 56);
    cairo_line_to(cr, 72, 42);
    cairo_close_path(cr);
    cairo_fill(cr);
    clearMode(cr);
    // The cut-out triangle is centred on y = 36, the middle of the body (10 to 62).
    cairo_move_to(cr, 28, 24);
    cairo_line_to(cr, 48, 36);
    cairo_line_to(cr, 28, 48);
    cairo_close_path(cr);
    cairo_fill(cr);
    overMode(cr);
    return c;
}

Canvas indicator() {
    const int s = 84;
    Canvas c(s, s);
    cairo_t* cr = c.cr();
    const int n = 12;
    // With the origin at the centre, each bar is the same rectangle, 20 to 40 pixels out, turned
    // in steps of 30 degrees.
    cairo_translate(cr, s / 2.0, s / 2.0);
    for (int i = 0; i < n; ++i) {
        // Saving and restoring inside the loop stops the turns from adding up, since each angle is
        // counted from the top.
        cairo_save(cr);
        cairo_rotate(cr, i * 2 * M_PI / n);
        pathRoundRect(cr, -4.5, -40, 9, 20, 4.5);
        // Alpha rises from 0.15 for the first bar to 1 for the last. The product with 0.85 is
        // formed first, so the division is not done in integers.
        setColor(cr, kWhite, 0.15 + 0.85 * i / (n - 1));
        cairo_fill(cr);
        cairo_restore(cr);
    }
    return c;
}

Canvas star() {
    const int s = 90;
    Canvas c(s, s);
    cairo_t* cr = c.cr();
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    pathStar(cr, s / 2.0, s / 2.0 + 3, 40, 17, 5);
    setColor(cr, hex(0xf08c00));
    cairo_set_line_width(cr, 8);
    // Stroked before the fill, which then hides the inner half of the 8-pixel line and leaves a
    // 4-pixel rim. The path is kept for that fill.
    cairo_stroke_preserve(cr);
    setColor(cr, hex(0xffb000));
    cairo_fill(cr);
    pathStar(cr, s / 2.0, s / 2.0 + 3, 24, 10, 5);
    setColor(cr, hex(0xffd54a));
    cairo_fill(cr);
    return c;
}

Canvas saveIcon() {
    const int s = 80;
    Canvas c(s, s);
    cairo_t* cr = c.cr();
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 8, 14);
    // The arc begins at the point just moved to. For the later corners cairo_arc adds the straight
    // edge from the current point to the start of the arc.
    cairo_arc(cr, 14, 14, 6, M_PI, 1.5 * M_PI);
    cairo_line_to(cr, 58, 8);
    // This slanted edge is the cut corner at the top right.
    cairo_line_to(cr, 72, 22);
    cairo_arc(cr, 66, 66, 6, 0, M_PI / 2);
    cairo_arc(cr, 14, 66, 6, M_PI / 2, M_PI);
    cairo_close_path(cr);
    setColor(cr, kWhite);
    cairo_fill(cr);
    clearMode(cr);
    pathRoundRect(cr, 20, 8, 34, 20, 3); // shutter window
    cairo_fill(cr);
    pathRoundRect(cr, 18, 40, 44, 26, 4); // label
    cairo_fill(cr);
    overMode(cr);
    // The slot is painted back in white inside the cleared window, so it has to come after both
    // the clearing and overMode().
    setColor(cr, kWhite);
    pathRoundRect(cr, 42, 11, 8, 14, 2); // shutter slot
    cairo_fill(cr);
    return c;
}

Canvas crown() {
    const int w = 88, h = 70;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 10, 54);
    cairo_line_to(cr, 6, 20);
    cairo_line_to(cr, 26, 36);
    cairo_line_to(cr, 44, 12);
    cairo_line_to(cr, 62, 36);
    cairo_line_to(cr, 82, 20);
    cairo_line_to(cr, 78, 54);
    cairo_close_path(cr);
    setColor(cr, hex(0xffc21a));
    cairo_set_line_width(cr, 5);
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    pathRoundRect(cr, 9, 56, 70, 10, 3);
    setColor(cr, hex(0xf09a00));
    cairo_fill(cr);
    for (double x : {6.0, 44.0, 82.0}) {
        // The beads sit 2 pixels above the crown's points at y = 12 and y = 20. The exact
        // comparison works because x is copied from the list's own 44.0. At radius 5.5 the outer
        // beads end half a pixel from the frame.
        pathCircle(cr, x, x == 44.0 ? 10 : 18, 5.5);
        setColor(cr, hex(0xffc21a));
        cairo_fill(cr);
    }
    pathCircle(cr, 44, 42, 6);
    setColor(cr, hex(0xff5a5a));
    cairo_fill(cr);
    return c;
}

// Round buttons: a white disc (tinted by the game) with the glyph cut out, so the glyph shows
// the dark background through it. Glyphs are drawn in `units` across; the frame is `px` wide.
constexpr int kRoundButtonPx = 136;

// With px = 136 and units = 150 the scale is about 0.907. The radius is reduced by 0.5 * units /
// px, which is half a pixel after scaling, and leaves room for the smoothed edge. The scale stays
// set on the returned canvas, so callers keep drawing in units.
Canvas buttonDisc(int px, double units) {
    Canvas c(px, px);
    cairo_scale(c.cr(), px / units, px / units);
    pathCircle(c.cr(), units / 2.0, units / 2.0, units / 2.0 - 0.5 * units / px);
    setColor(c.cr(), kWhite);
    cairo_fill(c.cr());
    return c;
}

Canvas btnMenu() {
    Canvas c = buttonDisc(96, 96);
    cairo_t* cr = c.cr();
    clearMode(cr);
    // The bars are centred at y = 35, 48 and 61 and gathered in one path, so a single fill cuts
    // all three.
    for (int i = -1; i <= 1; ++i)
        pathRoundRect(cr, 27, 48 + i * 13 - 3.5, 42, 7, 3.5);
    cairo_fill(cr);
    overMode(cr);
    return c;
}

Canvas btnHome() {
    Canvas c = buttonDisc(kRoundButtonPx, 150);
    cairo_t* cr = c.cr();
    clearMode(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 75, 36);
    cairo_line_to(cr, 114, 72);
    cairo_line_to(cr, 102, 72);
    cairo_line_to(cr, 102, 110);
    cairo_line_to(cr, 85, 110);
    cairo_line_to(cr, 85, 86);
    cairo_line_to(cr, 65, 86);
    cairo_line_to(cr, 65, 110);
    cairo_line_to(cr, 48, 110);
    cairo_line_to(cr, 48, 72);
    cairo_line_to(cr, 36, 72);
    cairo_close_path(cr);
    cairo_set_line_width(cr, 6);
    // Fill and stroke both erase here, so the stroke widens the house by 3 units and rounds its
    // corners. It also eats into the doorway, which shrinks from 20 to 14 units.
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
    overMode(cr);
    return c;
}

Canvas btnRank() {
    // A podium of three steps, the middle one highest, with a small crown-like star on top.
    Canvas c = buttonDisc(kRoundButtonPx, 150);
    cairo_t* cr = c.cr();
    clearMode(cr);
    // The steps share a bottom edge at y = 112 (80 + 32, 62 + 50, 90 + 22), with 2 units of white
    // between neighbours. Changing a height means moving its top as well.
    pathRoundRect(cr, 34, 80, 26, 32, 4);
    pathRoundRect(cr, 62, 62, 26, 50, 4);
    pathRoundRect(cr, 90, 90, 26, 22, 4);
    cairo_fill(cr);
    pathStar(cr, 75, 44, 14, 6, 5);
    cairo_fill(cr);
    overMode(cr);
    return c;
}

Canvas btnSetting() {
    Canvas c = buttonDisc(kRoundButtonPx, 150);
    cairo_t* cr = c.cr();
    clearMode(cr);
    const int teeth = 8;
    const double cx = 75, cy = 75, ro = 40, ri = 31;
    cairo_new_sub_path(cr);
    // Each tooth is three arcs, inner, outer and inner, with cairo adding the sloping flanks as
    // joining lines. For the tooth at 0 degrees they cover about -19.6 to -12.4, -8.7 to 8.7 and
    // 12.4 to 19.6.
    for (int i = 0; i < teeth; ++i) {
        double a = i * 2 * M_PI / teeth;
        double w = M_PI / teeth * 0.55;
        // The end angle must stay above the start. Otherwise cairo_arc adds a full turn to it and
        // draws almost a whole circle.
        cairo_arc(cr, cx, cy, ri, a - M_PI / teeth + 0.05, a - w);
        cairo_arc(cr, cx, cy, ro, a - w * 0.7, a + w * 0.7);
        cairo_arc(cr, cx, cy, ri, a + w, a + M_PI / teeth - 0.05);
    }
    cairo_close_path(cr);
    cairo_fill(cr);
    overMode(cr);
    // Painted after overMode(), this puts a white hub back in the cleared gear.
    pathCircle(cr, cx, cy, 13);
    setColor(cr, kWhite);
    cairo_fill(cr);
    return c;
}

Canvas btnBack() {
    Canvas c = buttonDisc(100, 100);
    cairo_t* cr = c.cr();
    clearMode(cr);
    cairo_set_line_width(cr, 11);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, 56, 28);
    cairo_line_to(cr, 34, 50);
    cairo_line_to(cr, 56, 72);
    cairo_stroke(cr);
    // The shaft starts at x = 36, just inside the head's tip at 34. Overlap does no harm, because
    // clearing twice gives the same result as clearing once.
    cairo_move_to(cr, 36, 50);
    cairo_line_to(cr, 70, 50);
    cairo_stroke(cr);
    overMode(cr);
    return c;
}

} // namespace

bool addIconFrames(AtlasPacker& atlas, const std::string& fontDir) {
    FontFace bold(fontDir + "/PTC75F.ttf");
    // A missing font stops the work before any frame has been added.
    if (!bold.valid()) return false;
    bool ok = true;
    // &= does not short-circuit, so the remaining icons are still drawn and offered to the atlas
    // after a failed add, and the result reports whether all succeeded.
    ok &= atlas.add("item_jewel", jewel());
    ok &= atlas.add("item_bomb", bomb());
    ok &= atlas.add("new_mark", newMark(bold));
    ok &= atlas.add("help_arrow", helpArrow());
    ok &= atlas.add("speed_arrow", speedArrow());
    ok &= atlas.add("result_guage", resultGauge());
    ok &= atlas.add("retry_icon", retryIcon());
    ok &= atlas.add("video_clip", videoClip());
    ok &= atlas.add("indicator", indicator());
    ok &= atlas.add("icon_star", star());
    ok &= atlas.add("icon_save", saveIcon());
    ok &= atlas.add("best_mark", crown());
    ok &= atlas.add("btn_menu", btnMenu());
    ok &= atlas.add("btn_home", btnHome());
    ok &= atlas.add("btn_rank", btnRank());
    ok &= atlas.add("btn_setting", btnSetting());
    // The plain disc gets no glyph, but has the same size and units as the home, rank and setting
    // buttons.
    ok &= atlas.add("btn_empty", buttonDisc(kRoundButtonPx, 150));
    ok &= atlas.add("btn_back", btnBack());
    return ok;
}

} // namespace assetgen
