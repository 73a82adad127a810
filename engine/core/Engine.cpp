/*
 * Runs the game frame by frame. Host input and scene changes are only stored when requested;
 * stepFrame applies them at fixed points, then runs timers and actions, steps physics, updates
 * audio, draws and drains the autorelease pool. Jobs requested during the updates are collected
 * and run on one worker thread beside the physics step, and the main thread waits for them before
 * drawing. Both threads use the same job list, so it must stay unchanged from the worker's start
 * until the wait returns.
 */
#include "engine/core/Engine.h"
#include "engine/actions/ActionManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scheduler.h"
#include "engine/core/View.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Scene.h"
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qx {

// An event waiting in _input. kind decides which other fields count; the rest hold fillers, such
// as id 0 for a key.
struct Engine::InputEvent {
    enum Kind { Began, Moved, Ended, Cancelled, Key, Scroll } kind;
    int id;
    Vec2 window;
    KeyCode key;
    float scrollY;
};

Engine* Engine::getInstance() {
    // Never destroyed: nodes released during static destruction still reach the services.
    static Engine* engine = new Engine();
    return engine;
}

Engine::Engine()
    : _scheduler(std::make_unique<Scheduler>()), _actionManager(std::make_unique<ActionManager>()),
      _eventDispatcher(std::make_unique<EventDispatcher>()), _mainThreadQueue(std::make_unique<MainThreadQueue>()),
      _renderer(std::make_unique<Renderer>()), _view(std::make_unique<View>()) {}

// One thread that runs a frame's jobs in order while the main thread steps the world.
class Engine::Worker {
public:
    Worker() : _thread([this] { loop(); }) {}
    ~Worker() {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Set under the mutex so the worker cannot miss it between testing its condition and
            // going to sleep.
            _stop = true;
        }
        _wake.notify_all();
        _thread.join();
    }
    // Keeps only the pointer: the caller must leave the vector alive and unchanged until wait()
    // returns.
    void start(std::vector<std::function<void()>>* jobs) {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _jobs = jobs;
            _busy = true;
        }
        _wake.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(_mutex);
        _done.wait(lock, [this] { return !_busy; });
    }

private:
    void loop() {
        std::unique_lock<std::mutex> lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _stop || _busy; });
            if (_stop) return;
            std::vector<std::function<void()>>* jobs = _jobs;
            // Unlocked so the main thread can enter wait() while jobs run; _busy stays true until
            // the last one ends.
            lock.unlock();
            for (auto& job : *jobs)
                job();
            lock.lock();
            _busy = false;
            _done.notify_all();
        }
    }
    std::mutex _mutex;
    std::condition_variable _wake, _done;
    std::vector<std::function<void()>>* _jobs = nullptr;
    bool _busy = false, _stop = false;
    std::thread _thread; // last: it starts once the rest is ready
};

Engine::~Engine() = default;

void Engine::runDuringPhysics(std::function<void()> job) {
    if (!job) return;
    // Collecting has ended by the time the worker starts, so a request made during the step runs
    // here and does not touch the list being iterated.
    if (!_collectingJobs) {
        job();
        return;
    }
    _physicsJobs.push_back(std::move(job));
}

void Engine::runPhysicsJobs(bool alongside) {
    if (_physicsJobs.empty()) return;
    if (!alongside) {
        for (auto& job : _physicsJobs)
            job();
        _physicsJobs.clear();
        return;
    }
    // Created with the first jobs that run alongside a step, then kept for later frames.
    if (!_worker) _worker = std::make_unique<Worker>();
    _jobsRunning = true;
    _worker->start(&_physicsJobs);
}

void Engine::finishPhysicsJobs() {
    // A list still filled here means runPhysicsJobs(true) started the worker, so _worker is not
    // null.
    if (_physicsJobs.empty()) return;
    _worker->wait();
    _jobsRunning = false;
    _physicsJobs.clear(); // what the jobs hold is let go of here, on the main thread
}

void Engine::reset() {
    // Turned off first, so a pending job that requests another runs it at once instead of growing
    // the list under the loop. Pending jobs are run, not dropped.
    _collectingJobs = false;
    runPhysicsJobs(false);
    if (_runningScene) {
        RefPtr<Scene> old = _runningScene;
        _runningScene = nullptr;
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    _nextScene = nullptr;
    _input.clear();
    _mainThreadQueue->clear();
    AutoreleasePool::drain();
    _actionManager->removeAllActions();
    _scheduler->unscheduleAll();
    _scheduler->setTimeScale(1.f);
    _eventDispatcher->removeAllEventListeners();
    AutoreleasePool::drain(); // what only the removed actions held dies now
    SpriteFrameCache::getInstance()->removeAllSpriteFrames();
    TextureCache::getInstance()->removeAllTextures();
    _totalTime = 0;
    _deltaTime = 0;
    _frameCount = 0;
    _animating = true;
    _ended = false;
}

void Engine::runWithScene(Scene* scene) { replaceScene(scene); }

void Engine::replaceScene(Scene* scene) {
    QX_ASSERT(scene != nullptr, "replaceScene of null");
    // Without asserts a null is ignored and the current scene stays. If called twice before the
    // change is applied, the last scene wins.
    if (scene) _nextScene = scene;
}

void Engine::applyPendingScene() {
    if (!_nextScene) return;
    // Holds the old scene through its onExit and cleanup, when _runningScene already names the new
    // one.
    RefPtr<Scene> old = _runningScene;
    _runningScene = std::move(_nextScene);
    // Cleared before the callbacks, so a replaceScene call from onExit or onEnter is kept for the
    // next frame.
    _nextScene = nullptr;
    if (old) {
        old->onExit();
        old->cleanup();
    }
    _runningScene->onEnter();
}

void Engine::queueTouchBegan(int id, Vec2 w) { _input.push_back({InputEvent::Began, id, w, KeyCode::Other, 0}); }
void Engine::queueTouchMoved(int id, Vec2 w) { _input.push_back({InputEvent::Moved, id, w, KeyCode::Other, 0}); }
void Engine::queueTouchEnded(int id, Vec2 w) { _input.push_back({InputEvent::Ended, id, w, KeyCode::Other, 0}); }
void Engine::queueTouchCancelled(int id, Vec2 w) {
    _input.push_back({InputEvent::Cancelled, id, w, KeyCode::Other, 0});
}
void Engine::queueKeyReleased(KeyCode key) { _input.push_back({InputEvent::Key, 0, {}, key, 0}); }
void Engine::queueMouseScroll(Vec2 w, float scrollY) {
    _input.push_back({InputEvent::Scroll, 0, w, KeyCode::Other, scrollY});
}

void Engine::dispatchInput() {
    std::vector<InputEvent> events;
    // Handlers that queue more input add to the emptied _input, so those events wait for the next
    // frame and this loop's vector does not change.
    events.swap(_input);
    for (const InputEvent& e : events) {
        // Converted at dispatch, not when queued, so the view's current state applies. Key events
        // ignore the result.
        Vec2 p = _view->windowToDesign(e.window);
        switch (e.kind) {
        case InputEvent::Began:
            _eventDispatcher->dispatchTouchBegan(e.id, p);
            break;
        case InputEvent::Moved:
            _eventDispatcher->dispatchTouchMoved(e.id, p);
            break;
        case InputEvent::Ended:
            _eventDispatcher->dispatchTouchEnded(e.id, p);
            break;
        case InputEvent::Cancelled:
            _eventDispatcher->dispatchTouchCancelled(e.id, p);
            break;
        case InputEvent::Key:
            _eventDispatcher->dispatchKeyReleased(e.key);
            break;
        case InputEvent::Scroll:
            _eventDispatcher->dispatchMouseScroll(p, e.scrollY);
            break;
        }
    }
}

void Engine::stepFrame(float dt) {
    // Input queued while stopped stays in _input until the first frame after restarting; time and
    // frame count stand still.
    if (!_animating) {
        // Stopped (background): keep handing over work from other threads, nothing else.
        _mainThreadQueue->drain();
        AutoreleasePool::drain();
        return;
    }
    if (dt < 0) dt = 0;
    _deltaTime = dt;
    applyPendingScene();
    _mainThreadQueue->drain();
    dispatchInput();
    _collectingJobs = true;
    _scheduler->update(dt);
    // The scale is read after the scheduler ran, so a change made by a timer counts in this frame.
    // At scale 0.5 a dt of 0.016 moves actions by 0.008, while audio and _totalTime take the full
    // 0.016.
    _actionManager->update(dt * _scheduler->getTimeScale());
    _collectingJobs = false;
    if (_runningScene && _runningScene->getPhysicsWorld()) {
        RefPtr<Scene> scene = _runningScene; // contact callbacks may replace it
        runPhysicsJobs(true);
        // The destructor waits for the worker however this block is left. Declared after scene, it
        // is destroyed first, so the jobs finish while the scene is still held.
        struct Finish {
            Engine* engine;
            ~Finish() { engine->finishPhysicsJobs(); }
        } finish{this};
        scene->getPhysicsWorld()->update(dt * _scheduler->getTimeScale());
    } else {
        runPhysicsJobs(false);
    }
    AudioEngine::getInstance()->update(dt);
    // A scene replaced during this frame is shown from the next one; drawing it now would
    // draw it before its onEnter.
    draw();
    // Drained after drawing, so objects autoreleased during the updates live until they have been
    // drawn.
    AutoreleasePool::drain();
    // Advanced last: code running inside the first frame sees a total time and frame count of 0.
    _totalTime += dt;
    ++_frameCount;
}

void Engine::draw() {
    // A disabled renderer means visit is not called, so game logic must not depend on being
    // visited.
    if (!_renderer->isEnabled()) return;
    _renderer->beginFrame(_view->getViewportRect(), _view->getFrameSize(), _view->getDesignResolution(),
                          Color4F(0, 0, 0, 1));
    if (_runningScene) _runningScene->visit(*_renderer, AffineTransform::identity());
    _renderer->endFrame();
}

} // namespace qx
