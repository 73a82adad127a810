/*
 * Draws plain white frames with cairo and hands each finished canvas to the atlas packer under a
 * fixed name. Small helpers build the discs, rings, frames and triangles; hollow ones put an outer
 * and an inner outline in one path and fill it by the even-odd rule. The soft discs bypass cairo
 * and write premultiplied pixels directly. addShapeFrames drives it all and reports whether every
 * add succeeded.
 */
#include "ShapeArt.h"

#include "Paint.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

const Rgb kWhite{1, 1, 1};

Canvas disc(int size, double inset) {
    Canvas c(size, size);
    pathCircle(c.cr(), size / 2.0, size / 2.0, size / 2.0 - inset);
    setColor(c.cr(), kWhite);
    cairo_fill(c.cr());
    return c;
}

Canvas ring(int size, double inset, double thickness) {
    Canvas c(size, size);
    cairo_t* cr = c.cr();
    double r = size / 2.0 - inset;
    pathCircle(cr, size / 2.0, size / 2.0, r);
    pathCircle(cr, size / 2.0, size / 2.0, r - thickness);
    // Both circles come from the same helper and wind the same way, so the default winding rule
    // would fill the hole too; even-odd leaves it empty.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setColor(cr, kWhite);
    cairo_fill(cr);
    return c;
}

// A rounded frame: outer rounded rectangle minus an inner one `thickness` inside it.
Canvas roundFrame(int w, int h, double radius, double thickness) {
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    pathRoundRect(cr, 0, 0, w, h, radius);
    // The clamp matters when the frame is thicker than its corner radius: box_e_11 has radius 2.5
    // and thickness 4, so its hole is a 3 by 3 square with sharp corners, while round_edge_16_44
    // gets 18 - 4 = 14.
    pathRoundRect(cr, thickness, thickness, w - 2 * thickness, h - 2 * thickness, std::max(0.0, radius - thickness));
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setColor(cr, kWhite);
    cairo_fill(cr);
    return c;
}

// The block triangle: the body's vertices (0, 69), (60, -34), (-60, -34) around the frame
// centre, so that the sprite turns about the same point as the body.
void trianglePoints(double cx, double cy, double scale, double (&p)[6]) {
    // The y values are negated against the body's, because cairo's y axis points down.
    const double v[6] = {0, -69, 60, 34, -60, 34};
    for (int i = 0; i < 3; ++i) {
        p[i * 2] = cx + v[i * 2] * scale;
        p[i * 2 + 1] = cy + v[i * 2 + 1] * scale;
    }
}

Canvas triangle(bool edgeOnly) {
    // The canvas is centred on the body's origin and not on the outline: the corners lie at y 2
    // and 105 and at x 2 and 122, so there are 2 px spare at the top and sides and 37 px below.
    // Trimming that space would shift the turning point.
    const int w = 124, h = 142;
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    double p[6];
    trianglePoints(w / 2.0, h / 2.0, 1.0, p);
    pathRoundTriangle(cr, p, 9);
    if (edgeOnly) {
        // Inner triangle with the same centroid, shrunk so that every side moves in by 5 px
        // (the inradius of this triangle is about 34.5 px).
        double q[6];
        // This gives about 0.855, and the inner corner radius below becomes about 4.6 px.
        double s = (34.5 - 5.0) / 34.5;
        trianglePoints(w / 2.0, h / 2.0, s, q);
        pathRoundTriangle(cr, q, 9 * s * 0.6);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    }
    setColor(cr, kWhite);
    cairo_fill(cr);
    return c;
}

Canvas moreBall() {
    const int s = 120;
    Canvas c(s, s);
    cairo_t* cr = c.cr();
    double m = s / 2.0;
    pathCircle(cr, m, m, 57);
    pathCircle(cr, m, m, 50);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    setColor(cr, kWhite);
    cairo_fill(cr);
    // The two bars of the plus overlap in the middle. Under even-odd that crossing would count as
    // outside and stay white, so the winding rule has to be back before they are filled.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    // A ball with a plus: reads as "one more ball" at the small size it is shown.
    pathCircle(cr, m, m, 31);
    setColor(cr, kWhite, 0.22);
    cairo_fill(cr);
    pathCircle(cr, m, m, 23);
    setColor(cr, kWhite);
    cairo_fill(cr);
    // CLEAR makes the plus fully transparent, so the background shows through it. The bars reach
    // 13 px from the centre and stay inside the 23 px ball.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    pathRoundRect(cr, m - 13, m - 3.5, 26, 7, 3.5);
    pathRoundRect(cr, m - 3.5, m - 13, 7, 26, 3.5);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    return c;
}

} // namespace

void drawSoftDisc(Canvas& c, double core, double peakAlpha) {
    uint32_t* px = c.pixels();
    int stride = c.stridePixels();
    double cx = c.width() / 2.0, cy = c.height() / 2.0, r = std::min(cx, cy);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) {
            // Distance is taken from the pixel's centre, hence the 0.5, and divided by the radius
            // so that 1 is the rim.
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / r;
            double a;
            if (d <= core)
                a = 1;
            else if (d >= 1)
                a = 0;
            else {
                // Inverted smoothstep, flat at both ends so no edge shows. With core 0.25, d =
                // 0.625 gives t = 0.5 and alpha 0.5.
                double t = (d - core) / (1 - core);
                a = 1 - t * t * (3 - 2 * t);
            }
            uint32_t v = static_cast<uint32_t>(std::lround(a * peakAlpha * 255.0));
            // Premultiplied white has its colour channels equal to alpha. peakAlpha must lie in 0
            // to 1, or v would spill out of its 8 bits.
            px[y * stride + x] = (v << 24) | (v << 16) | (v << 8) | v;
        }
    c.markDirty();
}

// The results are combined with &=, so a failed add does not stop the later ones.
bool addShapeFrames(AtlasPacker& atlas) {
    bool ok = true;
    ok &= atlas.add("circle_100", disc(100, 0.3));
    ok &= atlas.add("circle_e_100", ring(100, 0.3, 5));
    ok &= atlas.add("circle_e4_108", ring(108, 0.3, 4));
    {
        Canvas glow(64, 64);
        drawSoftDisc(glow, 0.25, 1.0);
        ok &= atlas.add("circle_gg", std::move(glow));
    }
    {
        Canvas blast(256, 256);
        drawSoftDisc(blast, 0.45, 1.0);
        ok &= atlas.add("white_circle", std::move(blast));
    }
    {
        Canvas box(11, 11);
        pathRoundRect(box.cr(), 0, 0, 11, 11, 2.5);
        setColor(box.cr(), kWhite);
        cairo_fill(box.cr());
        ok &= atlas.add("box_11", std::move(box));
    }
    ok &= atlas.add("box_e_11", roundFrame(11, 11, 2.5, 4));
    ok &= atlas.add("triangle_118", triangle(false));
    ok &= atlas.add("triangle_e_118", triangle(true));
    {
        Canvas box(40, 40);
        pathRoundRect(box.cr(), 0, 0, 40, 40, 16);
        setColor(box.cr(), kWhite);
        cairo_fill(box.cr());
        ok &= atlas.add("round_box_16_40", std::move(box));
    }
    {
        // Top highlight of a button: rounded top corners, straight bottom; nine-sliced with
        // insets (19, 14, 2, 2), so it is 40 × 30 and evenly translucent.
        Canvas hi(40, 30);
        cairo_t* cr = hi.cr();
        // The path runs clockwise from (24, 0) round the right corner, down and along the bottom,
        // then round the left corner to (16, 0); closing it draws the 8 px top edge.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 40 - 16, 16, 16, -M_PI / 2, 0);
        cairo_line_to(cr, 40, 30);
        cairo_line_to(cr, 0, 30);
        cairo_arc(cr, 16, 16, 16, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
        setColor(cr, kWhite, 0.28);
        cairo_fill(cr);
        ok &= atlas.add("round_box_16_40_h", std::move(hi));
    }
    ok &= atlas.add("round_edge_16_44", roundFrame(44, 44, 18, 4));
    ok &= atlas.add("more_ball", moreBall());
    return ok;
}

} // namespace assetgen
