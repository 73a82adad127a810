/*
 * Makes test images and atlas texts in code and gives each picture test empty texture and frame
 * caches. Images start in makePixels(), which asks a function for the colour of each position; the
 * texture and PNG helpers pass its buffer on. The fixture resets the engine through its base
 * class, then borrows the process-wide GL context, which outlives the single test.
 */
#include "tests/support/RenderTest.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include <cstdio>
#include <fstream>
#include <stb_image_write.h>

namespace qx::test {

std::vector<std::uint8_t> makePixels(int width, int height, const PixelFunction& pixel) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Color4B c = pixel(x, y);
            // Row by row with no padding: at width 8, pixel (1, 3) starts at byte (3 * 8 + 1) * 4
            // = 100.
            std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return rgba;
}

Texture* makeTexture(int width, int height, const PixelFunction& pixel) {
    std::vector<std::uint8_t> rgba = makePixels(width, height, pixel);
    Texture* t = Texture::createWithRGBA(rgba.data(), width, height);
    // A null texture skips the filter setting and is passed on to the caller.
    if (t) t->setLinearFilter(false);
    return t;
}

Texture* solidTexture(int width, int height, Color4B color) {
    return makeTexture(width, height, [color](int, int) { return color; });
}

bool writePng(const std::string& path, int width, int height, const PixelFunction& pixel) {
    std::vector<std::uint8_t> rgba = makePixels(width, height, pixel);
    // The last argument is the row stride in bytes, 4 per pixel to match the packed rows.
    return stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4) != 0;
}

bool writeText(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// The strings go into the XML as given, so they must not contain characters that need escaping,
// such as & or <.
std::string atlasPlist(const std::vector<AtlasFrame>& frames, const std::string& textureFileName, int format) {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n<key>frames</key>\n<dict>\n";
    for (const AtlasFrame& f : frames) {
        std::string size = f.sourceSize;
        if (size.empty()) {
            // "{{x,y},{w,h}}" -> "{w,h}"
            auto comma = f.frame.find("},{");
            // For "{{2,3},{10,20}}" the match is at 5, so this takes 15 - 5 - 4 = 6 characters
            // from index 8, "10,20}", and puts the brace back in front. The frame text must have
            // no spaces around the middle comma.
            size = "{" + f.frame.substr(comma + 3, f.frame.size() - comma - 4);
        }
        s += "<key>" + f.name + "</key>\n<dict>\n";
        s += "<key>frame</key><string>" + f.frame + "</string>\n";
        s += "<key>offset</key><string>" + f.offset + "</string>\n";
        s += std::string("<key>rotated</key>") + (f.rotated ? "<true/>" : "<false/>") + "\n";
        s += "<key>sourceColorRect</key><string>{{0,0},{0,0}}</string>\n";
        s += "<key>sourceSize</key><string>" + size + "</string>\n</dict>\n";
    }
    s += "</dict>\n<key>metadata</key>\n<dict>\n<key>format</key><integer>" + std::to_string(format) +
         "</integer>\n<key>textureFileName</key><string>" + textureFileName +
         "</string>\n<key>size</key><string>{0,0}</string>\n</dict>\n</dict>\n</plist>\n";
    return s;
}

void RenderTest::SetUp() {
    EngineTest::SetUp();
    _gl = GLTestContext::get();
    // A fatal failure in SetUp() makes GoogleTest skip the test body, so tests can use _gl without
    // checking it.
    ASSERT_NE(_gl, nullptr) << "no offscreen GLES2 context: " << GLTestContext::error();
    ASSERT_TRUE(_gl->renderer().isEnabled());
    TextureCache::getInstance()->removeAllTextures();
    SpriteFrameCache::getInstance()->removeAllSpriteFrames();
}

void RenderTest::TearDown() {
    // The base class resets the engine and drains the autorelease pool first, so the caches are
    // emptied after the test's pending releases.
    EngineTest::TearDown();
    TextureCache::getInstance()->removeAllTextures();
    SpriteFrameCache::getInstance()->removeAllSpriteFrames();
}

} // namespace qx::test
