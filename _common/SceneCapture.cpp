#include "_common/SceneCapture.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/View.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"

void SceneCapture::saveRunningScene(const std::string& path, Callback done) {
    qx::TextureCache::getInstance()->removeTextureForKey(path);
    qx::Engine* engine = qx::Engine::getInstance();
    qx::Renderer* renderer = engine->getRenderer();
    qx::View* view = engine->getView();
    bool succeeded = false;
    if (renderer->isEnabled()) {
        // The back buffer is drawn anew here and again by the frame that follows, so the
        // picture is complete and the screen is not disturbed.
        renderer->beginFrame(view->getViewportRect(), view->getFrameSize(), view->getDesignResolution(),
                             qx::Color4F(0, 0, 0, 1));
        if (qx::Scene* scene = engine->getRunningScene()) scene->visit(*renderer, qx::AffineTransform::identity());
        renderer->endFrame();
        succeeded = qx::ScreenCapture::saveFrameToPNG(path);
    } else {
        QX_LOG_ERROR("platform", "screen capture without a renderer");
    }
    if (done) engine->getMainThreadQueue()->post([done = std::move(done), succeeded, path] { done(succeeded, path); });
}
