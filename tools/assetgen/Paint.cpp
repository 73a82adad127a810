/*
 * Provides colour arithmetic, path builders and gradient fills on top of cairo. The path functions
 * append a closed sub-path and draw nothing, so several shapes can be gathered before one fill or
 * stroke. The fill functions paint the current path and use it up.
 */
#include "Paint.h"

#include <cmath>

namespace assetgen {

Rgb hsv(double h, double s, double v) {
    // The double fmod also wraps negative hues: -30 becomes 330, then 5.5, which is sector 5 with
    // f = 0.5.
    h = std::fmod(std::fmod(h, 360.0) + 360.0, 360.0) / 60.0;
    int i = static_cast<int>(h);
    double f = h - i;
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0:
        return {v, t, p};
    case 1:
        return {q, v, p};
    case 2:
        return {p, v, t};
    case 3:
        return {p, q, v};
    case 4:
        return {t, p, v};
    default:
        return {v, p, q};
    }
}

// 0xff8a3d gives 1.0, 0.541 and 0.239.
Rgb hex(unsigned rgb) { return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0}; }

// t = 0 gives a and t = 1 gives b; t is not clamped.
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

Rgb lighten(Rgb c, double t) { return mix(c, {1, 1, 1}, t); }
Rgb darken(Rgb c, double t) { return mix(c, {0, 0, 0}, t); }

// The index wraps in both directions: with count 30, -1 becomes 29, hue 348. The count must not be
// zero. At 30 colours the hue is 12 times the index, so entries 17 to 23 get full value and
// entries 4 to 6 the stronger saturation.
Rgb paletteColor(int index, int count) {
    int i = ((index % count) + count) % count;
    double h = 360.0 * i / count;
    // Yellows and greens look washed out at full value; blues look dark: even them out a little.
    double v = (h > 200 && h < 280) ? 1.0 : 0.96;
    double s = (h > 40 && h < 80) ? 0.78 : 0.72;
    return hsv(h, s, v);
}

void setColor(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void pathCircle(cairo_t* cr, double cx, double cy, double r) {
    // Without a new sub-path cairo would draw a line from the current point to the start of the
    // arc.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_close_path(cr);
}

void pathRoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is held to half the shorter side, so a 30 by 10 box asked for radius 20 gets 5
    // and becomes a pill.
    if (r > w / 2) r = w / 2;
    if (r > h / 2) r = h / 2;
    cairo_new_sub_path(cr);
    // Four quarter arcs, clockwise from the top right; cairo joins them with the straight sides.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void pathStar(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Tips and inner corners alternate, 36 degrees apart for five points. Since y points down,
        // -90 degrees is up.
        double a = rotation - M_PI / 2 + i * M_PI / points;
        double r = (i % 2 == 0) ? outer : inner;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

void pathPolygon(cairo_t* cr, double cx, double cy, double r, int sides, double rotation) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < sides; ++i) {
        double a = rotation - M_PI / 2 + i * 2 * M_PI / sides;
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// The points must be distinct and not in one line, or the divisions below break down.
void pathRoundTriangle(cairo_t* cr, const double (&p)[6], double r) {
    // Each corner is an arc tangent to both edges; the arc centre lies on the bisector.
    cairo_new_sub_path(cr);
    for (int i = 0; i < 3; ++i) {
        double px = p[i * 2], py = p[i * 2 + 1];
        // a is the previous corner and b the next; u and v become unit vectors from this corner
        // towards them.
        double ax = p[((i + 2) % 3) * 2], ay = p[((i + 2) % 3) * 2 + 1];
        double bx = p[((i + 1) % 3) * 2], by = p[((i + 1) % 3) * 2 + 1];
        double ux = ax - px, uy = ay - py, vx = bx - px, vy = by - py;
        double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
        ux /= lu;
        uy /= lu;
        vx /= lv;
        vy /= lv;
        // Half the corner angle fixes both distances: the arc centre lies r / sin(half) along the
        // bisector, and the arc touches the edges r / tan(half) from the corner. For a 60 degree
        // corner these are 2r and 1.73r.
        double half = std::acos(ux * vx + uy * vy) / 2;
        double d = r / std::sin(half);
        double bxn = ux + vx, byn = uy + vy, lb = std::hypot(bxn, byn);
        double cx = px + bxn / lb * d, cy = py + byn / lb * d;
        double t = r / std::tan(half);
        double sx = px + ux * t, sy = py + uy * t;
        double ex = px + vx * t, ey = py + vy * t;
        double a0 = std::atan2(sy - cy, sx - cx), a1 = std::atan2(ey - cy, ex - cx);
        if (i == 0)
            cairo_move_to(cr, sx, sy);
        else
            cairo_line_to(cr, sx, sy);
        // Points are given clockwise on screen (y down), so corners turn the positive way.
        while (a1 < a0)
            a1 += 2 * M_PI;
        cairo_arc(cr, cx, cy, r, a0, a1);
    }
    cairo_close_path(cr);
}

void pathHeart(cairo_t* cr, double cx, double cy, double s) {
    double w = s / 2;
    cairo_new_sub_path(cr);
    cairo_move_to(cr, cx, cy + s * 0.42);
    // Two mirrored curves: up the left side from the bottom tip to the notch, then back down the
    // right.
    cairo_curve_to(cr, cx - w * 1.3, cy - s * 0.05, cx - w * 0.85, cy - s * 0.62, cx, cy - s * 0.22);
    cairo_curve_to(cr, cx + w * 0.85, cy - s * 0.62, cx + w * 1.3, cy - s * 0.05, cx, cy + s * 0.42);
    cairo_close_path(cr);
}

void fillRadial(cairo_t* cr, double cx, double cy, double r, Rgb inner, Rgb outer, double innerAlpha,
                double outerAlpha) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, innerAlpha);
    cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outerAlpha);
    // The context keeps its own reference to the pattern, so it can be destroyed below. The
    // gradient stays the current source, so set a colour before the next drawing.
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// The colours run along the line from (x0, y0) to (x1, y1), in whatever direction it points;
// beyond its ends the end colours continue.
void fillLinear(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb a, Rgb b, double alphaA, double alphaB) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, a.r, a.g, a.b, alphaA);
    cairo_pattern_add_color_stop_rgba(p, 1, b.r, b.g, b.b, alphaB);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

} // namespace assetgen
