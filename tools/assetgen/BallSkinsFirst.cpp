// Skins 0 to 44: plain colours and first motifs, geometric two-tones, patterns, food and faces.
#include "BallPaint.h"

#include <cmath>
#include <initializer_list>

namespace assetgen {
namespace {

const Rgb W{1, 1, 1};
const Rgb K = hex(0x1e1e24);

// ---- plain colours (0-2), then the first bought skins (3-8) ----------------------------------
template <unsigned C> void plain(cairo_t* cr, Rng&) { fillAll(cr, hex(C)); }

void ladybug(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0xe8262f));
    cairo_rectangle(cr, 0, 0, 100, 27); // the head
    setColor(cr, K);
    cairo_fill(cr);
    // The seam starts at y 20, inside the head that ends at 27, so no gap shows between them.
    strokeLine(cr, kC, 20, kC, 100, 3.5, K); // the wing seam
    // Each row is x, y and radius; the spots come in pairs mirrored about x 50.
    const double spots[6][3] = {{30, 42, 8}, {70, 42, 8}, {24, 66, 7}, {76, 66, 7}, {38, 86, 6}, {62, 86, 6}};
    for (auto& p : spots)
        disc(cr, p[0], p[1], p[2], K);
    disc(cr, 38, 15, 5, W);
    disc(cr, 62, 15, 5, W);
}

void giftBox(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0x20bf6b));
    const Rgb ribbon = hex(0xffd32a);
    cairo_rectangle(cr, 41, 0, 18, 100);
    cairo_rectangle(cr, 0, 41, 100, 18);
    // Both ribbons are 18 wide, from 41 to 59, and form one path. They wind the same way, so their
    // crossing is filled like the rest.
    setColor(cr, ribbon);
    cairo_fill(cr);
    // The bow: two loops and a knot.
    const Rgb bow = hex(0xff6b3d);
    // The opposite angles mirror the loops, and with y pointing down both outer ends droop. The
    // smaller, darker ellipses must follow, as they are the openings of the loops.
    ellipse(cr, 34, 38, 15, 9, -0.5, bow);
    ellipse(cr, 66, 38, 15, 9, 0.5, bow);
    ellipse(cr, 34, 38, 7, 3.5, -0.5, darken(bow, 0.35));
    ellipse(cr, 66, 38, 7, 3.5, 0.5, darken(bow, 0.35));
    disc(cr, kC, 45, 8, lighten(bow, 0.15));
    strokeLine(cr, 0, 41, 100, 41, 1.2, darken(ribbon, 0.35), 0.6);
    // This edge starts at 59, below the crossing, so that no line cuts through the place where the
    // ribbons meet.
    strokeLine(cr, 41, 59, 41, 100, 1.2, darken(ribbon, 0.35), 0.6);
}

void dragonScales(cairo_t* cr, Rng&) {
    const Rgb base = hex(0x7b2ff7);
    fillAll(cr, darken(base, 0.45));
    // Rows of overlapping round scales, each lit at its top.
    for (int row = 0; row < 8; ++row) {
        const double y = row * 13.0;
        for (int col = -1; col < 7; ++col) {
            const double x = col * 16.0 + (row % 2 ? 8 : 0);
            // With y pointing down, an arc from 0 to pi is the lower half of the circle. The
            // half-discs are 19 wide but only 16 apart, so each covers 3 units of its left
            // neighbour. Odd rows shift by half a step.
            cairo_arc(cr, x + 8, y, 9.5, 0, M_PI);
            cairo_close_path(cr);
            setColor(cr, mix(base, hex(0x00d2ff), row / 10.0));
            // The path is kept so that the stroke below can outline the same scale; that stroke
            // then clears it, or the next arc would be joined to this one by a line.
            cairo_fill_preserve(cr);
            cairo_set_line_width(cr, 1.6);
            setColor(cr, darken(base, 0.55));
            cairo_stroke(cr);
            // Angles of 45 to 135 degrees lie below the centre on screen, so this pale glint
            // follows the inside of the lower curve.
            cairo_arc(cr, x + 8, y + 1, 5.5, 0.25 * M_PI, 0.75 * M_PI);
            cairo_set_line_width(cr, 1.4);
            setColor(cr, W, 0.35);
            cairo_stroke(cr);
        }
    }
}

void pumpkin(cairo_t* cr, Rng&) {
    const Rgb orange = hex(0xff8c1a);
    fillAll(cr, darken(orange, 0.25));
    // The widest rib comes first, since each later one is painted over it. The lightening grows
    // inwards: none at 44, 0.08 at 30 and about 0.17 at 14.
    for (double rx : {44.0, 30.0, 14.0})
        ellipse(cr, kC, 54, rx, 46, 0, rx > 40 ? orange : lighten(orange, 0.08 * (44 - rx) / 14));
    // Each groove bulges away from the middle: for dx 30 it starts and ends at x 68, its control
    // points sit at 87.5, and the curve itself gets as far as about 82.6.
    for (double dx : {-30.0, -14.0, 14.0, 30.0}) {
        cairo_move_to(cr, kC + dx * 0.6, 10);
        cairo_curve_to(cr, kC + dx * 1.25, 40, kC + dx * 1.25, 70, kC + dx * 0.6, 98);
        cairo_set_line_width(cr, 2);
        setColor(cr, darken(orange, 0.3), 0.8);
        cairo_stroke(cr);
    }
    // A carved face, glowing.
    const Rgb glow = hex(0xffe066);
    // Three corners as x, y pairs; the right eye is the left one mirrored about x 50.
    const double eyeL[6] = {27, 50, 35, 36, 43, 50}, eyeR[6] = {57, 50, 65, 36, 73, 50};
    for (const auto* eye : {eyeL, eyeR}) {
        cairo_move_to(cr, eye[0], eye[1]);
        cairo_line_to(cr, eye[2], eye[3]);
        cairo_line_to(cr, eye[4], eye[5]);
        cairo_close_path(cr);
        setColor(cr, glow);
        cairo_fill(cr);
    }
    cairo_move_to(cr, 24, 62);
    // The curve is the lower lip, deepest at y 77. The points after it run back from right to left
    // as the toothed upper edge, whose lowest tooth at 70 stays above the lip.
    cairo_curve_to(cr, 34, 82, 66, 82, 76, 62);
    cairo_line_to(cr, 66, 68);
    cairo_line_to(cr, 58, 64);
    cairo_line_to(cr, 50, 70);
    cairo_line_to(cr, 42, 64);
    cairo_line_to(cr, 34, 68);
    cairo_close_path(cr);
    setColor(cr, glow);
    cairo_fill(cr);
    cairo_rectangle(cr, 45, 0, 10, 11); // the stem
    setColor(cr, hex(0x3d8b37));
    cairo_fill(cr);
}

void pig(cairo_t* cr, Rng&) {
    const Rgb pink = hex(0xff9ec4);
    fillAll(cr, pink);
    // Ears folded over the top.
    for (int side : {-1, 1}) {
        cairo_move_to(cr, kC + side * 14, 8);
        cairo_line_to(cr, kC + side * 40, 4);
        cairo_line_to(cr, kC + side * 32, 32);
        cairo_close_path(cr);
        setColor(cr, darken(pink, 0.12));
        cairo_fill(cr);
    }
    disc(cr, 33, 44, 5.5, K);
    disc(cr, 67, 44, 5.5, K);
    // Both glints sit 2 to the right of and above their pupil rather than being mirrored, so the
    // light seems to come from one side.
    disc(cr, 35, 42, 1.8, W);
    disc(cr, 69, 42, 1.8, W);
    ellipse(cr, kC, 66, 19, 13, 0, hex(0xff6fa5));
    ellipse(cr, 43, 66, 4, 6, 0, hex(0xb03a6a));
    ellipse(cr, 57, 66, 4, 6, 0, hex(0xb03a6a));
    disc(cr, 22, 62, 7, hex(0xff7eb0), 0.7);
    disc(cr, 78, 62, 7, hex(0xff7eb0), 0.7);
}

void oceanWaves(cairo_t* cr, Rng&) {
    cairo_rectangle(cr, 0, 0, 100, 100);
    fillLinear(cr, 0, 0, 0, 100, hex(0x48c6ef), hex(0x0b3d91));
    // Curling crests, one row below the other.
    for (int row = 0; row < 4; ++row) {
        // Rows must be painted from the top down, because each fills everything below its crest
        // and the next row then covers the lower part of it.
        const double y = 22 + row * 22.0;
        const Rgb water = mix(hex(0x3aa0ff), hex(0x0b3d91), row / 3.0);
        cairo_move_to(cr, -5, y + 14);
        // Each crest starts at (x, y + 14) and ends 30 further right at the same height, where the
        // next begins, so four of them make one unbroken edge from -5 to 115.
        for (int k = 0; k < 4; ++k) {
            const double x = -5 + k * 30.0;
            cairo_curve_to(cr, x + 8, y - 4, x + 26, y - 6, x + 28, y + 6);
            cairo_curve_to(cr, x + 22, y + 2, x + 18, y + 8, x + 30, y + 14);
        }
        cairo_line_to(cr, 110, 110);
        cairo_line_to(cr, -5, 110);
        cairo_close_path(cr);
        setColor(cr, water);
        cairo_fill(cr);
        // The foam repeats the crests as open strokes. It comes after this row's fill, which would
        // hide it, and before the next row's water.
        for (int k = 0; k < 4; ++k) {
            const double x = -5 + k * 30.0;
            cairo_move_to(cr, x + 4, y + 6);
            cairo_curve_to(cr, x + 10, y - 2, x + 24, y - 4, x + 27, y + 5);
            cairo_set_line_width(cr, 3);
            setColor(cr, W, 0.9);
            cairo_stroke(cr);
        }
    }
}

// ---- geometric (9-17) ----------------------------------------------------------------------
void halfSplit(cairo_t* cr, Rng&) {
    fillAll(cr, W);
    // Shapes may run past the ball freely, here into the corners, since drawBallSkin clips the
    // painter to the disc.
    cairo_rectangle(cr, 0, 0, kC, 100);
    setColor(cr, hex(0xff4757));
    cairo_fill(cr);
}

void diagonalHalf(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0x2d3142));
    // The long side runs from (100, 0) to (0, 100) and so passes through the centre, which gives
    // two equal halves.
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, 100, 0);
    cairo_line_to(cr, 0, 100);
    cairo_close_path(cr);
    setColor(cr, hex(0xffd32a));
    cairo_fill(cr);
}

void quarters(cairo_t* cr, Rng&) {
    const unsigned c[4] = {0x1e90ff, 0xffd32a, 0xff4757, 0x2ed573};
    // The wedges cover the whole ball again; this fill lies under their smoothed edges, so the
    // seams have an opaque colour behind them.
    fillAll(cr, hex(c[0]));
    for (int i = 0; i < 4; ++i)
        wedge(cr, i * M_PI / 2, (i + 1) * M_PI / 2, hex(c[i]));
}

void yinYang(cairo_t* cr, Rng&) {
    fillAll(cr, W);
    // The arc runs down the right side from top to bottom, and closing it draws the vertical
    // diameter, which leaves the right half dark.
    cairo_arc(cr, kC, kC, 60, -M_PI / 2, M_PI / 2);
    cairo_close_path(cr);
    setColor(cr, K);
    cairo_fill(cr);
    // The two half-size discs, of radius 24.5, touch at the centre and reach the rim. Painted over
    // the straight split, they bend it into the S curve; the small dots must come last.
    disc(cr, kC, kC - kR / 2, kR / 2, W);
    disc(cr, kC, kC + kR / 2, kR / 2, K);
    disc(cr, kC, kC - kR / 2, 7, K);
    disc(cr, kC, kC + kR / 2, 7, W);
}

void band(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0x3742fa));
    cairo_rectangle(cr, 0, 38, 100, 24);
    setColor(cr, W);
    cairo_fill(cr);
    // Painted over the white band of 24, this 12 high stripe leaves a white edge of 6 above and
    // below.
    cairo_rectangle(cr, 0, 44, 100, 12);
    setColor(cr, hex(0xffa502));
    cairo_fill(cr);
}

void target(cairo_t* cr, Rng&) {
    // Discs go from large to small, with radii 49, 39, 29, 19 and 9, so each leaves a ring of the
    // one before. The first already fills the ball, so no background is needed.
    for (int i = 0; i < 5; ++i)
        disc(cr, kC, kC, kR - i * 10, i % 2 ? W : hex(0xff4757));
}

void rainbowRings(cairo_t* cr, Rng&) {
    // Radii shrink from 51 to 7.2 while the hue goes from 0 to 300. Starting 2 beyond the rim
    // keeps the first disc's soft edge out of sight.
    for (int i = 0; i < 7; ++i)
        disc(cr, kC, kC, kR + 2 - i * 7.3, hsv(i * 50, 0.75, 1));
}

void checker(cairo_t* cr, Rng&) {
    fillAll(cr, W);
    setColor(cr, hex(0x2f3542));
    // The dark squares are gathered into one path and filled once after the loops; they touch only
    // at corners, so none overlap.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            if ((x + y) % 2) cairo_rectangle(cr, x * 100 / 6.0, y * 100 / 6.0, 100 / 6.0, 100 / 6.0);
    cairo_fill(cr);
}

void honeycomb(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0xc77800));
    const double r = 11;
    for (int row = -1; row < 7; ++row)
        for (int col = -1; col < 7; ++col) {
            // Centres are about 19.05 apart in a row and 16.5 between rows, with odd rows shifted
            // by half a step. Row -1 shifts too, as -1 % 2 is -1 and counts as true.
            double x = col * r * std::sqrt(3.0) + (row % 2 ? r * std::sqrt(3.0) / 2 : 0);
            double y = row * r * 1.5;
            // The radius is 1.6 short of the grid's 11, and the gap lets the darker background
            // show as the walls of the comb.
            pathPolygon(cr, x, y, r - 1.6, 6, 0);
            setColor(cr, hex(0xffb300));
            cairo_fill(cr);
        }
}

// ---- patterns (18-26) ----------------------------------------------------------------------
void sailor(cairo_t* cr, Rng&) {
    fillAll(cr, W);
    setColor(cr, hex(0x273c75));
    for (int i = 0; i < 7; ++i)
        cairo_rectangle(cr, 0, 4 + i * 14, 100, 7);
    cairo_fill(cr);
}

void candy(cairo_t* cr, Rng&) {
    fillAll(cr, W);
    // The save and restore matter beyond this painter: shade() draws next on the same context, and
    // a transform left behind would turn and move its highlight.
    cairo_save(cr);
    cairo_translate(cr, kC, kC);
    cairo_rotate(cr, -M_PI / 4);
    setColor(cr, hex(0xff6b9d));
    // Stripes 8 wide every 16 reach from -84 to 84 and are 160 long, so they still cover the disc
    // of radius 49 after the turn.
    for (int i = -5; i <= 5; ++i)
        cairo_rectangle(cr, i * 16 - 4, -80, 8, 160);
    cairo_fill(cr);
    cairo_restore(cr);
}

void peppermint(cairo_t* cr, Rng&) {
    fillAll(cr, W);
    const int n = 8;
    for (int i = 0; i < n; ++i) {
        double a = i * 2 * M_PI / n;
        cairo_move_to(cr, kC, kC);
        // Curved wedges: the edge bends as it leaves the centre, like a swirl.
        for (int k = 0; k <= 10; ++k) {
            double t = k / 10.0, r = t * 62, aa = a + t * 0.9;
            cairo_line_to(cr, kC + r * std::cos(aa), kC + r * std::sin(aa));
        }
        // The second edge is walked back from the rim to the centre so that the outline does not
        // cross itself. It lies pi / 8 further round, half of the pi / 4 step, so red and white
        // arms are equally wide.
        for (int k = 10; k >= 0; --k) {
            double t = k / 10.0, r = t * 62, aa = a + M_PI / n + t * 0.9;
            cairo_line_to(cr, kC + r * std::cos(aa), kC + r * std::sin(aa));
        }
        cairo_close_path(cr);
        setColor(cr, hex(0xe8262f));
        cairo_fill(cr);
    }
    disc(cr, kC, kC, 8, W);
}

void polka(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0xe84118));
    // Starting at -1 fills the left edge of the shifted rows: there column -1 lands at x -5, and
    // its dot of radius 6 just shows on the canvas.
    for (int row = -1; row < 6; ++row)
        for (int col = -1; col < 6; ++col)
            disc(cr, col * 22 + (row % 2 ? 11 : 0) + 6, row * 19 + 8, 6, W);
}

void confetti(cairo_t* cr, Rng& rng) {
    fillAll(cr, W);
    for (int i = 0; i < 42; ++i) {
        // Position, hue and angle are drawn in this order for each piece. With the seed fixed by
        // the skin's index, an added, removed or moved draw changes all pieces after it.
        double x = rng.range(0, 100), y = rng.range(0, 100);
        Rgb c = hsv(rng.range(0, 360), 0.75, 1);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_rotate(cr, rng.range(0, M_PI));
        // The piece is centred on the origin, so it turns about its own middle at (x, y).
        pathRoundRect(cr, -5, -2, 10, 4, 2);
        setColor(cr, c);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

void chevron(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0x00a8a8));
    cairo_set_line_width(cr, 7);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    for (int i = 0; i < 6; ++i) {
        double y = 6 + i * 17;
        cairo_move_to(cr, -5, y + 9);
        // Points are 18 apart and alternate between y and y + 9, ending at x 112, so both ends of
        // the zigzag lie outside the ball.
        for (int k = 0; k < 7; ++k)
            cairo_line_to(cr, k * 18 + 4, y + (k % 2 ? 9 : 0));
        setColor(cr, i % 2 ? W : hex(0xfff200));
        cairo_stroke(cr);
    }
}

void rainbowBands(cairo_t* cr, Rng&) {
    for (int i = 0; i < 7; ++i) {
        // The extra 0.5 runs under the next band, which is painted over it, so no thin line of the
        // bare canvas shows at the seams.
        cairo_rectangle(cr, 0, i * 100 / 7.0, 100, 100 / 7.0 + 0.5);
        setColor(cr, hsv(i * 46, 0.72, 1));
        cairo_fill(cr);
    }
}

void beachBall(cairo_t* cr, Rng&) {
    fillAll(cr, W);
    const unsigned c[6] = {0xff3f34, 0xffffff, 0x0fb9b1, 0xffffff, 0xffd32a, 0xffffff};
    for (int i = 0; i < 6; ++i) {
        double a0 = i * M_PI / 3 - M_PI / 2, a1 = a0 + M_PI / 3;
        // Gores meet at a pole above the centre, like a ball seen slightly from the top.
        cairo_move_to(cr, kC, kC - 14);
        // The edge leaves the pole, bends outwards and ends 70 from the ball's centre. The curve
        // back uses the same control points for a1 in reverse order, so neighbouring gores share
        // exactly the same edge.
        cairo_curve_to(cr, kC + 40 * std::cos(a0), kC - 14 + 40 * std::sin(a0), kC + 60 * std::cos(a0),
                       kC + 60 * std::sin(a0), kC + 70 * std::cos(a0), kC + 70 * std::sin(a0));
        // This straight side stays out of sight: for points at radius 70 and 60 degrees apart it
        // comes no nearer the centre than about 60.6, well beyond the rim at 49.
        cairo_line_to(cr, kC + 70 * std::cos(a1), kC + 70 * std::sin(a1));
        cairo_curve_to(cr, kC + 60 * std::cos(a1), kC + 60 * std::sin(a1), kC + 40 * std::cos(a1),
                       kC - 14 + 40 * std::sin(a1), kC, kC - 14);
        cairo_close_path(cr);
        setColor(cr, hex(c[i]));
        cairo_fill(cr);
    }
    disc(cr, kC, kC - 14, 9, W);
}

void pinwheel(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0xfbc531));
    // Even wedges repeat the background colour; the odd ones make the visible vanes.
    for (int i = 0; i < 8; ++i)
        wedge(cr, i * M_PI / 4, (i + 1) * M_PI / 4, i % 2 ? hex(0x8c7ae6) : hex(0xfbc531));
    disc(cr, kC, kC, 10, W);
    disc(cr, kC, kC, 5, hex(0x8c7ae6));
}

// ---- food (27-35) --------------------------------------------------------------------------
void citrus(cairo_t* cr, Rgb rind, Rgb pith, Rgb flesh, Rgb flesh2) {
    fillAll(cr, rind);
    disc(cr, kC, kC, kR - 5, pith);
    for (int i = 0; i < 10; ++i) {
        // Each segment gives up 0.06 radians on either side, so 0.12, or about 7 of its 36
        // degrees, shows as pith between neighbours.
        double a0 = i * 2 * M_PI / 10 + 0.06, a1 = (i + 1) * 2 * M_PI / 10 - 0.06;
        // The tip lies 4 from the centre along the segment's middle angle; the last disc, also of
        // radius 4, closes the space between the tips.
        cairo_move_to(cr, kC + 4 * std::cos((a0 + a1) / 2), kC + 4 * std::sin((a0 + a1) / 2));
        cairo_arc(cr, kC, kC, kR - 9, a0, a1);
        cairo_close_path(cr);
        setColor(cr, i % 2 ? flesh : flesh2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_fill(cr);
    }
    disc(cr, kC, kC, 4, pith);
}

void orangeSlice(cairo_t* cr, Rng&) { citrus(cr, hex(0xf57c00), hex(0xffe0b2), hex(0xff9800), hex(0xffa726)); }
void lemonSlice(cairo_t* cr, Rng&) { citrus(cr, hex(0xf9d71c), hex(0xfffde7), hex(0xffeb3b), hex(0xfff176)); }

void watermelon(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0x2e7d32));
    disc(cr, kC, kC, kR - 5, hex(0xa5d6a7));
    disc(cr, kC, kC, kR - 9, hex(0xff5252));
    for (int i = 0; i < 9; ++i) {
        // Seeds alternate between radius 30 and 20. As nine is odd, the last and the first are
        // both at 30.
        double a = i * 2 * M_PI / 9, r = i % 2 ? 20 : 30;
        // The longer radius is the ellipse's own y axis, and the extra quarter turn points it at
        // the centre.
        ellipse(cr, kC + r * std::cos(a), kC + r * std::sin(a), 2.6, 4.6, a + M_PI / 2, hex(0x212121));
    }
}

void kiwi(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0x795548));
    disc(cr, kC, kC, kR - 4, hex(0x8bc34a));
    disc(cr, kC, kC, 28, hex(0xaed581));
    for (int i = 0; i < 16; ++i) {
        double a = i * 2 * M_PI / 16;
        // Sixteen seeds stand 22.5 degrees apart at radius 21, on the paler disc of radius 28 and
        // clear of the core of radius 11. They point at the centre as in watermelon.
        ellipse(cr, kC + 21 * std::cos(a), kC + 21 * std::sin(a), 1.8, 3.6, a + M_PI / 2, hex(0x1b1b1b));
    }
    disc(cr, kC, kC, 11, hex(0xf1f8e9));
}

void donut(cairo_t* cr, Rng& rng) {
    fillAll(cr, hex(0xd7a86e));
    // Wavy glaze edge.
    cairo_new_sub_path(cr);
    // One point every 5 degrees; the sine gives seven waves between radius 38.5 and 43.5. Step 72
    // comes back to the first point, so the outline closes without a jump.
    for (int k = 0; k <= 72; ++k) {
        double a = k * 2 * M_PI / 72, r = 41 + 2.5 * std::sin(a * 7);
        if (k == 0)
            cairo_move_to(cr, kC + r * std::cos(a), kC + r * std::sin(a));
        else
            cairo_line_to(cr, kC + r * std::cos(a), kC + r * std::sin(a));
    }
    cairo_close_path(cr);
    setColor(cr, hex(0xff80ab));
    cairo_fill(cr);
    for (int i = 0; i < 26; ++i) {
        // These radii keep the middle of each sprinkle on the glaze, between the hole's edge at 15
        // and the waves' innermost 38.5.
        double a = rng.range(0, 2 * M_PI), r = rng.range(20, 36);
        cairo_save(cr);
        cairo_translate(cr, kC + r * std::cos(a), kC + r * std::sin(a));
        cairo_rotate(cr, rng.range(0, M_PI));
        pathRoundRect(cr, -3.5, -1.3, 7, 2.6, 1.3);
        setColor(cr, hsv(rng.range(0, 360), 0.6, 1));
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // The hole is painted, not cut out: a brown inner wall with a dark disc over it, both opaque.
    disc(cr, kC, kC, 15, hex(0xc48b4f));
    disc(cr, kC, kC, 12, hex(0x2b1d12));
}

void cookie(cairo_t* cr, Rng& rng) {
    fillAll(cr, hex(0xd9a066));
    for (int i = 0; i < 11; ++i) {
        // The square root spreads the chips evenly over the area instead of crowding them in the
        // middle: a draw of 0.25 gives radius 18, half of 36, and a circle that size holds a
        // quarter of the area.
        double a = rng.range(0, 2 * M_PI), r = std::sqrt(rng.uniform()) * 36;
        pathPolygon(cr, kC + r * std::cos(a), kC + r * std::sin(a), rng.range(4, 6.5), 5, rng.range(0, 2));
        setColor(cr, hex(0x4e342e));
        cairo_fill(cr);
    }
}

void flower(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0x7bed9f));
    for (int i = 0; i < 8; ++i) {
        double a = i * M_PI / 4;
        // The long axis follows the angle, so each petal points outwards, from 4 to 44 away from
        // the centre.
        ellipse(cr, kC + 24 * std::cos(a), kC + 24 * std::sin(a), 20, 11, a, hex(0xff6b81));
    }
    for (int i = 0; i < 8; ++i) {
        // The inner petals are turned by half a step, 22.5 degrees, and so lie over the gaps
        // between the outer ones.
        double a = i * M_PI / 4 + M_PI / 8;
        ellipse(cr, kC + 17 * std::cos(a), kC + 17 * std::sin(a), 13, 7, a, hex(0xffa0b4));
    }
    disc(cr, kC, kC, 12, hex(0xffd32a));
}

void pizza(cairo_t* cr, Rng& rng) {
    fillAll(cr, hex(0xe0a04e));
    disc(cr, kC, kC, kR - 7, hex(0xff6348));
    disc(cr, kC, kC, kR - 11, hex(0xffe08a));
    // Offsets from the centre. The farthest slice, (26, -14), reaches about 37 with its radius of
    // 7.5 and so stays on the cheese, which ends at 38.
    const double spots[7][2] = {{0, 0}, {22, 8}, {-20, 14}, {8, -24}, {-14, -18}, {12, 26}, {26, -14}};
    for (auto& s : spots) {
        disc(cr, kC + s[0], kC + s[1], 7.5, hex(0xc0392b));
        disc(cr, kC + s[0] - 2, kC + s[1] - 2, 2, hex(0xe55039));
    }
    for (int i = 0; i < 8; ++i) {
        // At most 34 plus the leaf's half length of 3.5 gives 37.5, still inside the cheese.
        double a = rng.range(0, 2 * M_PI), r = rng.range(10, 34);
        ellipse(cr, kC + r * std::cos(a), kC + r * std::sin(a), 3.5, 1.6, rng.range(0, M_PI), hex(0x27ae60));
    }
}

void snowflake(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0x48dbfb));
    // strokeLine sets width and colour but not the cap, so this one setting rounds the ends of all
    // arms and twigs.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 6; ++i) {
        double a = i * M_PI / 3 - M_PI / 2, ca = std::cos(a), sa = std::sin(a);
        strokeLine(cr, kC, kC, kC + 36 * ca, kC + 36 * sa, 5, W);
        for (double d : {16.0, 27.0}) {
            double bx = kC + d * ca, by = kC + d * sa, l = d > 20 ? 8 : 10;
            for (double s : {-1.0, 1.0}) {
                // Twigs leave the arm at 60 degrees to either side and lean outwards; the outer
                // pair is shorter, 8 instead of 10.
                double b = a + s * M_PI / 3;
                strokeLine(cr, bx, by, bx + l * std::cos(b), by + l * std::sin(b), 4, W);
            }
        }
    }
    disc(cr, kC, kC, 6, W);
}

// ---- faces (36-44) -------------------------------------------------------------------------
void smileMouth(cairo_t* cr, double y, double w, double depth) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, kC - w, y);
    // The curve sinks only three quarters of depth, since both control points lie at y + depth:
    // smiley's 60 and 16 put the lowest point at 72. The round cap stays set for later strokes.
    cairo_curve_to(cr, kC - w / 2, y + depth, kC + w / 2, y + depth, kC + w, y);
    cairo_set_line_width(cr, 5);
    setColor(cr, K);
    cairo_stroke(cr);
}

void smiley(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0xffd32a));
    ellipse(cr, 36, 38, 5.5, 8, 0, K);
    ellipse(cr, 64, 38, 5.5, 8, 0, K);
    smileMouth(cr, 60, 20, 16);
    disc(cr, 25, 58, 6, hex(0xff7f50), 0.5);
    disc(cr, 75, 58, 6, hex(0xff7f50), 0.5);
}

void wink(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0xffb142));
    ellipse(cr, 36, 38, 5.5, 8, 0, K);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 56, 40);
    // The control points lie above the ends, so the closed eye arches upwards, to y 35.5.
    cairo_curve_to(cr, 60, 34, 68, 34, 72, 40);
    cairo_set_line_width(cr, 5);
    setColor(cr, K);
    cairo_stroke(cr);
    smileMouth(cr, 60, 18, 14);
    // Tongue.
    ellipse(cr, 56, 70, 6, 5, 0.3, hex(0xff4757));
}

void cool(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0xfeca57));
    pathRoundRect(cr, 18, 32, 28, 16, 7);
    pathRoundRect(cr, 54, 32, 28, 16, 7);
    setColor(cr, K);
    cairo_fill(cr);
    // The bridge reaches 2 into each lens, which end at 46 and begin at 54, so no gap shows.
    strokeLine(cr, 44, 37, 56, 37, 4, K);
    strokeLine(cr, 18, 36, 8, 32, 4, K);
    strokeLine(cr, 82, 36, 92, 32, 4, K);
    ellipse(cr, 26, 37, 4, 2, -0.3, W, 0.6);
    ellipse(cr, 62, 37, 4, 2, -0.3, W, 0.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 38, 66);
    // The right end is 4 higher than the left, which makes the mouth a lopsided smirk.
    cairo_curve_to(cr, 48, 72, 58, 70, 64, 62);
    cairo_set_line_width(cr, 5);
    setColor(cr, K);
    cairo_stroke(cr);
}

void cat(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0xff9f43));
    const Rgb ear = hex(0xe67e22), inner = hex(0xffcba4);
    for (double s : {-1.0, 1.0}) {
        cairo_move_to(cr, kC + s * 8, 22);
        cairo_line_to(cr, kC + s * 27, 7);
        cairo_line_to(cr, kC + s * 38, 32);
        cairo_close_path(cr);
        setColor(cr, ear);
        cairo_fill(cr);
        // The inner ear lies within the outer triangle and must be filled after it.
        cairo_move_to(cr, kC + s * 14, 22);
        cairo_line_to(cr, kC + s * 26, 13);
        cairo_line_to(cr, kC + s * 33, 29);
        cairo_close_path(cr);
        setColor(cr, inner);
        cairo_fill(cr);
    }
    ellipse(cr, 35, 46, 6, 7.5, 0, hex(0x2d3436));
    ellipse(cr, 65, 46, 6, 7.5, 0, hex(0x2d3436));
    disc(cr, 37, 43, 2, W);
    disc(cr, 67, 43, 2, W);
    cairo_move_to(cr, kC - 5, 58);
    cairo_line_to(cr, kC + 5, 58);
    cairo_line_to(cr, kC, 64);
    cairo_close_path(cr);
    setColor(cr, hex(0xff6b81));
    cairo_fill(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, kC - 9, 68);
    // Both halves of the mouth meet at (50, 64), the lower tip of the nose, and are stroked as one
    // path.
    cairo_curve_to(cr, kC - 4, 72, kC, 69, kC, 64);
    cairo_curve_to(cr, kC, 69, kC + 4, 72, kC + 9, 68);
    cairo_set_line_width(cr, 3);
    setColor(cr, K);
    cairo_stroke(cr);
    // Of the two whiskers on each side, the upper rises from 62 to 58 and the lower is level at
    // 68.
    for (double s : {-1.0, 1.0})
        for (int i = 0; i < 2; ++i)
            strokeLine(cr, kC + s * 16, 62 + i * 6, kC + s * 40, 58 + i * 10, 2, K, 0.7);
}

void panda(cairo_t* cr, Rng&) {
    fillAll(cr, W);
    disc(cr, 18, 14, 13, K);
    disc(cr, 82, 14, 13, K);
    // With y pointing down, a positive angle turns clockwise, so the tops of the patches lean
    // inwards and their lower ends droop outwards.
    ellipse(cr, 34, 48, 10, 13, 0.5, K);
    ellipse(cr, 66, 48, 10, 13, -0.5, K);
    disc(cr, 36, 46, 4, W);
    disc(cr, 64, 46, 4, W);
    ellipse(cr, kC, 64, 7, 5, 0, K);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    strokeLine(cr, kC, 66, kC, 73, 3, K);
    cairo_move_to(cr, kC - 8, 74);
    cairo_curve_to(cr, kC - 4, 78, kC + 4, 78, kC + 8, 74);
    cairo_set_line_width(cr, 3);
    // No colour is set here: the stroke uses the K that strokeLine left behind, so a differently
    // coloured shape put between them would recolour the mouth.
    cairo_stroke(cr);
}

void frog(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0x2ecc71));
    for (double x : {30.0, 70.0}) {
        disc(cr, x, 28, 16, hex(0x27ae60));
        disc(cr, x, 28, 12, W);
        // Both pupils are shifted right by 2, not mirrored, so the eyes look the same way.
        disc(cr, x + 2, 29, 6.5, K);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 20, 58);
    cairo_curve_to(cr, 35, 74, 65, 74, 80, 58);
    cairo_set_line_width(cr, 5);
    setColor(cr, hex(0x145a32));
    cairo_stroke(cr);
    disc(cr, 22, 66, 6, hex(0xff7979), 0.6);
    disc(cr, 78, 66, 6, hex(0xff7979), 0.6);
}

void alien(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0x7bed9f));
    for (double s : {-1.0, 1.0}) {
        // The sign of s turns the eyes in opposite directions: their tops lean outwards and their
        // lower ends draw together.
        ellipse(cr, kC + s * 18, 46, 12, 18, s * 0.6, hex(0x1e272e));
        ellipse(cr, kC + s * 14, 40, 3.5, 5, s * 0.6, W, 0.85);
    }
    strokeLine(cr, kC - 6, 74, kC + 6, 74, 3.5, hex(0x1e272e));
}

void robot(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0xa4b0be));
    pathRoundRect(cr, 14, 30, 72, 26, 13);
    setColor(cr, hex(0x2f3542));
    cairo_fill(cr);
    disc(cr, 34, 43, 7, hex(0x70f1ff));
    disc(cr, 66, 43, 7, hex(0x70f1ff));
    disc(cr, 34, 43, 3, W);
    disc(cr, 66, 43, 3, W);
    pathRoundRect(cr, 30, 66, 40, 10, 3);
    setColor(cr, hex(0x57606f));
    cairo_fill(cr);
    // Lines at x 40, 50 and 60 in the colour of the head split the 40 wide mouth into four equal
    // teeth.
    for (int i = 1; i < 4; ++i)
        strokeLine(cr, 30 + i * 10, 66, 30 + i * 10, 76, 2, hex(0xa4b0be));
    disc(cr, kC, 12, 5, hex(0xff4757));
    strokeLine(cr, kC, 12, kC, 30, 3, hex(0x57606f));
}

void loveEyes(cairo_t* cr, Rng&) {
    fillAll(cr, hex(0xffc048));
    pathHeart(cr, 34, 42, 24);
    pathHeart(cr, 66, 42, 24);
    setColor(cr, hex(0xff3f6c));
    cairo_fill(cr);
    cairo_move_to(cr, 30, 60);
    cairo_curve_to(cr, 38, 80, 62, 80, 70, 60);
    // Closing the path draws the straight upper lip, which makes this an open mouth; the tongue
    // has to be painted after it.
    cairo_close_path(cr);
    setColor(cr, K);
    cairo_fill(cr);
    ellipse(cr, kC, 72, 9, 4, 0, hex(0xff6b81));
}

} // namespace

// The position is the skin's number: entry 0 is ball000 and entry 44 ball044. Inserting or moving
// an entry renames the skins after it and also changes the seed their painters get. Should an
// entry be missing, the array would still compile with a null painter at its end, which
// drawBallSkin would call. The extern declaration in BallPaint.h is what makes this const array
// visible to other files.
const BallSkin kBallSkinsFirst[45] = {
    {plain<0xf5f6fa>, 1},
    {plain<0xffd32a>, 1},
    {plain<0x18dcff>, 1},
    {ladybug, 0.9},
    {giftBox, 0.9},
    {dragonScales, 0.8},
    {pumpkin, 0.8},
    {pig, 1},
    {oceanWaves, 0.7},
    {halfSplit, 1},
    {diagonalHalf, 1},
    {quarters, 1},
    {yinYang, 0.8},
    {band, 1},
    {target, 1},
    {rainbowRings, 1},
    {checker, 1},
    {honeycomb, 1},
    {sailor, 1},
    {candy, 1},
    {peppermint, 1},
    {polka, 1},
    {confetti, 1},
    {chevron, 1},
    {rainbowBands, 1},
    {beachBall, 1},
    {pinwheel, 1},
    {orangeSlice, 0.6},
    {watermelon, 0.6},
    {kiwi, 0.6},
    {lemonSlice, 0.6},
    {donut, 0.7},
    {cookie, 0.8},
    {flower, 0.7},
    {pizza, 0.6},
    {snowflake, 0.9},
    {smiley, 1},
    {wink, 1},
    {cool, 1},
    {cat, 1},
    {panda, 1},
    {frog, 1},
    {alien, 1},
    {robot, 1},
    {loveEyes, 1},
};

} // namespace assetgen
