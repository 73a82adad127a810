#pragma once
// A cairo ARGB32 drawing surface of a fixed pixel size. Pixels are premultiplied inside cairo;
// writePng stores straight (non-premultiplied) alpha, which is what the engine expects.
#include <cairo.h>
#include <cstdint>
#include <string>

namespace assetgen {

class Canvas {
public:
    // width, height in pixels (at least 1). The surface starts fully transparent.
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    Canvas(Canvas&& other) noexcept;
    Canvas& operator=(Canvas&& other) noexcept;

    int width() const { return width_; }
    int height() const { return height_; }
    cairo_t* cr() const { return cr_; }
    cairo_surface_t* surface() const { return surface_; }

    // Premultiplied ARGB32 pixel access (flushes/marks dirty around direct writes).
    uint32_t* pixels();
    int stridePixels() const;
    void flush();
    void markDirty();

    // Copies another canvas at (x, y) with the SOURCE operator (no blending).
    void blit(const Canvas& src, int x, int y);

    // Writes a PNG with straight alpha. Returns false (and prints one line) on failure.
    bool writePng(const std::string& path) const;

private:
    int width_ = 0;
    int height_ = 0;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

} // namespace assetgen
