#pragma once
// Fixture and helpers of the picture tests: an EngineTest with the offscreen GL context,
// empty texture and frame caches around each test, and small textures and atlases made in code.
#include "engine/render/Texture.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/TestSupport.h"
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qx::test {

// Colour of pixel (x, y), y counted from the top of the image.
using PixelFunction = std::function<Color4B(int x, int y)>;

// Straight-alpha RGBA8 rows top to bottom.
std::vector<std::uint8_t> makePixels(int width, int height, const PixelFunction& pixel);
// A texture (autoreleased), nearest filtering so that tests can check exact texels.
Texture* makeTexture(int width, int height, const PixelFunction& pixel);
Texture* solidTexture(int width, int height, Color4B color);
// Writes a PNG; false on failure.
bool writePng(const std::string& path, int width, int height, const PixelFunction& pixel);
bool writeText(const std::string& path, const std::string& text);

// One frame entry of a test atlas plist (format 2).
struct AtlasFrame {
    AtlasFrame(std::string name_, std::string frame_, std::string offset_ = "{0,0}", bool rotated_ = false,
               std::string sourceSize_ = "")
        : name(std::move(name_)), frame(std::move(frame_)), offset(std::move(offset_)), rotated(rotated_),
          sourceSize(std::move(sourceSize_)) {}
    std::string name;
    std::string frame;  // "{{x,y},{w,h}}"
    std::string offset; // "{x,y}"
    bool rotated;
    std::string sourceSize; // "{w,h}"; empty: the frame's size
};
// The plist text of an atlas whose texture is textureFileName.
std::string atlasPlist(const std::vector<AtlasFrame>& frames, const std::string& textureFileName, int format = 2);

class RenderTest : public EngineTest {
protected:
    void SetUp() override;
    void TearDown() override;
    Pixels render(Node* root, Size design = Size(64, 64), Size frame = Size(64, 64),
                  Color4F clear = Color4F(0, 0, 0, 1)) {
        return _gl->render(root, design, frame, clear);
    }
    Renderer& renderer() { return _gl->renderer(); }
    GLTestContext* _gl = nullptr;
};

// Expects the pixel at (x, y) (from the bottom-left) to be within tolerance of expected.
#define EXPECT_PIXEL(pixels, x, y, expected)                                                                           \
    EXPECT_TRUE(::qx::test::nearColor((pixels).at((x), (y)), (expected)))                                              \
        << "pixel (" << (x) << "," << (y) << ") is " << ::qx::test::describe((pixels).at((x), (y))) << ", expected "   \
        << ::qx::test::describe(expected)

} // namespace qx::test
