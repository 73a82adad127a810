/*
 * Carries Android's surface, frame, touch and lifecycle events into the engine. The thread that
 * makes the surface and frame calls is adopted as the main thread; input, pause, resume and
 * low-memory calls go through onMainThread, which queues them when they arrive on another thread.
 * The game is launched once, from the queue, after a usable surface size is known and while the
 * app is in the foreground. The flags for launch, background and touches are thus changed on the
 * main thread.
 */
#include "platform/android/AndroidHost.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/View.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "game/flow/AppDelegate.h"
#include <algorithm>

using qx::Engine;

namespace {

constexpr const char* kSub = "android";
// After a stall of 2 s the game advances by 0.1 s, so it falls behind instead of leaping ahead.
constexpr double kMaxRealDtSeconds = 0.1;
enum Phase { kBegan, kMoved, kEnded, kCancelled };

// Atomic because isMainThread may read it on one thread while another is being adopted. A default
// id means that no thread has been adopted yet.
std::atomic<std::thread::id>& mainThread() {
    static std::atomic<std::thread::id> id{};
    return id;
}

} // namespace

AndroidHost* AndroidHost::getInstance() {
    // Never destroyed: the JVM may call in while static destructors run.
    static AndroidHost* const host = new AndroidHost();
    return host;
}

AndroidHost::Application AndroidHost::gameApplication() {
    static AppDelegate* const app = new AppDelegate();
    return {[] { return app->applicationDidFinishLaunching(); }, [] { app->applicationDidEnterBackground(); },
            [] { app->applicationWillEnterForeground(); }};
}

// Before the first adoption this is false for every thread, so early events are queued rather than
// run on the caller's thread.
bool AndroidHost::isMainThread() {
    return mainThread().load() != std::thread::id() && mainThread().load() == std::this_thread::get_id();
}

// Only parks the folders; adoptMainThread applies them on the main thread. A second call before
// that replaces the first.
void AndroidHost::configure(Folders folders) {
    std::lock_guard<std::mutex> lock(_configMutex);
    _pendingFolders = std::move(folders);
}

void AndroidHost::setApplication(Application application) { _application = std::move(application); }

void AndroidHost::adoptMainThread() {
    // Stored on each surface and frame call, so if a different thread starts making them, it takes
    // over as main.
    mainThread().store(std::this_thread::get_id());
    std::optional<Folders> folders;
    {
        std::lock_guard<std::mutex> lock(_configMutex);
        // The swap empties the pending slot, so each configuration is applied once and the lock is
        // not held during file work.
        folders.swap(_pendingFolders);
    }
    if (!folders) return;
    qx::FileUtils* files = qx::FileUtils::getInstance();
    if (!folders->writablePath.empty()) {
        if (!files->createDirectory(folders->writablePath))
            QX_LOG_ERROR(kSub, "cannot create the writable folder '%s'", folders->writablePath.c_str());
        files->setWritablePath(folders->writablePath);
    }
    if (!folders->resourcePath.empty()) files->setResourceRoot(folders->resourcePath);
    qx::AudioEngine::getInstance()->init(folders->silentAudio);
}

void AndroidHost::onSurfaceCreated() {
    adoptMainThread();
    if (_surfaceCreated) {
        QX_LOG_WARN(kSub, "a new GL context: the engine keeps the first one's textures and cannot rebuild them");
        return;
    }
    _surfaceCreated = true;
    Engine::getInstance()->getRenderer()->setEnabled(true);
}

void AndroidHost::onSurfaceChanged(int widthPixels, int heightPixels) {
    adoptMainThread();
    // An empty surface is ignored and does not set _hasSize, so the launch keeps waiting for a
    // real one.
    if (widthPixels <= 0 || heightPixels <= 0) return;
    qx::View* view = Engine::getInstance()->getView();
    const qx::Size size{float(widthPixels), float(heightPixels)};
    // The design area stays: the application fits it to the surface at its launch, and a
    // later change only letterboxes it anew.
    view->setInputSize(size);
    view->setFrameSize(size);
    _hasSize = true;
}

bool AndroidHost::onDrawFrame(std::optional<float> fixedDtSeconds) {
    adoptMainThread();
    Engine* engine = Engine::getInstance();
    // Queued behind whatever the host posted before this frame: a pause that came first keeps
    // the launch waiting for the resume.
    if (!_launched && !_launchPosted && _hasSize && !_background && !engine->isEnded()) {
        // Keeps the following frames from posting a second launch while this one is still in the
        // queue.
        _launchPosted = true;
        engine->getMainThreadQueue()->post([this] { launch(); });
    }
    const auto now = std::chrono::steady_clock::now();
    double dt;
    if (fixedDtSeconds) {
        dt = *fixedDtSeconds;
    } else if (!_lastFrame || _resumed) {
        // The first frame has no predecessor, and after a resume the last one lies before the
        // pause. The nominal interval stands in, so a 30 s pause does not count as play time.
        dt = engine->getAnimationInterval();
    } else {
        dt = std::chrono::duration<double>(now - *_lastFrame).count();
    }
    _resumed = false;
    _lastFrame = now;
    // The limit covers a fixed step too: 0.5 passed in becomes 0.1.
    engine->stepFrame(float(std::clamp(dt, 0.0, kMaxRealDtSeconds)));
    // False tells the caller that the engine has ended.
    return !engine->isEnded();
}

void AndroidHost::launch() {
    // Cleared before the checks: if a pause got in first, a frame after the resume can post the
    // launch again.
    _launchPosted = false;
    if (_launched || _background) return;
    // Set before the application runs, so a failed start is not tried again; the engine is ended
    // instead.
    _launched = true;
    if (_application.launch && !_application.launch()) {
        QX_LOG_ERROR(kSub, "the game could not start");
        Engine::getInstance()->end();
    }
}

// On the main thread the work runs at once, ahead of anything still queued; from other threads it
// runs in the order it was posted.
void AndroidHost::onMainThread(std::function<void()> work) {
    if (isMainThread())
        work();
    else
        Engine::getInstance()->getMainThreadQueue()->post(std::move(work));
}

void AndroidHost::touch(int phase, int id, float x, float y) {
    onMainThread([this, phase, id, x, y] {
        // Tested when the work runs, not when the event arrived, so touches queued behind a pause
        // are dropped.
        if (_background) return;
        Engine* engine = Engine::getInstance();
        const qx::Vec2 p(x, y);
        if (phase == kBegan) {
            // A second "began" for a held id: the first one's end was lost, end it now.
            if (auto it = _touches.find(id); it != _touches.end()) engine->queueTouchCancelled(id, it->second);
            _touches[id] = p;
            engine->queueTouchBegan(id, p);
            return;
        }
        auto it = _touches.find(id);
        // Moves and ends of an unknown id are ignored, such as those of a finger held down across
        // a pause, whose touch was already cancelled.
        if (it == _touches.end()) return;
        if (phase == kMoved) {
            it->second = p;
            engine->queueTouchMoved(id, p);
        } else {
            _touches.erase(it);
            if (phase == kEnded)
                engine->queueTouchEnded(id, p);
            else
                engine->queueTouchCancelled(id, p);
        }
    });
}

void AndroidHost::onTouchBegan(int id, float x, float y) { touch(kBegan, id, x, y); }
void AndroidHost::onTouchMoved(int id, float x, float y) { touch(kMoved, id, x, y); }
void AndroidHost::onTouchEnded(int id, float x, float y) { touch(kEnded, id, x, y); }
void AndroidHost::onTouchCancelled(int id, float x, float y) { touch(kCancelled, id, x, y); }

void AndroidHost::onBackKey() {
    onMainThread([this] {
        if (!_background) Engine::getInstance()->queueKeyReleased(qx::KeyCode::Back);
    });
}

void AndroidHost::onPause() {
    onMainThread([this] { enterBackground(); });
}

void AndroidHost::onResume() {
    onMainThread([this] { enterForeground(); });
}

void AndroidHost::onLowMemory() {
    onMainThread([] { qx::TextureCache::getInstance()->removeUnusedTextures(); });
}

// Ends each held touch at its last known position, so nothing in the game stays pressed during the
// pause.
void AndroidHost::cancelTouches() {
    Engine* engine = Engine::getInstance();
    for (const auto& [id, p] : _touches)
        engine->queueTouchCancelled(id, p);
    _touches.clear();
}

void AndroidHost::enterBackground() {
    // A repeated pause must stop here: the music is silent by then, and _musicWasPlaying would be
    // overwritten with false.
    if (_background) return;
    _background = true;
    cancelTouches();
    Engine::getInstance()->stopAnimation();
    qx::AudioEngine* audio = qx::AudioEngine::getInstance();
    // Has to be read before the music is paused on the next line.
    _musicWasPlaying = audio->isBackgroundMusicPlaying();
    audio->pauseBackgroundMusic();
    audio->pauseAllEffects();
    // Not launched yet: nothing to save, and the launch waits for the resume.
    if (_launched && _application.enterBackground) _application.enterBackground();
}

void AndroidHost::enterForeground() {
    if (!_background) return;
    _background = false;
    // Makes the next onDrawFrame use the nominal interval instead of the time spent away.
    _resumed = true;
    Engine::getInstance()->startAnimation();
    qx::AudioEngine* audio = qx::AudioEngine::getInstance();
    audio->resumeAllEffects();
    // Music that was not playing at the pause stays silent.
    if (_musicWasPlaying) audio->resumeBackgroundMusic();
    _musicWasPlaying = false;
    if (_launched && _application.enterForeground) _application.enterForeground();
}

// Returns this object to its state before any surface or launch. Held touches are forgotten
// without a cancel to the engine, and the application callbacks are emptied, so setApplication is
// needed again before a launch can start a game.
void AndroidHost::resetForTesting() {
    mainThread().store(std::thread::id());
    {
        std::lock_guard<std::mutex> lock(_configMutex);
        _pendingFolders.reset();
    }
    _application = {};
    _surfaceCreated = _hasSize = _launched = _launchPosted = _background = _musicWasPlaying = false;
    _resumed = true;
    _lastFrame.reset();
    _touches.clear();
}
