// Hostile picture bytes through Image::initWithData: empty, or a picture within the size
// limits whose pixels fill exactly width x height x 4 bytes and encode again as PNG.
#include "engine/platform/Image.h"
#include "tests/fuzz/FuzzEnvironment.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qx::Image image;
    if (!image.initWithData(data, size)) {
        FUZZ_CHECK(image.isEmpty() && image.getWidth() == 0 && image.getHeight() == 0);
        return 0;
    }
    const int w = image.getWidth(), h = image.getHeight();
    FUZZ_CHECK(w > 0 && h > 0 && w <= qx::Image::kMaxSide && h <= qx::Image::kMaxSide);
    FUZZ_CHECK(std::size_t(w) * std::size_t(h) <= qx::Image::kMaxPixels);
    FUZZ_CHECK(image.getData().size() == std::size_t(w) * std::size_t(h) * 4);
    FUZZ_CHECK(image.getSourceChannels() >= 1 && image.getSourceChannels() <= 4);
    (void)image.getPixel(w - 1, h - 1);
    (void)image.getPixel(w, h);
    if (std::size_t(w) * std::size_t(h) <= 256 * 256) {
        const std::vector<std::uint8_t> png = qx::Image::encodePng(image.getData().data(), w, h);
        FUZZ_CHECK(!png.empty());
        qx::Image again;
        FUZZ_CHECK(again.initWithData(png.data(), png.size()));
        FUZZ_CHECK(again.getData() == image.getData());
    }
    return 0;
}
