#include "SplashArt.h"

#include "BallArt.h"
#include "Canvas.h"
#include "LogoArt.h"
#include "Paint.h"
#include "Rng.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace assetgen {
namespace {

const Rgb kBack = hex(0x161616); // the game's back layer (22, 22, 22)

void background(cairo_t* cr, int w, int h) {
    cairo_rectangle(cr, 0, 0, w, h);
    setColor(cr, kBack);
    cairo_fill(cr);
    // A faint lift of light behind the title, darker towards the corners.
    double r = std::hypot(w, h) * 0.6;
    cairo_pattern_t* p = cairo_pattern_create_radial(w / 2.0, h * 0.30, 0, w / 2.0, h * 0.30, r);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.2, 0.2, 0.26, 0.55);
    cairo_pattern_add_color_stop_rgba(p, 0.55, 0.1, 0.1, 0.12, 0.2);
    cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.45);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// One block of the play field: kind 0 circle, 1 box, 2 triangle, with its number.
void block(cairo_t* cr, const FontFace& font, int kind, double x, double y, double s, double angle, int number, Rgb c,
           double alpha) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    if (kind == 0) {
        pathCircle(cr, 0, 0, 50 * s);
    } else if (kind == 1) {
        pathRoundRect(cr, -45 * s, -45 * s, 90 * s, 90 * s, 5 * s);
    } else {
        const double p[6] = {0, -69 * s, 60 * s, 34 * s, -60 * s, 34 * s};
        pathRoundTriangle(cr, p, 9 * s);
    }
    setColor(cr, c, alpha);
    cairo_fill(cr);
    cairo_rotate(cr, -angle);
    setColor(cr, hex(0x0a0a0a), alpha);
    font.drawCentered(cr, std::to_string(number), 0, 0, 40 * s);
    cairo_restore(cr);
}

void ballWithTrail(cairo_t* cr, double x, double y, double dx, double dy, double s, int skin) {
    // Trail: a tapering translucent ribbon behind the ball.
    double len = std::hypot(dx, dy), ux = dx / len, uy = dy / len, nx = -uy, ny = ux, r = 23 * s;
    cairo_move_to(cr, x + nx * r * 0.9, y + ny * r * 0.9);
    cairo_line_to(cr, x - ux * len, y - uy * len);
    cairo_line_to(cr, x - nx * r * 0.9, y - ny * r * 0.9);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(x, y, x - ux * len, y - uy * len);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.32);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    Canvas ball = drawBallSkin(skin);
    cairo_save(cr);
    cairo_translate(cr, x - r, y - r);
    cairo_scale(cr, 2 * r / 100.0, 2 * r / 100.0);
    cairo_set_source_surface(cr, ball.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
    cairo_paint(cr);
    cairo_restore(cr);
}

} // namespace

bool writeSplash(const std::string& path, int width, int height, const FontFace& bold) {
    Canvas c(width, height);
    cairo_t* cr = c.cr();
    background(cr, width, height);

    // Design units: the splash is laid out on a 640-wide portrait field and scaled to fit.
    const double s = std::min(width / 640.0, height / 1136.0 * 1.25);
    Rng rng(0x5b1a54u);

    // Where the title, the launch point and the volley go; blocks keep clear of the volley.
    double logoScale = std::min(width * 0.84, 560.0 * s * 1.25) / logoMetrics(bold, 1.0).width;
    LogoMetrics m = logoMetrics(bold, logoScale);
    double titleY = height * 0.30 - m.height / 2;
    double lx = width / 2.0, ly = titleY + m.height + 150 * s;
    const double vx = -0.42, vy = 1.0, vl = std::hypot(vx, vy);
    auto nearVolley = [&](double x, double y) {
        for (int i = 0; i < 6; ++i) {
            double d = (80 + i * 62) * s;
            if (std::hypot(x - (lx + vx / vl * d), y - (ly + vy / vl * d)) < 80 * s) return true;
        }
        return false;
    };

    // Rows of blocks rising from the bottom, as in the game, fading as they go up.
    const double cell = 106 * s;
    int cols = static_cast<int>(width / cell);
    double x0 = (width - cols * cell) / 2 + cell / 2;
    for (int row = 0; row < 4; ++row) {
        double y = height - (row + 0.75) * cell;
        if (y < ly + 110 * s) break;
        for (int col = 0; col < cols; ++col) {
            if (rng.uniform() < 0.25 + row * 0.15 || nearVolley(x0 + col * cell, y)) continue;
            int kind = static_cast<int>(rng.uniform() * 3);
            int number = 1 + static_cast<int>(rng.uniform() * 30) + (3 - row) * 12;
            double angle = kind == 0 ? 0 : rng.range(-0.35, 0.35);
            block(cr, bold, kind, x0 + col * cell, y, s * (kind == 2 ? 0.84 : 0.9), angle, number, paletteColor(number),
                  0.95 - row * 0.2);
        }
    }

    // The title in the upper third.
    drawLogo(cr, bold, (width - m.width) / 2, titleY, logoScale);
    for (int i = 0; i < 7; ++i) {
        double dx = (i - 3) * 30 * s;
        pathCircle(cr, width / 2.0 + dx, titleY + m.height + 34 * s, 7 * s);
        setColor(cr, paletteColor(i * 4 + 1));
        cairo_fill(cr);
    }

    // The launch point below it and a volley of balls heading for the blocks.
    pathCircle(cr, lx, ly, 23 * s);
    setColor(cr, {1, 1, 1}, 0.25);
    cairo_fill(cr);
    for (int i = 5; i >= 0; --i) {
        double d = (80 + i * 62) * s;
        ballWithTrail(cr, lx + vx / vl * d, ly + vy / vl * d, vx / vl * 56 * s, vy / vl * 56 * s, s, 0);
    }
    return c.writePng(path);
}

} // namespace assetgen
