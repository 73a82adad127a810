// Draws the application icon (256 x 256 PNG): a dark rounded tile with a few numbered-block
// shapes, a ball and its dotted aiming line. Usage: quillix_make_icon OUTPUT.png
#include <cairo.h>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kSize = 256;

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSize, kSize);
    cairo_t* cr = cairo_create(surface);

    // Tile with a vertical gradient.
    cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, 0, kSize);
    cairo_pattern_add_color_stop_rgb(bg, 0, 0.16, 0.18, 0.30);
    cairo_pattern_add_color_stop_rgb(bg, 1, 0.07, 0.08, 0.14);
    roundedRect(cr, 8, 8, kSize - 16, kSize - 16, 44);
    cairo_set_source(cr, bg);
    cairo_fill(cr);
    cairo_pattern_destroy(bg);

    // Blocks in the game's warm-to-cool palette.
    struct Block {
        double x, y, r, g, b;
    };
    const Block blocks[] = {
        {40, 44, 0.96, 0.36, 0.42},  {100, 44, 0.98, 0.66, 0.25},  {160, 44, 0.36, 0.80, 0.55},
        {70, 100, 0.30, 0.62, 0.96}, {130, 100, 0.70, 0.45, 0.95},
    };
    for (const Block& b : blocks) {
        roundedRect(cr, b.x, b.y, 52, 48, 9);
        cairo_set_source_rgb(cr, b.r, b.g, b.b);
        cairo_fill(cr);
    }

    // Aiming dots from the ball up to a block.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    for (int i = 1; i <= 5; ++i) {
        double t = i / 6.0;
        cairo_arc(cr, 128 + (158 - 128) * t, 206 + (150 - 206) * t, 4.5, 0, 2 * M_PI);
        cairo_fill(cr);
    }

    // The ball, with a soft highlight.
    cairo_pattern_t* ball = cairo_pattern_create_radial(120, 198, 2, 128, 206, 20);
    cairo_pattern_add_color_stop_rgb(ball, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(ball, 1, 0.80, 0.86, 0.95);
    cairo_arc(cr, 128, 206, 18, 0, 2 * M_PI);
    cairo_set_source(cr, ball);
    cairo_fill(cr);
    cairo_pattern_destroy(ball);

    cairo_destroy(cr);
    cairo_status_t status = cairo_surface_write_to_png(surface, argv[1]);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "quillix_make_icon: cannot write %s: %s\n", argv[1], cairo_status_to_string(status));
        return 1;
    }
    return 0;
}
