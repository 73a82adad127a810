#pragma once
// A 2D GL texture with premultiplied alpha, clamped at the edges, linear filtering by default.
// Rows are stored top to bottom: texture coordinate v = 0 is the top row of the image.
// Without a renderer (off) it keeps its size only and getName() is 0.
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include <cstdint>
#include <string>

namespace qx {

class Texture : public Ref {
public:
    // From straight-alpha RGBA8 pixels, rows top to bottom; premultiplies on upload.
    // Null (and a message) when the size is invalid or the pixels are missing.
    static Texture* createWithRGBA(const std::uint8_t* rgba, int width, int height);
    // Same, when the pixels are premultiplied already.
    static Texture* createWithPremultipliedRGBA(const std::uint8_t* rgba, int width, int height);
    // Decodes a PNG/JPEG file (full path). Null and a message on failure. With the renderer
    // off only the header is read, for the size.
    static Texture* createWithFile(const std::string& fullPath);

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    // Size in points (one pixel is one point in this engine's content).
    Size getContentSize() const { return Size(float(_width), float(_height)); }
    // GL name; 0 while the renderer is off.
    std::uint32_t getName() const { return _name; }
    // Linear (default) or nearest filtering for both minification and magnification.
    void setLinearFilter(bool linear);
    bool isLinearFilter() const { return _linear; }

    // Largest width or height accepted.
    static constexpr int kMaxSize = 8192;

private:
    Texture() = default;
    ~Texture() override;
    bool initWithPixels(const std::uint8_t* rgba, int width, int height, bool premultiply);
    bool initWithSizeOnly(int width, int height);
    int _width = 0, _height = 0;
    std::uint32_t _name = 0;
    bool _linear = true;
};

} // namespace qx
