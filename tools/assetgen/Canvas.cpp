/*
 * Owns a cairo image surface together with its drawing context, passes both on by move, and
 * brackets direct pixel access and PNG output with the flushes cairo needs.
 */
#include "Canvas.h"

#include <cstdio>
#include <utility>

namespace assetgen {

Canvas::Canvas(int width, int height) : width_(width < 1 ? 1 : width), height_(height < 1 ? 1 : height) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_);
    cr_ = cairo_create(surface_);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_BEST);
}

Canvas::~Canvas() {
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

// The source is left with null handles, which its destructor skips, so nothing is freed twice.
Canvas::Canvas(Canvas&& other) noexcept
    : width_(other.width_), height_(other.height_), surface_(other.surface_), cr_(other.cr_) {
    other.surface_ = nullptr;
    other.cr_ = nullptr;
}

Canvas& Canvas::operator=(Canvas&& other) noexcept {
    if (this != &other) {
        // After the swap the other canvas holds this one's old surface and frees it when it is
        // destroyed.
        std::swap(width_, other.width_);
        std::swap(height_, other.height_);
        std::swap(surface_, other.surface_);
        std::swap(cr_, other.cr_);
    }
    return *this;
}

uint32_t* Canvas::pixels() {
    // Pending drawing must reach memory before the caller touches it; call markDirty() after
    // writing.
    cairo_surface_flush(surface_);
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface_));
}

// Cairo gives the row length in bytes; at 4 bytes per pixel, 2048 bytes are 512 pixels.
int Canvas::stridePixels() const { return cairo_image_surface_get_stride(surface_) / 4; }

void Canvas::flush() { cairo_surface_flush(surface_); }

void Canvas::markDirty() { cairo_surface_mark_dirty(surface_); }

void Canvas::blit(const Canvas& src, int x, int y) {
    // Restoring brings back the caller's operator and source, but the current path is not part of
    // that state.
    cairo_save(cr_);
    cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr_, src.surface_, x, y);
    cairo_rectangle(cr_, x, y, src.width_, src.height_);
    cairo_fill(cr_);
    cairo_restore(cr_);
}

bool Canvas::writePng(const std::string& path) const {
    cairo_surface_flush(surface_);
    // cairo un-premultiplies ARGB32 when it encodes, and writes no time stamp.
    cairo_status_t st = cairo_surface_write_to_png(surface_, path.c_str());
    if (st != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "[assetgen] cannot write %s: %s\n", path.c_str(), cairo_status_to_string(st));
        return false;
    }
    return true;
}

} // namespace assetgen
