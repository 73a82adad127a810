#pragma once
// Shared vocabulary of the ball skins. A skin paints a 100 × 100 canvas centred on (kC, kC)
// while clipped to the ball's disc of radius kR; BallArt adds the common shading afterwards.
#include "Paint.h"
#include "Rng.h"

#include <cairo.h>

namespace assetgen {

constexpr int kBallSize = 100;
constexpr double kC = 50.0;
constexpr double kR = 49.0;

struct BallSkin {
    void (*paint)(cairo_t* cr, Rng& rng);
    double shade; // strength of the common highlight and rim shade, 0..1
};

// Skins 0 to 44 (plain, geometric, patterns, food and faces) and 45 to 80 (sports, space,
// symbols, gems); each array is filled in its own file.
extern const BallSkin kBallSkinsFirst[45];
extern const BallSkin kBallSkinsSecond[36];

inline void fillAll(cairo_t* cr, Rgb c) {
    setColor(cr, c);
    cairo_paint(cr);
}

inline void disc(cairo_t* cr, double x, double y, double r, Rgb c, double a = 1.0) {
    pathCircle(cr, x, y, r);
    setColor(cr, c, a);
    cairo_fill(cr);
}

inline void ellipse(cairo_t* cr, double x, double y, double rx, double ry, double angle, Rgb c, double a = 1.0) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_scale(cr, rx, ry);
    pathCircle(cr, 0, 0, 1);
    cairo_restore(cr);
    setColor(cr, c, a);
    cairo_fill(cr);
}

// A pie wedge from angle a0 to a1 (radians, clockwise on screen from +x) out past the rim.
inline void wedge(cairo_t* cr, double a0, double a1, Rgb c, double r = 60) {
    cairo_move_to(cr, kC, kC);
    cairo_arc(cr, kC, kC, r, a0, a1);
    cairo_close_path(cr);
    setColor(cr, c);
    cairo_fill(cr);
}

inline void strokeLine(cairo_t* cr, double x0, double y0, double x1, double y1, double w, Rgb c, double a = 1.0) {
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_set_line_width(cr, w);
    setColor(cr, c, a);
    cairo_stroke(cr);
}

} // namespace assetgen
