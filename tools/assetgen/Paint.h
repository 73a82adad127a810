#pragma once
// Small drawing vocabulary shared by the art families: colours, paths and gradients on cairo.
// All lengths are in pixels of the target canvas; angles in radians unless named otherwise.
#include <cairo.h>

namespace assetgen {

struct Rgb {
    double r = 1, g = 1, b = 1;
};

// h in degrees [0, 360), s and v in [0, 1].
Rgb hsv(double h, double s, double v);
Rgb hex(unsigned rgb);
Rgb mix(Rgb a, Rgb b, double t);
Rgb lighten(Rgb c, double t); // towards white by t
Rgb darken(Rgb c, double t);  // towards black by t

// The block palette: n evenly spaced hues once round the wheel, bright and saturated.
Rgb paletteColor(int index, int count = 30);

void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);

void pathCircle(cairo_t* cr, double cx, double cy, double r);
void pathRoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
// Regular star with `points` tips; rotation 0 puts a tip straight up.
void pathStar(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation = 0);
// Regular polygon with `sides` sides, rotation 0 puts a corner straight up.
void pathPolygon(cairo_t* cr, double cx, double cy, double r, int sides, double rotation = 0);
// Triangle with rounded corners through three points, corner radius r.
void pathRoundTriangle(cairo_t* cr, const double (&pts)[6], double r);
// Heart centred at (cx, cy) fitting a box of size s.
void pathHeart(cairo_t* cr, double cx, double cy, double s);

// Fills the current path with a radial gradient from `inner` at the centre to `outer` at radius r.
void fillRadial(cairo_t* cr, double cx, double cy, double r, Rgb inner, Rgb outer, double innerAlpha = 1,
                double outerAlpha = 1);
// Fills the current path with a vertical linear gradient from y0 (top colour) to y1.
void fillLinear(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb a, Rgb b, double alphaA = 1,
                double alphaB = 1);

} // namespace assetgen
