/*
 * Captures the framebuffer through GL, turns it the right way up and stores it as a PNG file. The
 * path-only saveFrameToPNG takes the size from the engine's view and passes it to the sized
 * overload, which chains readPixels, encodePNG and the file write. An empty vector is how the two
 * middle steps report failure. No state is kept between calls.
 */
#include "engine/render/ScreenCapture.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/View.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include <GLES2/gl2.h>
#include <cmath>
#include <cstring>
#include <stb_image_write.h>

namespace qx {

std::vector<std::uint8_t> ScreenCapture::readPixels(int x, int y, int width, int height) {
    std::vector<std::uint8_t> pixels;
    // Returning here keeps GL untouched while the renderer is off, and keeps a negative size from
    // becoming a huge std::size_t below.
    if (!Renderer::isGLActive() || width <= 0 || height <= 0) return pixels;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    pixels.resize(row * static_cast<std::size_t>(height));
    // An RGBA row is a multiple of 4 bytes, so this alignment adds no padding and row * height is
    // the exact buffer size.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL gives the bottom row first; images (and PNG) start at the top.
    std::vector<std::uint8_t> swap(row);
    // Swaps rows from both ends inwards. With height 5, rows 0 and 4 then 1 and 3 change places,
    // and row 2 stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::uint8_t* a = pixels.data() + row * static_cast<std::size_t>(top);
        std::uint8_t* b = pixels.data() + row * static_cast<std::size_t>(bottom);
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
    return pixels;
}

std::vector<std::uint8_t> ScreenCapture::encodePNG(const std::uint8_t* rgba, int width, int height) {
    std::vector<std::uint8_t> png;
    if (!rgba || width <= 0 || height <= 0) return png;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    // Drops every fourth byte, the alpha. The caller must supply width * height * 4 bytes, since
    // the loop is bounded by the RGB size alone.
    for (std::size_t i = 0, j = 0; j < rgb.size(); i += 4, j += 3) {
        rgb[j] = rgba[i];
        rgb[j + 1] = rgba[i + 1];
        rgb[j + 2] = rgba[i + 2];
    }
    // The lambda captures nothing, so it converts to the C callback stb expects; the output vector
    // travels through context instead.
    auto sink = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        auto* bytes = static_cast<std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    // The last argument is the row stride in bytes. Clearing on failure leaves no partial PNG for
    // the caller to mistake for a result.
    if (!stbi_write_png_to_func(sink, &png, width, height, 3, rgb.data(), width * 3)) png.clear();
    return png;
}

bool ScreenCapture::saveFrameToPNG(const std::string& path, int width, int height) {
    if (!Renderer::isGLActive()) {
        QX_LOG_ERROR("render", "cannot capture '%s': the renderer is off", path.c_str());
        return false;
    }
    if (width <= 0 || height <= 0) {
        QX_LOG_ERROR("render", "cannot capture '%s': invalid size %dx%d", path.c_str(), width, height);
        return false;
    }
    std::vector<std::uint8_t> pixels = readPixels(0, 0, width, height);
    std::vector<std::uint8_t> png = encodePNG(pixels.data(), width, height);
    if (png.empty()) {
        QX_LOG_ERROR("render", "cannot encode the frame as PNG for '%s'", path.c_str());
        return false;
    }
    return FileUtils::getInstance()->writeDataToFile(png.data(), png.size(), path); // logs on failure
}

bool ScreenCapture::saveFrameToPNG(const std::string& path) {
    // The view's size is in floats and is rounded, not cut: 719.6 becomes 720.
    const Size& frame = Engine::getInstance()->getView()->getFrameSize();
    return saveFrameToPNG(path, static_cast<int>(std::lround(frame.width)),
                          static_cast<int>(std::lround(frame.height)));
}

} // namespace qx
