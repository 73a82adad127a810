/*
 * Compares decoded pixels with sources that can be computed again: raw RGBA is encoded to PNG or
 * saved to disk, loaded back and checked byte for byte. Generated patterns feed the round trips,
 * while stb's own writers supply a JPEG and a one-channel PNG for the conversion to RGBA. Damaged
 * input comes from patching a good PNG or from short handwritten byte lists. Refused input must
 * leave an empty image and an exact number of log lines, so each LogCapture is created before the
 * calls whose messages it counts.
 */
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "tests/support/TestSupport.h"
#include <cstring>
#include <stb_image_write.h>

using namespace qx;

namespace {

// The channels depend on the coordinates in different ways, so swapped axes, channels or rows show
// up; values above 255 wrap in the cast. Pixel (2, 1) gets r = 2 * 37 + 1 = 75, g = 53 + 1 = 54, b
// = 3 * 19 = 57, and a = 0 because 2 + 1 is divisible by 3.
std::vector<std::uint8_t> patternPixels(int w, int h) {
    std::vector<std::uint8_t> px(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &px[(std::size_t(y) * w + x) * 4];
            p[0] = std::uint8_t(x * 37 + y);
            p[1] = std::uint8_t(y * 53 + 1);
            p[2] = std::uint8_t((x ^ y) * 19);
            // Green is non-zero at the heights used here, even where alpha is 0, so premultiplying
            // by alpha would lose it and fail the comparison.
            p[3] = std::uint8_t((x + y) % 3 == 0 ? 0 : 128 + x); // transparent pixels must survive too
        }
    return px;
}

// stb may deliver its output in several calls, so each piece goes behind the earlier ones. The
// vector passed as `context` must start empty, or old bytes would precede the picture.
void appendTo(void* context, void* data, int size) {
    auto& out = *static_cast<std::vector<std::uint8_t>*>(context);
    out.insert(out.end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

TEST(Image, PngRoundTripKeepsEveryPixelExactly) {
    const int w = 7, h = 5;
    const auto px = patternPixels(w, h);
    std::vector<std::uint8_t> png = Image::encodePng(px.data(), w, h);
    // Has to end the test on failure, because the next check reads eight bytes from begin().
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(std::string(png.begin(), png.begin() + 8), "\x89PNG\r\n\x1a\n");

    Image image;
    ASSERT_TRUE(image.initWithData(png.data(), png.size()));
    EXPECT_EQ(image.getWidth(), w);
    EXPECT_EQ(image.getHeight(), h);
    EXPECT_EQ(image.getSourceChannels(), 4);
    EXPECT_EQ(image.getData(), px);
    // Row 0 is the top row.
    Image::Pixel p = image.getPixel(2, 1);
    // Row 1, column 2 starts at byte (1 * 7 + 2) * 4 = 36. The pattern is not symmetric, so
    // exchanging x and y would read another red value.
    EXPECT_EQ(p.r, px[(1 * w + 2) * 4 + 0]);
    EXPECT_EQ(p.a, px[(1 * w + 2) * 4 + 3]);
    // Columns end at w - 1. Computing an offset without a range check would land on pixel (0, 1),
    // whose alpha is 128, so the expected 0 tells the two apart.
    EXPECT_EQ(image.getPixel(w, 0).a, 0); // outside

    // Re-encoding the decoded image gives the same pixels again.
    Image again;
    std::vector<std::uint8_t> png2 = image.encodePng();
    ASSERT_TRUE(again.initWithData(png2.data(), png2.size()));
    EXPECT_EQ(again.getData(), px);
}

TEST(Image, RowsWithPaddingAreEncodedWithoutIt) {
    const int w = 3, h = 4;
    const auto packed = patternPixels(w, h);
    // Rows hold 12 bytes of pixels and 5 of padding, 17 in all. The odd stride also leaves rows
    // unaligned, and a padding byte taken for a pixel would show up as 0xEE.
    const std::size_t stride = w * 4 + 5;
    std::vector<std::uint8_t> padded(stride * h, 0xEE);
    for (int y = 0; y < h; ++y)
        std::copy_n(&packed[y * w * 4], w * 4, &padded[y * stride]);

    std::vector<std::uint8_t> png = Image::encodePng(padded.data(), w, h, stride);
    Image fromPng, fromRaw;
    ASSERT_TRUE(fromPng.initWithData(png.data(), png.size()));
    EXPECT_EQ(fromPng.getData(), packed);
    // The raw path has to drop the padding as well: getData() is compared with the 48 packed
    // bytes, not the 68 that went in.
    ASSERT_TRUE(fromRaw.initWithRGBA(padded.data(), w, h, stride));
    EXPECT_EQ(fromRaw.getData(), packed);
}

TEST(Image, SavedFilesLoadBackByPathAndReplaceOldOnes) {
    test::TempDir tmp;
    const int w = 16, h = 9;
    const auto px = patternPixels(w, h);
    Image image;
    ASSERT_TRUE(image.initWithRGBA(px.data(), w, h));
    const std::string path = tmp.file("shot.png");
    // An existing file that is no PNG makes the next save a replacement; leftovers of it would
    // spoil the load below.
    FileUtils::getInstance()->writeStringToFile("old content", path);
    ASSERT_TRUE(image.savePng(path));
    Image loaded;
    ASSERT_TRUE(loaded.initWithFile(path));
    EXPECT_EQ(loaded.getData(), px);

    test::LogCapture log;
    // Two different failures, a folder that does not exist and an image without pixels, have to
    // log one line apiece; the count of 2 below covers both.
    EXPECT_FALSE(image.savePng(tmp.file("missing/folder/shot.png")));
    EXPECT_FALSE(Image().savePng(tmp.file("empty.png")));
    EXPECT_EQ(log.lines().size(), 2u);
}

TEST(Image, JpegAndGreyPicturesBecomeRgba) {
    const int w = 16, h = 16;
    std::vector<std::uint8_t> rgb(w * h * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = 200;
        rgb[i + 1] = 100;
        rgb[i + 2] = 50;
    }
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(stbi_write_jpg_to_func(appendTo, &jpeg, w, h, 3, rgb.data(), 95));
    Image photo;
    ASSERT_TRUE(photo.initWithData(jpeg.data(), jpeg.size()));
    EXPECT_EQ(photo.getSourceChannels(), 3);
    Image::Pixel p = photo.getPixel(8, 8);
    // JPEG is lossy even at quality 95, so the colours get a tolerance. Alpha is compared exactly,
    // since JPEG stores none and the decoder has to fill in 255.
    EXPECT_NEAR(p.r, 200, 6);
    EXPECT_NEAR(p.g, 100, 6);
    EXPECT_NEAR(p.b, 50, 6);
    EXPECT_EQ(p.a, 255);

    std::vector<std::uint8_t> grey(w * h, 77), png;
    // The last argument is the row stride in bytes, which equals w at one byte per pixel.
    ASSERT_TRUE(stbi_write_png_to_func(appendTo, &png, w, h, 1, grey.data(), w));
    Image mono;
    ASSERT_TRUE(mono.initWithData(png.data(), png.size()));
    // Reports the channels of the source, although getPixel() below gives four, with the grey
    // value copied to r, g and b.
    EXPECT_EQ(mono.getSourceChannels(), 1);
    Image::Pixel g = mono.getPixel(3, 3);
    EXPECT_EQ(g.r, 77);
    EXPECT_EQ(g.g, 77);
    EXPECT_EQ(g.b, 77);
    EXPECT_EQ(g.a, 255);
}

// A real PNG whose header claims another size (stb does not check chunk CRCs).
std::vector<std::uint8_t> pngClaiming(std::uint32_t width, std::uint32_t height) {
    const auto px = patternPixels(4, 4);
    std::vector<std::uint8_t> png = Image::encodePng(px.data(), 4, 4);
    // Signature (8) + chunk length (4) + "IHDR" (4), then width and height big-endian.
    for (int i = 0; i < 4; ++i) {
        // The highest byte goes first: 100000 is 0x000186A0, so bytes 16 to 19 become 00 01 86 A0.
        png[16 + i] = std::uint8_t(width >> (24 - 8 * i));
        png[20 + i] = std::uint8_t(height >> (24 - 8 * i));
    }
    return png;
}

// The PNG with the length field of its first IDAT chunk set to `length`.
std::vector<std::uint8_t> withIdatLength(std::vector<std::uint8_t> png, std::uint32_t length) {
    // Starts behind the signature and goes on while a length and a type, 8 bytes together, still
    // fit. Without an IDAT chunk the copy is returned unchanged.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        const std::uint32_t n = (std::uint32_t(png[at]) << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3];
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) {
            for (int i = 0; i < 4; ++i)
                png[at + i] = std::uint8_t(length >> (24 - 8 * i));
            break;
        }
        // Skips length (4), type (4), data (n) and CRC (4). IHDR has 13 data bytes, so the chunk
        // after it starts at 8 + 25 = 33.
        at += 12 + n;
    }
    return png;
}

TEST(Image, BadBytesGiveAnEmptyImageAndOneMessage) {
    const auto good = Image::encodePng(patternPixels(32, 32).data(), 32, 32);
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> cases = {
        {"empty", {}},
        {"garbage", std::vector<std::uint8_t>(500, 0x42)},
        {"png signature only", std::vector<std::uint8_t>(good.begin(), good.begin() + 8)},
        {"truncated png", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"huge claimed size", pngClaiming(100000, 100000)},
        {"too many pixels", pngClaiming(16000, 16000)},
        // The decoder would allocate the 2 GiB the chunk claims before reading it.
        {"chunk longer than the file", withIdatLength(good, 0x7ffffff0u)},
        {"chunk one byte too long", withIdatLength(good, std::uint32_t(good.size()))},
        // A Huffman table of more codes than a table holds: the decoder wrote past it.
        {"jpeg huffman table too large",
         {0xff, 0xd8, 0xff, 0xff, 0xc4, 0x2a, 0xe2, 0x00, 0xff, 0xd8, 0xff, 0xff, 0xc4, 0x2a, 0xe2, 0x00, 0x00, 0x00}},
        {"jpeg after fill bytes", {0xff, 0xff, 0xd8, 0xff, 0xff, 0xc4, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xd8, 0xff, 0xc4, 0x84, 0x10}},
        // The decoder scans over stray bytes after a segment to the next marker.
        {"jpeg huffman table after stray bytes",
         {0xff, 0xd8, 0xff, 0xe2, 0x00, 0x04, 0x00, 0x00, 0x12, 0x34, 0xff, 0xc4, 0x00, 0x13, 0x00, 0xff,
          0x02, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0}},
        {"jpeg huffman table of 257 codes",
         {0xff, 0xd8, 0xff, 0xc4, 0x00, 0x13, 0x00, 0xff, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xd9}},
        // Formats other than PNG and JPEG are refused; this 16-bit PNM with too few bytes
        // made the decoder read past its buffer.
        {"16-bit pnm", {'P', '5', ' ', '3', ' ', '2', ' ', '2', '5', '6', '\n', 0, 1, 2, 3, 0x8a, 5}},
        {"8-bit pnm", {'P', '5', ' ', '1', ' ', '1', ' ', '2', '5', '5', '\n', 7}},
        {"bmp", {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24,
                 0,   0,   0,  0, 0, 4, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0}},
    };
    for (const auto& [name, bytes] : cases) {
        test::LogCapture log;
        Image image;
        // Loads a valid picture first, so the checks below prove that a failed load clears earlier
        // pixels instead of leaving them in place.
        ASSERT_TRUE(image.initWithRGBA(patternPixels(2, 2).data(), 2, 2));
        EXPECT_FALSE(image.initWithData(bytes.data(), bytes.size())) << name;
        EXPECT_TRUE(image.isEmpty()) << name;
        EXPECT_EQ(image.getWidth(), 0) << name;
        EXPECT_EQ(log.lines().size(), 1u) << name;
    }
}

TEST(Image, InvalidRawPixelsAreRefused) {
    const auto px = patternPixels(4, 4);
    struct Case {
        const char* name;
        const std::uint8_t* pixels;
        int w, h;
        std::size_t stride;
    };
    // The buffer holds 4 * 4 * 4 = 64 bytes, so the oversized width has to be refused before a row
    // is read. A stride of 15 is one byte short of the 16 that four pixels need.
    const Case cases[] = {
        {"null pixels", nullptr, 4, 4, 0},
        {"zero width", px.data(), 0, 4, 0},
        {"negative height", px.data(), 4, -1, 0},
        {"too wide", px.data(), Image::kMaxSide + 1, 1, 0},
        {"stride shorter than a row", px.data(), 4, 4, 15},
    };
    for (const Case& c : cases) {
        test::LogCapture log;
        Image image;
        EXPECT_FALSE(image.initWithRGBA(c.pixels, c.w, c.h, c.stride)) << c.name;
        EXPECT_TRUE(image.isEmpty()) << c.name;
        EXPECT_TRUE(Image::encodePng(c.pixels, c.w, c.h, c.stride).empty()) << c.name;
        // One line comes from initWithRGBA() and one from encodePng(), which must refuse the same
        // arguments.
        EXPECT_EQ(log.lines().size(), 2u) << c.name;
    }
}

} // namespace
