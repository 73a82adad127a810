/*
 * Turns encoded or raw pixels into one tightly packed RGBA8 buffer and writes such buffers out as
 * PNG. Encoded input passes a byte-level check, then a header-only size check, and only then the
 * full stb_image decode; that order keeps hostile sizes away from the allocator. Each init method
 * empties the image first and sets the dimensions last, so a failed call leaves it empty. The
 * member encoders forward to the static ones, which check size and stride again before
 * stb_image_write sees the pixels.
 */
#include "engine/platform/Image.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include <climits>
#include <cstring>
// The implementations are compiled once, in engine/render/StbImplementation.cpp.
#include <stb_image.h>
#include <stb_image_write.h>

namespace qx {

namespace {

// Both sides are proved positive before the casts, so the product cannot wrap. The pixel cap bites
// before two full sides do: 16384 x 4096 is exactly 64 << 20 and passes, 16384 x 4097 is refused.
bool sizeAllowed(int width, int height) {
    return width > 0 && height > 0 && width <= Image::kMaxSide && height <= Image::kMaxSide &&
           std::size_t(width) * std::size_t(height) <= Image::kMaxPixels;
}

// Output callback for stb_image_write; context is the vector to fill. It appends, so the result is
// right however many pieces the encoder delivers.
void appendBytes(void* context, void* data, int size) {
    auto& out = *static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

} // namespace

namespace {

// stb_image 2.27 builds a JPEG Huffman table from its 16 counts before checking them: more
// than 256 codes write past the table. The decoder looks for markers wherever its parse takes
// it (it scans over bytes between segments), so every define-Huffman-table marker of the
// file is checked, read as the decoder reads it (0 past the end). Coded data never holds one
// (0xFF is stuffed there).
std::string jpegProblem(const std::uint8_t* bytes, std::size_t size) {
    auto at = [&](std::size_t i) -> unsigned { return i < size ? bytes[i] : 0u; };
    for (std::size_t i = 0; i + 1 < size; ++i) {
        if (bytes[i] != 0xFF) continue;
        std::size_t m = i + 1;
        while (m < size && bytes[m] == 0xFF)
            ++m; // fill bytes
        if (m >= size) break;
        // The loop's ++i lands on the marker code itself, so the contents of the segment are
        // scanned for further markers too.
        i = m - 1;
        if (bytes[m] != 0xC4) continue;
        // The segment length counts its own two bytes, hence the - 2. One segment may hold several
        // tables, each an id byte, 16 counts and then the codes: a length of 31 leaves 29, which
        // one table of 12 codes (17 + 12) uses up.
        long left = long((at(m + 1) << 8) | at(m + 2)) - 2;
        for (std::size_t p = m + 3; left > 0;) {
            unsigned codes = 0;
            for (std::size_t k = 1; k <= 16; ++k)
                codes += at(p + k);
            if (codes > 256) return "a JPEG Huffman table of " + std::to_string(codes) + " codes (at most 256)";
            p += 17 + codes;
            left -= long(17 + codes);
        }
    }
    return {};
}

} // namespace

std::string Image::encodedDataProblem(const void* data, std::size_t size) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (bytes && size >= 2 && bytes[0] == 0xFF) {
        // The decoder takes any run of 0xFF before the start-of-image marker.
        std::size_t start = 1;
        while (start < size && bytes[start] == 0xFF)
            ++start;
        // The scan starts just behind the start-of-image marker.
        if (start < size && bytes[start] == 0xD8) return jpegProblem(bytes + start + 1, size - start - 1);
    }
    if (!bytes || size < 8 || std::memcmp(bytes, kSignature, 8) != 0) return {};
    // Chunks: length (big endian), type, data, CRC. IEND ends the picture.
    for (std::size_t at = 8; at + 8 <= size;) {
        const std::uint64_t length = (std::uint64_t(bytes[at]) << 24) | (std::uint64_t(bytes[at + 1]) << 16) |
                                     (std::uint64_t(bytes[at + 2]) << 8) | std::uint64_t(bytes[at + 3]);
        // Subtracting from size instead of adding to length avoids overflow; the loop condition
        // guarantees at + 8 <= size. The 4 is the CRC: with 4 bytes left after the chunk head,
        // length 0 passes and length 1 is refused.
        if (length > size - at - 8 || size - at - 8 - length < 4)
            return "a PNG chunk claims " + std::to_string(length) + " bytes, more than the file holds";
        if (std::memcmp(bytes + at + 4, "IEND", 4) == 0) break;
        // 12 is the length, type and CRC fields, 4 bytes each.
        at += 12 + std::size_t(length);
    }
    return {};
}

// Zeroed dimensions matter as much as the dropped pixels: getPixel bounds its index by them alone.
void Image::clear() {
    _pixels.clear();
    _pixels.shrink_to_fit();
    _width = _height = _sourceChannels = 0;
}

bool Image::initWithData(const void* data, std::size_t size) {
    clear();
    // stb_image takes the length as an int, so anything longer could not be passed on.
    if (!data || size == 0 || size > std::size_t(INT_MAX)) {
        QX_LOG_ERROR("image", "cannot decode an image of %zu bytes", size);
        return false;
    }
    if (const std::string problem = encodedDataProblem(data, size); !problem.empty()) {
        QX_LOG_ERROR("image", "cannot decode image: %s", problem.c_str());
        return false;
    }
    const auto* bytes = static_cast<const stbi_uc*>(data);
    const int length = static_cast<int>(size);
    int w = 0, h = 0, channels = 0;
    // Reads just the header, so an oversized picture is refused before memory for its pixels is
    // requested.
    if (!stbi_info_from_memory(bytes, length, &w, &h, &channels)) {
        QX_LOG_ERROR("image", "cannot decode image: %s", stbi_failure_reason());
        return false;
    }
    if (!sizeAllowed(w, h)) {
        QX_LOG_ERROR("image", "refusing a %d x %d image (at most %d per side, %zu pixels)", w, h, kMaxSide, kMaxPixels);
        return false;
    }
    // The final 4 asks for RGBA output whatever the file holds; channels still receives the file's
    // own count.
    stbi_uc* pixels = stbi_load_from_memory(bytes, length, &w, &h, &channels, 4);
    if (!pixels) {
        QX_LOG_ERROR("image", "cannot decode image: %s", stbi_failure_reason());
        return false;
    }
    // The header was checked, but the decoder has the last word on the size.
    if (!sizeAllowed(w, h)) {
        stbi_image_free(pixels);
        QX_LOG_ERROR("image", "refusing a %d x %d image", w, h);
        return false;
    }
    // The copy lets stb's buffer go back through stbi_image_free while the image owns an ordinary
    // vector.
    _pixels.assign(pixels, pixels + std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(pixels);
    _width = w;
    _height = h;
    _sourceChannels = channels;
    return true;
}

bool Image::initWithFile(const std::string& nameOrPath) {
    clear();
    std::vector<unsigned char> data = FileUtils::getInstance()->getDataFromFile(nameOrPath);
    if (data.empty()) return false; // FileUtils said why
    if (!initWithData(data.data(), data.size())) {
        // initWithData has already logged the cause; this second line adds which file it was.
        QX_LOG_ERROR("image", "'%s' is not a readable image", nameOrPath.c_str());
        return false;
    }
    return true;
}

bool Image::initWithRGBA(const std::uint8_t* pixels, int width, int height, std::size_t strideBytes) {
    clear();
    // A negative width counts as 0 here, so the cast cannot turn it into a huge stride;
    // sizeAllowed then refuses it.
    if (strideBytes == 0) strideBytes = std::size_t(width > 0 ? width : 0) * 4;
    if (!pixels || !sizeAllowed(width, height) || strideBytes < std::size_t(width) * 4) {
        QX_LOG_ERROR("image", "invalid pixels for a %d x %d image", width, height);
        return false;
    }
    // Rows are copied one by one to drop source padding: width 3 with stride 16 copies 12 bytes
    // and skips 4.
    const std::size_t row = std::size_t(width) * 4;
    _pixels.resize(row * std::size_t(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(&_pixels[row * y], pixels + strideBytes * y, row);
    _width = width;
    _height = height;
    _sourceChannels = 4;
    return true;
}

Image::Pixel Image::getPixel(int x, int y) const {
    // Also covers the empty image, whose width and height are 0, so _pixels is not indexed then.
    if (x < 0 || y < 0 || x >= _width || y >= _height) return {};
    // In a 10-wide image (3, 2) is pixel 23, at byte 92.
    const std::uint8_t* p = &_pixels[(std::size_t(y) * std::size_t(_width) + std::size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::vector<std::uint8_t> Image::encodePng() const {
    if (isEmpty()) {
        QX_LOG_ERROR("image", "cannot encode an empty image");
        return {};
    }
    return encodePng(_pixels.data(), _width, _height);
}

bool Image::savePng(const std::string& path) const {
    if (isEmpty()) {
        QX_LOG_ERROR("image", "cannot save an empty image to '%s'", path.c_str());
        return false;
    }
    return savePng(path, _pixels.data(), _width, _height);
}

std::vector<std::uint8_t> Image::encodePng(const std::uint8_t* pixels, int width, int height, std::size_t strideBytes) {
    std::vector<std::uint8_t> png;
    if (strideBytes == 0) strideBytes = std::size_t(width > 0 ? width : 0) * 4;
    // The upper limit on the stride exists because stb_image_write takes it as an int.
    if (!pixels || !sizeAllowed(width, height) || strideBytes < std::size_t(width) * 4 ||
        strideBytes > std::size_t(INT_MAX)) {
        QX_LOG_ERROR("image", "invalid pixels for a %d x %d PNG", width, height);
        return png;
    }
    if (!stbi_write_png_to_func(appendBytes, &png, width, height, 4, pixels, static_cast<int>(strideBytes))) {
        QX_LOG_ERROR("image", "cannot encode a %d x %d PNG", width, height);
        // Drops anything already appended, since callers read an empty vector as failure.
        png.clear();
    }
    return png;
}

bool Image::savePng(const std::string& path, const std::uint8_t* pixels, int width, int height,
                    std::size_t strideBytes) {
    std::vector<std::uint8_t> png = encodePng(pixels, width, height, strideBytes);
    // encodePng has logged the reason, and no file is touched.
    if (png.empty()) return false;
    return FileUtils::getInstance()->writeDataToFile(png.data(), png.size(), path);
}

} // namespace qx
