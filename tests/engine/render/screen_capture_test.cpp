// ScreenCapture: the PNG holds the frame upright and pixel-exact, the same frame gives the
// same bytes, the engine's own frame can be captured, and write failures are reported.
#include "engine/core/Engine.h"
#include "engine/core/View.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Scene.h"
#include "tests/support/RenderTest.h"
#include <fstream>
#include <iterator>
#include <stb_image.h>

namespace qx::test {
namespace {

class ScreenCaptureTest : public RenderTest {
protected:
    // Quadrants: bottom-left red, bottom-right green, top-left blue, top-right white, and a
    // grey pixel gradient along the bottom row so that every column differs.
    Node* pattern() {
        Node* root = Node::create();
        const Color4B colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
        for (int i = 0; i < 4; ++i) {
            ColorLayer* l = ColorLayer::create(colours[i], 32, 32);
            l->setPosition(float(i % 2) * 32, float(i / 2) * 32);
            root->addChild(l);
        }
        for (int x = 0; x < 64; ++x) {
            auto v = static_cast<std::uint8_t>(x * 4);
            ColorLayer* l = ColorLayer::create(Color4B(v, v, v, 255), 1, 1);
            l->setPosition(float(x), 0);
            root->addChild(l);
        }
        return root;
    }
    static std::vector<unsigned char> readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    TempDir _dir;
};

TEST_F(ScreenCaptureTest, ThePngIsTheFrameUprightAndIdenticalOnEveryCapture) {
    Pixels frame = render(pattern());
    const std::string a = _dir.file("a.png"), b = _dir.file("b.png");
    ASSERT_TRUE(ScreenCapture::saveFrameToPNG(a, 64, 64));
    ASSERT_TRUE(ScreenCapture::saveFrameToPNG(b, 64, 64));
    std::vector<unsigned char> bytesA = readFile(a), bytesB = readFile(b);
    ASSERT_FALSE(bytesA.empty());
    EXPECT_EQ(bytesA, bytesB);

    int w = 0, h = 0, comp = 0;
    stbi_uc* png = stbi_load_from_memory(bytesA.data(), int(bytesA.size()), &w, &h, &comp, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(comp, 3); // opaque frames are written as RGB
    // The PNG's first row is the frame's top row.
    int mismatches = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const stbi_uc* q = png + ((63 - y) * 64 + x) * 4;
            Color4B c = frame.at(x, y);
            if (q[0] != c.r || q[1] != c.g || q[2] != c.b || q[3] != 255) ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
    const stbi_uc* topLeft = png;
    EXPECT_EQ(topLeft[2], 255); // blue quadrant
    EXPECT_EQ(topLeft[0], 0);
    stbi_image_free(png);

    // Reading back directly gives the same rows, top first.
    std::vector<std::uint8_t> rows = ScreenCapture::readPixels(0, 0, 64, 64);
    ASSERT_EQ(rows.size(), 64u * 64u * 4u);
    EXPECT_EQ(rows[(63 * 64 + 10) * 4 + 0], 40); // bottom row, x 10: grey 40
    EXPECT_EQ(rows[(0 * 64 + 10) * 4 + 2], 255); // top row: blue
}

TEST_F(ScreenCaptureTest, TheEnginesFrameIsCapturedAfterStepFrame) {
    Engine* engine = Engine::getInstance();
    engine->getView()->setFrameSize(Size(64, 96));
    engine->getView()->setDesignResolution(Size(32, 48));
    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create(Color4B(0, 0, 255, 255)));
    ColorLayer* corner = ColorLayer::create(Color4B(255, 255, 0, 255), 8, 8);
    corner->setPosition(24, 40); // the top-right corner of the design area
    scene->addChild(corner);
    engine->runWithScene(scene);
    step();
    const std::string path = _dir.file("engine.png");
    ASSERT_TRUE(ScreenCapture::saveFrameToPNG(path));
    int w = 0, h = 0, comp = 0;
    stbi_uc* png = stbi_load(path.c_str(), &w, &h, &comp, 4);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 96);
    auto at = [&](int x, int yFromTop) {
        const stbi_uc* q = png + (yFromTop * w + x) * 4;
        return Color4B(q[0], q[1], q[2], q[3]);
    };
    // Design is scaled by 2: the yellow corner is the top-right 16 x 16 pixels.
    EXPECT_EQ(at(63, 0), Color4B(255, 255, 0, 255));
    EXPECT_EQ(at(48, 15), Color4B(255, 255, 0, 255));
    EXPECT_EQ(at(47, 15), Color4B(0, 0, 255, 255));
    EXPECT_EQ(at(0, 95), Color4B(0, 0, 255, 255));
    stbi_image_free(png);
    EXPECT_EQ(renderer().getDrawCalls(), 1u);
}

TEST_F(ScreenCaptureTest, FailuresAreReportedNotHidden) {
    render(pattern());
    struct Case {
        const char* name;
        std::string path;
        int width, height;
    };
    const Case cases[] = {
        {"missing folder", _dir.file("no/such/folder/x.png"), 64, 64},
        {"empty size", _dir.file("x.png"), 0, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        EXPECT_FALSE(ScreenCapture::saveFrameToPNG(c.path, c.width, c.height));
        EXPECT_GE(log.lines().size(), 1u);
        EXPECT_FALSE(std::ifstream(c.path).good());
    }
    EXPECT_TRUE(ScreenCapture::encodePNG(nullptr, 4, 4).empty());
}

} // namespace
} // namespace qx::test
