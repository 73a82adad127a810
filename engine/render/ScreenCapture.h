#pragma once
// Reading back the frame and saving it as PNG. Call after the frame is drawn
// (Renderer::endFrame) and before the host swaps buffers: after a swap the back buffer's
// contents are undefined.
#include <cstdint>
#include <string>
#include <vector>

namespace qx {

class ScreenCapture {
public:
    // RGBA8 pixels of the framebuffer region (x, y: bottom-left corner in pixels), rows from
    // the top down. Empty while the renderer is off or for an empty region.
    static std::vector<std::uint8_t> readPixels(int x, int y, int width, int height);
    // PNG bytes of top-down RGBA8 pixels, written as RGB (the frame is opaque). The same pixels
    // always give the same bytes. Empty on failure.
    static std::vector<std::uint8_t> encodePNG(const std::uint8_t* rgba, int width, int height);
    // Saves the lower-left width x height pixels of the current frame. False with an error
    // line when the renderer is off, the size is invalid or the file cannot be written.
    static bool saveFrameToPNG(const std::string& path, int width, int height);
    // Same, for the whole frame of the engine's View.
    static bool saveFrameToPNG(const std::string& path);
};

} // namespace qx
