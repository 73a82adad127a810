#pragma once
// A decoded picture: RGBA8 pixels, rows top to bottom, 4 bytes per pixel, no padding.
// Decodes PNG and JPEG only; encodes PNG.
//
// A plain value (copyable, movable), not a Ref, so that worker threads may decode and
// encode. Failures log one line and leave the image empty / return empty or false.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qx {

class Image {
public:
    // Larger pictures are refused before decoding (their header alone could ask for gigabytes).
    static constexpr int kMaxSide = 16384;
    static constexpr std::size_t kMaxPixels = std::size_t(64) << 20;

    Image() = default;

    // Why these bytes must not reach the decoder, empty when they may: a PNG chunk that claims
    // more bytes than follow it (the decoder would allocate what it claims, up to 2 GiB, for a
    // file of a few bytes), or a JPEG Huffman table of more than 256 codes (the decoder would
    // write past the table). Other bytes give empty.
    static std::string encodedDataProblem(const void* data, std::size_t size);

    // Replaces the content; false (content empty, one message) when the bytes are not a
    // PNG or JPEG picture or the picture is too large.
    bool initWithData(const void* data, std::size_t size);
    // The file by resource name or path (through FileUtils).
    bool initWithFile(const std::string& nameOrPath);
    // Copies width × height RGBA8 pixels, rows top to bottom; strideBytes 0 means width × 4.
    bool initWithRGBA(const std::uint8_t* pixels, int width, int height, std::size_t strideBytes = 0);

    bool isEmpty() const { return _pixels.empty(); }
    int getWidth() const { return _width; }
    int getHeight() const { return _height; }
    // Channels of the source before conversion to RGBA (1 grey, 2 grey+alpha, 3 RGB, 4 RGBA);
    // 4 for pixels given with initWithRGBA, 0 when empty.
    int getSourceChannels() const { return _sourceChannels; }
    const std::vector<std::uint8_t>& getData() const { return _pixels; }
    // The pixel at (x, y), y counted from the top; {0,0,0,0} outside.
    struct Pixel {
        std::uint8_t r = 0, g = 0, b = 0, a = 0;
    };
    Pixel getPixel(int x, int y) const;

    // PNG of this image; empty when the image is empty or encoding failed.
    std::vector<std::uint8_t> encodePng() const;
    // Writes the PNG through FileUtils::writeDataToFile (old file replaced in one step).
    bool savePng(const std::string& path) const;

    // The same for raw RGBA8 pixels (rows top to bottom; strideBytes 0 means width × 4).
    static std::vector<std::uint8_t> encodePng(const std::uint8_t* pixels, int width, int height,
                                               std::size_t strideBytes = 0);
    static bool savePng(const std::string& path, const std::uint8_t* pixels, int width, int height,
                        std::size_t strideBytes = 0);

private:
    void clear();
    std::vector<std::uint8_t> _pixels;
    int _width = 0;
    int _height = 0;
    int _sourceChannels = 0;
};

} // namespace qx
