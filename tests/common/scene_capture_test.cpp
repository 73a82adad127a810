// Scene captures on a real (offscreen) GL frame.
#include "_common/PathManager.h"
#include "_common/SceneCapture.h"
#include "engine/core/Engine.h"
#include "engine/core/View.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Scene.h"
#include "tests/support/RenderTest.h"
#include "tests/support/TestSupport.h"
#include <fstream>

namespace {

// Each test gets its own temporary directory as the writable path, so files under "document" never
// mix between tests. The path is set after the base set-up and reset before the base tear-down,
// and dir is destroyed only after TearDown has returned.
class CaptureTest : public qx::test::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        qx::FileUtils::getInstance()->setWritablePath(dir.path());
    }
    void TearDown() override {
        qx::FileUtils::getInstance()->setWritablePath("");
        RenderTest::TearDown();
    }
    qx::test::TempDir dir;
};

TEST_F(CaptureTest, SavesTheRunningSceneAndForgetsTheOldPicture) {
    qx::View* view = qx::Engine::getInstance()->getView();
    // Frame and design resolution match, so one design unit covers one pixel and the 64 by 64
    // layer fills the picture.
    view->setFrameSize(qx::Size(64, 64));
    view->setDesignResolution(qx::Size(64, 64));
    qx::Scene* scene = qx::Scene::create();
    scene->addChild(qx::ColorLayer::create(qx::Color4B(255, 0, 0, 255), 64, 64));
    qx::Engine::getInstance()->runWithScene(scene);
    step();

    const std::string path = PathManager::getInstance()->getDocumentPath("capture.png");
    EXPECT_EQ(path, dir.path() + "/document/capture.png");
    // The old picture differs from the scene in both size and colour (8 by 8 green against 64 by
    // 64 red), so a stale file can't pass the checks below.
    ASSERT_TRUE(qx::test::writePng(path, 8, 8, [](int, int) { return qx::Color4B(0, 255, 0, 255); }));
    ASSERT_NE(qx::TextureCache::getInstance()->addImage(path), nullptr);

    std::optional<std::pair<bool, std::string>> result;
    SceneCapture::saveRunningScene(path, [&](bool ok, const std::string& p) { result = std::make_pair(ok, p); });
    // Read before the next step, so the cached texture has to be dropped inside the call itself,
    // not when done runs.
    EXPECT_EQ(qx::TextureCache::getInstance()->getTextureForKey(path), nullptr);
    EXPECT_FALSE(result) << "done runs at the next frame";
    step();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->first);
    EXPECT_EQ(result->second, path);

    qx::Image image;
    ASSERT_TRUE(image.initWithFile(path));
    EXPECT_EQ(image.getWidth(), 64);
    EXPECT_EQ(image.getHeight(), 64);
    // Offset of pixel (32, 32) at four bytes per pixel: (32 * 64 + 32) * 4 = 8320.
    const std::uint8_t* centre = image.getData().data() + (32 * 64 + 32) * 4;
    EXPECT_EQ(centre[0], 255);
    EXPECT_EQ(centre[1], 0);
    EXPECT_EQ(centre[2], 0);
}

TEST_F(CaptureTest, AFileThatCannotBeWrittenIsReportedAtTheNextFrame) {
    qx::Engine::getInstance()->runWithScene(qx::Scene::create());
    step();
    // A regular file takes the folder's name, so creating missing folders can't make the path
    // writable either.
    std::ofstream(dir.file("not-a-folder")) << "a file where the folder should be";
    const std::string path = dir.file("not-a-folder/capture.png");
    qx::test::LogCapture log;
    std::optional<std::pair<bool, std::string>> result;
    SceneCapture::saveRunningScene(path, [&](bool ok, const std::string& p) { result = std::make_pair(ok, p); });
    // A failure keeps the same timing as a success: the callback must not run inside the call.
    EXPECT_FALSE(result);
    step();
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->first);
    EXPECT_EQ(result->second, path);
    EXPECT_FALSE(log.lines().empty());
}

} // namespace
