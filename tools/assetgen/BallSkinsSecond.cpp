// Skins 45 to 80: sports balls, space, symbols and gems.
#include "BallPaint.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace assetgen {
namespace {

// Paints the faces of a range of ball skins with cairo, on a square whose coordinates run from 0
// to 100. Each painter in the table first covers the whole face with a ground colour or gradient
// and then layers shapes over it, so the order of the drawing calls decides what hides what.
// Painters that want variety draw positions, sizes and angles from the Rng they are given, while
// the rest ignore it and have a fixed layout. Families of similar balls share a helper that takes
// their colours, and the planets finish with a common shading pass. Line widths, caps and joins
// set along the way stay on the context when a painter returns. The table at the end is the only
// way out of the unnamed namespace.
const Rgb W{1, 1, 1};
const Rgb K = hex(0x1e1e24);

// ---- sports (45-53) ------------------------------------------------------------------------
void soccer(cairo_t* cr, Rng&) {
    fillAll(cr, W);
    const Rgb dark = hex(0x2d3436);
    pathPolygon(cr, kC, kC, 15, 5, 0);
    setColor(cr, dark);
    cairo_fill(cr);
    cairo_set_line_width(cr, 2.5);
    for (int i = 0; i < 5; ++i) {
        // Cairo's y axis points down, so -M_PI / 2 is straight up. The five spokes then follow
        // every 72 degrees, clockwise on screen.
        double a = -M_PI / 2 + i * 2 * M_PI / 5;
        double x0 = kC + 15 * std::cos(a), y0 = kC + 15 * std::sin(a);
        double x1 = kC + 32 * std::cos(a), y1 = kC + 32 * std::sin(a);
        strokeLine(cr, x0, y0, x1, y1, 2.5, dark);
        // Outer patches, squashed towards the rim as on a sphere.
        cairo_save(cr);
        // The patch path is built in a turned frame whose y axis lies along the spoke, so scaling
        // y by 0.62 flattens the patch radially and leaves its width alone. Cairo keeps the path
        // outside the saved state, so it survives the restore and is filled afterwards.
        cairo_translate(cr, kC + 44 * std::cos(a), kC + 44 * std::sin(a));
        cairo_rotate(cr, a + M_PI / 2);
        cairo_scale(cr, 1.0, 0.62);
        pathPolygon(cr, 0, 0, 14, 5, M_PI);
        cairo_restore(cr);
        setColor(cr, dark);
        cairo_fill(cr);
        // From radius 32 each spoke forks to points 36 degrees either side at radius 44. The fork
        // at a + 36 lands where the next spoke's a - 36 does, so neighbouring seams meet and close
        // the ring.
        double b = a + M_PI / 5;
        strokeLine(cr, x1, y1, kC + 44 * std::cos(b), kC + 44 * std::sin(b), 2.5, dark);
        strokeLine(cr, x1, y1, kC + 44 * std::cos(a - M_PI / 5), kC + 44 * std::sin(a - M_PI / 5), 2.5, dark);
    }
}

void basketball(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0xf0932b));
    const Rgb seam = hex(0x3d1f0a);
    cairo_set_line_width(cr, 3);
    setColor(cr, seam);
    cairo_move_to(cr, kC, 0);
    cairo_line_to(cr, kC, 100);
    cairo_move_to(cr, 0, kC);
    cairo_line_to(cr, 100, kC);
    cairo_stroke(cr);
    // The side seams are half circles centred outside the face. This one bulges right as far as x
    // = -8 + 40 = 32, and its twin bulges left to 108 - 40 = 68. The twin needs
    // cairo_arc_negative, because the same two angles swept forwards would trace the half facing
    // away from the ball.
    cairo_arc(cr, -8, kC, 40, -M_PI / 2, M_PI / 2);
    cairo_stroke(cr);
    cairo_arc_negative(cr, 108, kC, 40, -M_PI / 2, M_PI / 2);
    cairo_stroke(cr);
}

void tennis(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0xd4f03c));
    cairo_set_line_width(cr, 5);
    setColor(cr, W);
    // Same construction as the basketball's side seams, with larger circles: the curves come in to
    // x = 30 and x = 70.
    cairo_arc(cr, -14, kC, 44, -M_PI / 2, M_PI / 2);
    cairo_stroke(cr);
    cairo_arc_negative(cr, 114, kC, 44, -M_PI / 2, M_PI / 2);
    cairo_stroke(cr);
}

void baseball(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0xfafafa));
    const Rgb red = hex(0xe53935);
    for (double s : {-1.0, 1.0}) {
        // The seam circles sit 66 units either side of the middle with radius 42, so their near
        // edges pass 24 units from the centre.
        double cx = kC + s * 66;
        cairo_arc(cr, cx, kC, 42, 0, 2 * M_PI);
        cairo_set_line_width(cr, 2.5);
        setColor(cr, red);
        cairo_stroke(cr);
        for (int i = -4; i <= 4; ++i) {
            // Stitches fan out around the angle at which the seam circle faces the ball's middle:
            // pi for the right circle, 0 for the left. Steps of 0.16 up to i = 4 reach 0.64
            // radians each way.
            double a = (s > 0 ? M_PI : 0) + i * 0.16;
            double x = cx + 42 * std::cos(a), y = kC + 42 * std::sin(a);
            // (nx, ny) points out of the seam circle and (tx, ty) runs along it. Going 4 units
            // across and 3 along in each direction gives a slanted stitch 10 units long, centred
            // on the seam.
            double nx = std::cos(a), ny = std::sin(a);
            double tx = -ny, ty = nx;
            strokeLine(cr, x - nx * 4 - tx * 3, y - ny * 4 - ty * 3, x + nx * 4 + tx * 3, y + ny * 4 + ty * 3, 2, red);
        }
    }
}

void volleyball(cairo_t* cr, Rng&) {
    fillAll(cr, W);
    const Rgb a = hex(0x0984e3), b = hex(0xfdcb6e);
    for (int i = 0; i < 3; ++i) {
        // One curved panel is described pointing right from the centre and turned by 120 degrees
        // per pass. The transform is undone before the fill, which is harmless because the path
        // has already been converted to its final position.
        cairo_save(cr);
        cairo_translate(cr, kC, kC);
        cairo_rotate(cr, i * 2 * M_PI / 3);
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, 20, -10, 40, -10, 60, 10);
        cairo_line_to(cr, 60, 30);
        cairo_curve_to(cr, 40, 8, 20, 8, 0, 16);
        cairo_close_path(cr);
        cairo_restore(cr);
        setColor(cr, i == 1 ? b : a);
        cairo_fill(cr);
    }
}

// Shared painter for the numbered balls: a solid ball, or a white one with a coloured band from y
// = 26 to 74, then a white disc with the numeral. Only the first character of the label is read,
// so it must not be null, and whatever is not '8' is drawn as a nine.
void billiard(cairo_t* cr, Rgb base, bool stripe, const char* label) {
    if (stripe) {
        fillAll(cr, W);
        cairo_rectangle(cr, 0, 26, 100, 48);
        setColor(cr, base);
        cairo_fill(cr);
    } else {
        fillAll(cr, base);
    }
    disc(cr, kC, kC, 19, W);
    // Pip-style numeral: a clean digit built from strokes keeps the tool free of font needs here.
    cairo_set_line_width(cr, 4.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColor(cr, K);
    if (label[0] == '8') {
        // The two loops touch at kC - 0.5: the upper one ends at -6 + 5.5 and the lower one starts
        // at 6.5 - 7.
        cairo_arc(cr, kC, kC - 6, 5.5, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_arc(cr, kC, kC + 6.5, 7, 0, 2 * M_PI);
        cairo_stroke(cr);
    } else {
        cairo_arc(cr, kC, kC - 5, 6.5, 0, 2 * M_PI);
        cairo_stroke(cr);
        // The tail starts at the loop's rightmost point, kC + 6.5, so that loop and tail read as
        // one stroke.
        cairo_move_to(cr, kC + 6.5, kC - 5);
        cairo_curve_to(cr, kC + 6.5, kC + 6, kC + 3, kC + 12, kC - 5, kC + 13);
        cairo_stroke(cr);
    }
}

void eightBall(cairo_t* cr, Rng&) { billiard(cr, hex(0x1e1e24), false, "8"); }
void nineBall(cairo_t* cr, Rng&) { billiard(cr, hex(0xfbc531), true, "9"); }

void bowling(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0x6c5ce7));
    // Marbled swirl.
    cairo_set_line_width(cr, 6);
    for (int i = 0; i < 4; ++i) {
        // Curves start at x = -10 and end at 110, so their ends fall outside the face and no
        // cut-off stroke shows.
        cairo_move_to(cr, -10, 20 + i * 22);
        cairo_curve_to(cr, 30, 0 + i * 22, 60, 50 + i * 22, 110, 20 + i * 22);
        setColor(cr, hex(0xa29bfe), 0.5);
        cairo_stroke(cr);
    }
    disc(cr, 40, 34, 6, hex(0x2d1b69));
    disc(cr, 58, 30, 6, hex(0x2d1b69));
    disc(cr, 52, 50, 7, hex(0x2d1b69));
}

void golf(cairo_t* cr, Rng&) {
    fillAll(cr, W);
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 10; ++col) {
            // Odd rows shift by 5.5, half the column spacing of 11, which staggers the dimples.
            double x = col * 11 + (row % 2 ? 5.5 : 0) + 2, y = row * 10 + 4;
            // Distance from the centre as a fraction of the ball's radius. Dimples centred just
            // past the rim, up to 1.02, are still drawn so the pattern runs off the edge. The size
            // below falls from 3.6 in the middle to about 1.6 at d = 1.
            double d = std::hypot(x - kC, y - kC) / kR;
            if (d > 1.02) continue;
            // Dimples shrink towards the rim, giving the ball its roundness.
            double r = 3.6 * std::sqrt(std::max(0.0, 1 - d * d * 0.8));
            ellipse(cr, x, y, r, r, 0, hex(0xc8d0da));
        }
}

// ---- space (54-62) -------------------------------------------------------------------------
void sphereShade(cairo_t* cr, double cx, double cy, double r, double strength) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.35, r * 0.1, cx, cy, r * 1.05);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.18 * strength);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.55 * strength);
    pathCircle(cr, cx, cy, r);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to a source pattern, so this only releases the one
    // obtained on creation.
    cairo_pattern_destroy(p);
}

void moon(cairo_t* cr, Rng& rng) {
    fillAll(cr, hex(0xc8ccd4));
    for (int i = 0; i < 9; ++i) {
        // Taking the square root of the uniform value spreads craters evenly over the area;
        // without it they would crowd towards the centre.
        double a = rng.range(0, 2 * M_PI), r = std::sqrt(rng.uniform()) * 38, s = rng.range(4, 10);
        double x = kC + r * std::cos(a), y = kC + r * std::sin(a);
        disc(cr, x, y, s, hex(0xa4abb6));
        // The darker floor is shifted down and right by 0.2 s on each axis, about 0.28 s in all.
        // With its radius of 0.72 s it just reaches the crater's lower right rim and leaves a
        // lighter crescent at the upper left.
        disc(cr, x + s * 0.2, y + s * 0.2, s * 0.72, hex(0x8e96a3));
    }
    sphereShade(cr, kC, kC, kR, 1);
}

// Builds irregular patches by scattering a few overlapping discs of one colour around a random
// centre, so their outlines merge. Each patch consumes a varying number of random values, so
// changing a count or range also alters whatever is drawn later from the same Rng.
void blobs(cairo_t* cr, Rng& rng, int count, Rgb c, double minR, double maxR) {
    for (int i = 0; i < count; ++i) {
        double cx = rng.range(5, 95), cy = rng.range(12, 88);
        // The cast truncates, so a uniform value below 1 gives 3 to 6 discs; 0.6, for example,
        // gives 3 + 2 = 5.
        int parts = 3 + static_cast<int>(rng.uniform() * 4);
        for (int k = 0; k < parts; ++k)
            disc(cr, cx + rng.range(-9, 9), cy + rng.range(-7, 7), rng.range(minR, maxR), c);
    }
}

void earth(cairo_t* cr, Rng& rng) {
    fillAll(cr, hex(0x1e90ff));
    // Land goes down first so that the white clouds and polar caps lie over it.
    blobs(cr, rng, 5, hex(0x2ed573), 5, 11);
    blobs(cr, rng, 3, W, 3, 6);
    ellipse(cr, kC, 2, 26, 8, 0, W);
    ellipse(cr, kC, 98, 24, 7, 0, W);
    sphereShade(cr, kC, kC, kR, 1);
}

void mars(cairo_t* cr, Rng& rng) {
    fillAll(cr, hex(0xe17055));
    blobs(cr, rng, 5, hex(0xc0573d), 4, 9);
    blobs(cr, rng, 3, hex(0xfab1a0), 2, 5);
    ellipse(cr, kC, 3, 18, 6, 0, hex(0xffeaa7));
    sphereShade(cr, kC, kC, kR, 1);
}

void jupiter(cairo_t* cr, Rng&) {
    const unsigned bands[9] = {0xe9c46a, 0xf4a261, 0xfae3c6, 0xe76f51, 0xf4d6a0,
                               0xd68c45, 0xfae3c6, 0xf4a261, 0xe9c46a};
    for (int i = 0; i < 9; ++i) {
        // Nine bands of 11.2 units add up to 100.8, enough to cover the face.
        cairo_move_to(cr, 0, i * 11.2);
        cairo_curve_to(cr, 30, i * 11.2 - 3, 70, i * 11.2 + 3, 100, i * 11.2);
        // The bottom edge reaches 1 unit into the next band. That band's wavy top dips by at most
        // about 0.87, so the overlap keeps the ground colour from showing between them.
        cairo_line_to(cr, 100, (i + 1) * 11.2 + 1);
        cairo_line_to(cr, 0, (i + 1) * 11.2 + 1);
        cairo_close_path(cr);
        setColor(cr, hex(bands[i]));
        cairo_fill(cr);
    }
    ellipse(cr, 64, 62, 11, 6.5, 0, hex(0xc0392b));
    ellipse(cr, 64, 62, 7, 3.8, 0, hex(0xe55039));
    sphereShade(cr, kC, kC, kR, 1);
}

void ringed(cairo_t* cr, Rng&) {
    // The planet sits smaller inside the ball so its ring stays within the ball's outline.
    fillAll(cr, hex(0x130f40));
    // The stars come from modular steps, not from the Rng, so the scatter is identical on each
    // run. The coordinates stay between 8 and 91.
    for (int i = 0; i < 14; ++i)
        disc(cr, 8 + (i * 37) % 84, 8 + (i * 53) % 84, 1.1, W, 0.8);
    const double r = 27;
    // Draws half of the tilted ring. Angles from pi to 2 pi are the upper half on screen, which is
    // drawn before the planet and hidden behind it; the lower half is drawn last and crosses in
    // front.
    auto ring = [&](bool back) {
        cairo_save(cr);
        cairo_translate(cr, kC, kC);
        cairo_rotate(cr, -0.35);
        cairo_scale(cr, 1.0, 0.3);
        cairo_new_path(cr);
        if (back)
            cairo_arc(cr, 0, 0, 46, M_PI, 2 * M_PI);
        else
            cairo_arc(cr, 0, 0, 46, 0, M_PI);
        // The squash is undone before stroking, so the ellipse keeps its shape while the line is
        // an even 7 units wide. Stroked under the 0.3 scale, it would be thinned along with the
        // shape.
        cairo_restore(cr);
        cairo_set_line_width(cr, 7);
        setColor(cr, hex(0xf6e58d));
        cairo_stroke(cr);
    };
    ring(true);
    disc(cr, kC, kC, r, hex(0xf0932b));
    // The clip trims the full-width stripes to the planet's disc. It has to be lifted again before
    // the front half of the ring, which reaches well outside that disc.
    cairo_save(cr);
    pathCircle(cr, kC, kC, r);
    cairo_clip(cr);
    for (int i = 0; i < 4; ++i) {
        cairo_rectangle(cr, 0, kC - r + 9 + i * 13, 100, 5);
        setColor(cr, hex(0xffbe76));
        cairo_fill(cr);
    }
    cairo_restore(cr);
    sphereShade(cr, kC, kC, r, 1);
    ring(false);
}

void neptune(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0x3867d6));
    for (int i = 0; i < 5; ++i) {
        cairo_rectangle(cr, 0, 14 + i * 17, 100, 6);
        setColor(cr, hex(0x4b7bec), 0.8);
        cairo_fill(cr);
    }
    ellipse(cr, 36, 60, 10, 5, 0, hex(0x192a56));
    ellipse(cr, 60, 30, 8, 2, 0, W, 0.7);
    sphereShade(cr, kC, kC, kR, 1);
}

void sun(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0xff7f00));
    // The rays alternate between radius 52 and 34. The glowing disc drawn next has radius 32, so
    // it stays inside the notches.
    pathStar(cr, kC, kC, 52, 34, 14);
    setColor(cr, hex(0xffa502));
    cairo_fill(cr);
    pathCircle(cr, kC, kC, 32);
    fillRadial(cr, kC, kC, 32, hex(0xfffa65), hex(0xffc312));
}

void galaxy(cairo_t* cr, Rng& rng) {
    fillAll(cr, hex(0x10002b));
    // The translucent ellipses overlap so their colours blend into a haze, and the stars go on top
    // to stay crisp.
    ellipse(cr, 40, 40, 40, 22, 0.6, hex(0x7209b7), 0.6);
    ellipse(cr, 62, 62, 34, 18, 0.5, hex(0x4361ee), 0.55);
    ellipse(cr, 50, 50, 20, 10, 0.55, hex(0xf72585), 0.5);
    for (int i = 0; i < 40; ++i) {
        double x = rng.range(0, 100), y = rng.range(0, 100), s = rng.range(0.6, 1.6);
        disc(cr, x, y, s, W, rng.range(0.5, 1));
    }
    pathStar(cr, 66, 32, 6, 1.5, 4);
    setColor(cr, W);
    cairo_fill(cr);
}

void blackHole(cairo_t* cr, Rng& rng) {
    fillAll(cr, hex(0x0b0b14));
    for (int i = 0; i < 16; ++i)
        disc(cr, rng.range(0, 100), rng.range(0, 100), rng.range(0.5, 1.2), W, 0.7);
    cairo_save(cr);
    cairo_translate(cr, kC, kC);
    cairo_rotate(cr, -0.3);
    cairo_scale(cr, 1.0, 0.42);
    // Both circles go into one path under the tilt and squash. The even-odd rule then leaves the
    // inner one empty, giving a flat ring about 46 by 19 with a hole about 24 by 10.
    pathCircle(cr, 0, 0, 46);
    pathCircle(cr, 0, 0, 24);
    cairo_restore(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    // The gradient is created after the restore, so its colours spread in true circles and are not
    // squashed with the ring.
    cairo_pattern_t* p = cairo_pattern_create_radial(kC, kC, 10, kC, kC, 48);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.95, 0.7);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 1, 0.55, 0.1);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.6, 0.1, 0.3);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // The even-odd rule was set outside the save and restore pair, so it has to be put back by
    // hand or later fills would inherit it.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // The black disc is 3 units smaller than the orange one beneath it, which leaves a thin
    // glowing rim.
    disc(cr, kC, kC, 17, hex(0xffb142));
    disc(cr, kC, kC, 14, hex(0x000000));
}

// ---- symbols (63-71) -----------------------------------------------------------------------
void bigStar(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0x0652dd));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    pathStar(cr, kC, kC + 3, 36, 15, 5);
    cairo_set_line_width(cr, 5);
    setColor(cr, hex(0xffd32a));
    // Filling keeps the path so that the stroke can follow it in the same colour. With round joins
    // this softens the star's points and grows it by half the line width, 2.5 units.
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}

void heart(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0xffc2d1));
    pathHeart(cr, kC, kC + 4, 66);
    setColor(cr, hex(0xff2e63));
    cairo_fill(cr);
    ellipse(cr, 34, 36, 6, 3.5, -0.7, W, 0.7);
}

void bolt(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0x5f27cd));
    cairo_move_to(cr, 58, 8);
    cairo_line_to(cr, 26, 56);
    cairo_line_to(cr, 46, 56);
    cairo_line_to(cr, 38, 92);
    cairo_line_to(cr, 74, 40);
    cairo_line_to(cr, 54, 40);
    cairo_close_path(cr);
    // The same fill and stroke pairing as in bigStar rounds the bolt's sharp corners.
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_width(cr, 3);
    setColor(cr, hex(0xfeca57));
    cairo_fill_preserve(cr);
    cairo_stroke(cr);
}

void starryNight(cairo_t* cr, Rng& rng) {
    fillAll(cr, hex(0x192a56));
    for (int i = 0; i < 14; ++i) {
        double x = rng.range(8, 92), y = rng.range(8, 92), s = rng.range(3, 7);
        pathStar(cr, x, y, s, s * 0.42, 5, rng.range(0, 1));
        // Each index divisible by 3 gives a white star, so 5 of the 14 are white and the others
        // yellow.
        setColor(cr, i % 3 ? hex(0xfff59d) : W);
        cairo_fill(cr);
    }
    // Crescent moon.
    disc(cr, 34, 36, 15, hex(0xfff59d));
    // The crescent is made by covering part of the yellow disc with the sky colour. This must
    // match the ground fill above, and it also hides any star lying under it.
    disc(cr, 41, 31, 13, hex(0x192a56));
}

void clover(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0xdff9fb));
    const Rgb leaf = hex(0x20bf6b);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The stem is drawn before the leaves so that they cover its upper end.
    cairo_move_to(cr, kC, kC);
    cairo_curve_to(cr, kC + 2, kC + 20, kC + 10, kC + 30, kC + 20, kC + 40);
    cairo_set_line_width(cr, 5);
    setColor(cr, hex(0x0f9b4f));
    cairo_stroke(cr);
    for (int i = 0; i < 4; ++i) {
        // The extra quarter pi puts the leaves on the diagonals.
        double a = i * M_PI / 2 + M_PI / 4;
        cairo_save(cr);
        cairo_translate(cr, kC, kC);
        cairo_rotate(cr, a);
        pathHeart(cr, 0, -17, 30);
        cairo_restore(cr);
        setColor(cr, leaf);
        cairo_fill(cr);
    }
    disc(cr, kC, kC, 4, hex(0x0f9b4f));
}

void eyeball(cairo_t* cr, Rng&) {
    fillAll(cr, W);
    cairo_set_line_width(cr, 1.5);
    // Each row holds the start and end of one vein as x0, y0, x1, y1. The veins run inwards from
    // the sides and stop short of the iris.
    const double veins[4][4] = {{4, 40, 20, 44}, {8, 70, 22, 62}, {96, 36, 80, 42}, {92, 72, 80, 62}};
    for (auto& v : veins)
        strokeLine(cr, v[0], v[1], v[2], v[3], 1.6, hex(0xff6b6b), 0.8);
    disc(cr, 56, 46, 22, hex(0x0abde3));
    disc(cr, 56, 46, 15, hex(0x01a3a4));
    disc(cr, 56, 46, 9, K);
    disc(cr, 50, 40, 4, W);
}

void radar(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0x0b3d2e));
    cairo_set_line_width(cr, 2);
    setColor(cr, hex(0x2ecc71), 0.7);
    for (int r : {14, 28, 42}) {
        cairo_arc(cr, kC, kC, r, 0, 2 * M_PI);
        cairo_stroke(cr);
    }
    strokeLine(cr, 0, kC, 100, kC, 1.5, hex(0x2ecc71), 0.6);
    strokeLine(cr, kC, 0, kC, 100, 1.5, hex(0x2ecc71), 0.6);
    // The fading trail is 24 thin wedges of 0.04 radians, about 55 degrees in all, laid
    // counterclockwise from the upright beam. Opacity falls from 0.5 beside the beam to about 0.02
    // in the last wedge.
    for (int i = 0; i < 24; ++i) {
        double a0 = -M_PI / 2 - (i + 1) * 0.04, a1 = -M_PI / 2 - i * 0.04;
        cairo_move_to(cr, kC, kC);
        cairo_arc(cr, kC, kC, 60, a0, a1);
        cairo_close_path(cr);
        setColor(cr, hex(0x7bed9f), 0.5 * (1 - i / 24.0));
        cairo_fill(cr);
    }
    strokeLine(cr, kC, kC, kC, 0, 3, hex(0x7bed9f));
    disc(cr, 68, 32, 4, hex(0xb8ff9e));
    disc(cr, 30, 66, 3, hex(0xb8ff9e), 0.7);
}

void clockFace(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0xff7675));
    disc(cr, kC, kC, 40, W);
    for (int i = 0; i < 12; ++i) {
        // Ticks come every 30 degrees. Those at multiples of three are the quarter hours: 8 units
        // long and 3.5 thick, against 4 and 2 for the others. All of them end at radius 36.
        double a = i * M_PI / 6, l = i % 3 ? 4 : 8;
        strokeLine(cr, kC + (36 - l) * std::cos(a), kC + (36 - l) * std::sin(a), kC + 36 * std::cos(a),
                   kC + 36 * std::sin(a), i % 3 ? 2 : 3.5, K);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The short thick hand points about 58 degrees past twelve and the long one about 12 degrees
    // before it, so the clock reads a few minutes to two.
    strokeLine(cr, kC, kC, kC + 16, kC - 10, 5, K);
    strokeLine(cr, kC, kC, kC - 6, kC - 27, 3.5, K);
    disc(cr, kC, kC, 4, hex(0xff7675));
}

void dice(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0xeb3b5a));
    const double pips[5][2] = {{-18, -18}, {18, -18}, {0, 0}, {-18, 18}, {18, 18}};
    for (auto& p : pips)
        disc(cr, kC + p[0], kC + p[1], 7.5, W);
}

// ---- gems and premium (72-80) --------------------------------------------------------------
// Dark rock split by glowing cracks that branch from a hot core.
void lavaRock(cairo_t* cr, Rng& rng) {
    fillAll(cr, hex(0x2b1d1a));
    pathCircle(cr, kC, kC, kR);
    fillRadial(cr, kC + 6, kC + 8, kR, hex(0x6b2412), hex(0x1a1110));
    const Rgb hot = hex(0xffb020), core = hex(0xfff3a0);
    for (int i = 0; i < 7; ++i) {
        // Cracks leave the core at seven roughly equal angles with a little jitter. Each takes
        // five steps of 11 units and may turn by up to 0.5 radians before each one, so the bends
        // accumulate.
        double a = i * 2 * M_PI / 7 + rng.range(-0.3, 0.3), x = kC + 6, y = kC + 8;
        cairo_move_to(cr, x, y);
        for (int k = 0; k < 5; ++k) {
            a += rng.range(-0.5, 0.5);
            x += 11 * std::cos(a);
            y += 11 * std::sin(a);
            cairo_line_to(cr, x, y);
        }
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, 6);
        setColor(cr, hex(0xff4d00), 0.55);
        // The path is kept so that a narrow bright line can run down the middle of the wide
        // translucent glow.
        cairo_stroke_preserve(cr);
        cairo_set_line_width(cr, 2.6);
        setColor(cr, hot);
        cairo_stroke(cr);
    }
    // Drawn last, so the hot core hides the spot where the cracks start.
    pathCircle(cr, kC + 6, kC + 8, 11);
    fillRadial(cr, kC + 6, kC + 8, 11, core, hot, 1, 0.9);
}

// Mirror tiles in rows that narrow towards the poles, each a different grey, with two glints.
void discoBall(cairo_t* cr, Rng& rng) {
    fillAll(cr, hex(0x3a3f4b));
    const int rows = 10;
    for (int r = 0; r < rows; ++r) {
        const double y0 = r * 10.0, y1 = y0 + 10;
        const double mid = std::abs((y0 + 5) - kC) / kR; // 0 at the equator
        // The tile count follows the width of a circle at that height, with a floor of 3. At mid =
        // 0.5 it is 12 * 0.866 = 10.4, cut to 10. The row spans all 100 units whatever the count,
        // so fewer tiles means wider ones.
        const int tiles = std::max(3, int(12 * std::sqrt(std::max(0.0, 1 - mid * mid))));
        const double w = 100.0 / tiles;
        for (int t = 0; t < tiles; ++t) {
            const double v = rng.range(0.45, 0.95) * (1 - 0.35 * mid);
            // Insetting by 0.8 on each side leaves dark gaps of 1.6 units between tiles, where the
            // ground shows through.
            cairo_rectangle(cr, t * w + 0.8, y0 + 0.8, w - 1.6, y1 - y0 - 1.6);
            setColor(cr, mix(hex(0x9fb4d8), W, v), 1);
            cairo_fill(cr);
        }
    }
    const double glints[2][3] = {{30, 30, 12}, {66, 58, 7}};
    for (const auto& g : glints) {
        pathStar(cr, g[0], g[1], g[2], g[2] * 0.18, 4);
        setColor(cr, W);
        cairo_fill(cr);
    }
}

// Top view of a brilliant cut: an octagonal table, a ring of star facets and the girdle
// facets, each shaded by how much it faces a light from the upper left.
void facets(cairo_t* cr, Rgb base) {
    fillAll(cr, darken(base, 0.35));
    const int n = 8;
    auto pt = [&](double r, double a) { return std::pair<double, double>{kC + r * std::cos(a), kC + r * std::sin(a)}; };
    // Turns a facet's direction into a tone. A facet facing the light has t = 1 and is lightened
    // by half of amount, one facing away is darkened by as much, and one side-on keeps the base
    // colour.
    auto shadeFor = [&](double a, double amount) {
        double light = std::cos(a - (-3 * M_PI / 4)); // light from the upper left
        double t = 0.5 + 0.5 * light;
        return t > 0.5 ? lighten(base, (t - 0.5) * amount) : darken(base, (0.5 - t) * amount);
    };
    auto tri = [&](std::pair<double, double> a, std::pair<double, double> b, std::pair<double, double> c, Rgb col) {
        cairo_move_to(cr, a.first, a.second);
        cairo_line_to(cr, b.first, b.second);
        cairo_line_to(cr, c.first, c.second);
        cairo_close_path(cr);
        setColor(cr, col);
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 0.8);
        setColor(cr, lighten(base, 0.5), 0.5);
        cairo_stroke(cr);
    };
    // Radii of the table, the star facet tips and the girdle. Flat sides between girdle corners 45
    // degrees apart come in to 54 * cos(22.5 degrees), about 49.9, from the centre.
    const double rt = 19, rs = 34, rg = 54;
    for (int i = 0; i < n; ++i) {
        double a0 = i * 2 * M_PI / n, a1 = (i + 1) * 2 * M_PI / n, am = (a0 + a1) / 2;
        // Four triangles fill each 45 degree sector from table to girdle without gaps. The small
        // angle offsets and differing amounts give neighbouring facets distinct tones, so the cut
        // stays visible.
        tri(pt(rt, a0), pt(rt, a1), pt(rs, am), shadeFor(am, 0.9));
        tri(pt(rt, a0), pt(rs, am), pt(rg, a0), shadeFor(a0 + 0.2, 1.1));
        tri(pt(rt, a1), pt(rs, am), pt(rg, a1), shadeFor(a1 - 0.2, 0.7));
        tri(pt(rs, am), pt(rg, a0), pt(rg, a1), shadeFor(am + 0.4, 1.2));
    }
    pathPolygon(cr, kC, kC, rt, n, M_PI / 8 + M_PI / 2);
    setColor(cr, lighten(base, 0.25));
    cairo_fill(cr);
    pathStar(cr, 34, 32, 9, 2, 4);
    setColor(cr, W);
    cairo_fill(cr);
}

void ruby(cairo_t* cr, Rng&) { facets(cr, hex(0xe8173f)); }
void emerald(cairo_t* cr, Rng&) { facets(cr, hex(0x10b566)); }
void sapphire(cairo_t* cr, Rng&) { facets(cr, hex(0x2463eb)); }

// Shared by gold and silver. The light tone returns halfway along the diagonal gradient, which
// reads as a second reflection on polished metal, before it falls off to dark. The engraved circle
// and star reuse the same tones.
void metal(cairo_t* cr, Rgb light, Rgb mid, Rgb dark) {
    cairo_pattern_t* p = cairo_pattern_create_linear(10, 0, 90, 100);
    cairo_pattern_add_color_stop_rgb(p, 0.0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(p, 0.35, mid.r, mid.g, mid.b);
    cairo_pattern_add_color_stop_rgb(p, 0.5, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(p, 0.75, mid.r, mid.g, mid.b);
    cairo_pattern_add_color_stop_rgb(p, 1.0, dark.r, dark.g, dark.b);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, 4);
    cairo_arc(cr, kC, kC, 38, 0, 2 * M_PI);
    setColor(cr, dark, 0.35);
    cairo_stroke(cr);
    pathStar(cr, kC, kC, 20, 8, 5);
    setColor(cr, light, 0.9);
    cairo_fill(cr);
}

void gold(cairo_t* cr, Rng&) { metal(cr, hex(0xfff3b0), hex(0xf5b700), hex(0x9c6b00)); }
void silver(cairo_t* cr, Rng&) { metal(cr, hex(0xffffff), hex(0xb8c2cc), hex(0x5d6d7e)); }

// A rose window: rings of coloured glass panes held by dark lead.
void stainedGlass(cairo_t* cr, Rng&) {
    const Rgb lead = hex(0x1b1b24);
    fillAll(cr, lead);
    const unsigned glass[6] = {0xe63946, 0xffb703, 0x2a9d8f, 0x3a86ff, 0x8338ec, 0xfb5607};
    struct Ring {
        double r0, r1;
        // The outer ring has 12 panes of 30 degrees and the inner one 8 of 45. The inner ring's
        // turn of 0.2 radians keeps its first joint off the outer ring's.
        int panes;
        double turn;
    } rings[] = {{30, 52, 12, 0}, {13, 30, 8, 0.2}};
    int colour = 0;
    for (const Ring& ring : rings) {
        for (int i = 0; i < ring.panes; ++i) {
            const double a0 = ring.turn + i * 2 * M_PI / ring.panes, a1 = a0 + 2 * M_PI / ring.panes;
            cairo_new_path(cr);
            cairo_arc(cr, kC, kC, ring.r1, a0, a1);
            cairo_arc_negative(cr, kC, kC, ring.r0, a1, a0);
            cairo_close_path(cr);
            // The counter runs on across both rings. Twelve outer panes use the six colours
            // exactly twice, so the inner ring starts again at the first colour, and in neither
            // ring do the first and last panes match.
            const Rgb c = hex(glass[colour++ % 6]);
            cairo_save(cr);
            cairo_clip_preserve(cr);
            fillRadial(cr, kC - 12, kC - 14, 60, lighten(c, 0.35), c);
            cairo_restore(cr);
            // The outline is built again for the lead line, which is stroked after the clip is
            // lifted. Inside the clip only the inner half of its 2.6 units would show.
            cairo_new_path(cr);
            cairo_arc(cr, kC, kC, ring.r1, a0, a1);
            cairo_arc_negative(cr, kC, kC, ring.r0, a1, a0);
            cairo_close_path(cr);
            cairo_set_line_width(cr, 2.6);
            setColor(cr, lead);
            cairo_stroke(cr);
        }
    }
    pathStar(cr, kC, kC, 13, 6, 6, M_PI / 6);
    setColor(cr, hex(0xfff1a8));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 2);
    setColor(cr, lead);
    cairo_stroke(cr);
}

void prism(cairo_t* cr, Rng& rng) {
    // A pale cut gem from the shared facet painter, with randomly placed sparkles on top.
    facets(cr, hex(0x9be7ff));
    for (int i = 0; i < 5; ++i) {
        double x = rng.range(20, 80), y = rng.range(20, 80), s = rng.range(4, 8);
        pathStar(cr, x, y, s, s * 0.25, 4);
        setColor(cr, W);
        cairo_fill(cr);
    }
}

} // namespace

// Position matters: the first entry is skin 45 and the last is skin 80, so an entry's skin number
// is its index plus 45. Inserting or reordering entries renumbers the skins after them, and more
// than 36 will not compile.
const BallSkin kBallSkinsSecond[36] = {
    {soccer, 1},    {basketball, 1}, {tennis, 1},    {baseball, 1},      {volleyball, 1},     {eightBall, 1},
    {nineBall, 1},  {bowling, 1},    {golf, 1},      {moon, 0.3},        {earth, 0.3},        {mars, 0.3},
    {jupiter, 0.3}, {ringed, 0.2},   {neptune, 0.3}, {sun, 0.5},         {galaxy, 0.5},       {blackHole, 0.4},
    {bigStar, 1},   {heart, 1},      {bolt, 1},      {starryNight, 0.8}, {clover, 1},         {eyeball, 1},
    {radar, 0.7},   {clockFace, 1},  {dice, 1},      {lavaRock, 0.6},    {discoBall, 0.5},    {ruby, 0.6},
    {emerald, 0.6}, {sapphire, 0.6}, {gold, 0.6},    {silver, 0.6},      {stainedGlass, 0.6}, {prism, 0.6},
};

} // namespace assetgen
