#pragma once
// The engine: owns the running scene and the per-frame services, and runs frames.
//
// A frame (stepFrame): drain the main-thread queue -> dispatch queued input -> scheduler
// (updates, timers) -> actions -> physics step and body sync -> draw -> drain the
// autorelease pool. A host drives frames with real time; tests and headless runs call
// stepFrame(dt) with a fixed dt, which makes every run deterministic.
#include "engine/base/RefPtr.h"
#include "engine/base/Types.h"
#include <functional>
#include <memory>
#include <vector>

namespace qx {

class ActionManager;
class EventDispatcher;
class MainThreadQueue;
class Renderer;
class Scene;
class Scheduler;
class View;

enum class KeyCode { Back, Menu, Other };

class Engine {
public:
    // The process's engine (created on first use, on the main thread).
    static Engine* getInstance();

    // Drops the scene, every pending callback and cached resource, and resets services
    // to their initial state (tests call it between cases). The renderer keeps its mode.
    void reset();

    Scheduler* getScheduler() const { return _scheduler.get(); }
    ActionManager* getActionManager() const { return _actionManager.get(); }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher.get(); }
    MainThreadQueue* getMainThreadQueue() const { return _mainThreadQueue.get(); }
    Renderer* getRenderer() const { return _renderer.get(); }
    View* getView() const { return _view.get(); }

    // --- scenes ----------------------------------------------------------------------
    // The first scene; same as replaceScene.
    void runWithScene(Scene* scene);
    // The new scene becomes the running scene at the start of the next frame; the old
    // one gets onExit and is released.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return _runningScene.get(); }

    // --- the frame loop --------------------------------------------------------------
    void setAnimationInterval(double seconds) { _animationInterval = seconds; }
    double getAnimationInterval() const { return _animationInterval; }
    // Background: a stopped engine runs no frames until startAnimation.
    void stopAnimation() { _animating = false; }
    void startAnimation() { _animating = true; }
    bool isAnimating() const { return _animating; }
    // Asks the host to end the program after the current frame.
    void end() { _ended = true; }
    bool isEnded() const { return _ended; }

    // Runs one frame advancing dtSeconds (ignored while stopped, see stopAnimation).
    void stepFrame(float dtSeconds);
    std::uint64_t getFrameCount() const { return _frameCount; }
    // Simulated seconds since start.
    double getTotalTime() const { return _totalTime; }
    // dt of the frame being run.
    float getDeltaTime() const { return _deltaTime; }

    // --- input from the host (window pixels; converted through the View) ---------------
    // Queued and dispatched in the next frame, in arrival order.
    void queueTouchBegan(int id, Vec2 windowPixels);
    void queueTouchMoved(int id, Vec2 windowPixels);
    void queueTouchEnded(int id, Vec2 windowPixels);
    void queueTouchCancelled(int id, Vec2 windowPixels);
    void queueKeyReleased(KeyCode key);
    // The mouse wheel with the pointer at windowPixels; scrollY in notches, positive away
    // from the user.
    void queueMouseScroll(Vec2 windowPixels, float scrollY);

    // Work that touches nothing the physics step or its callbacks touch (the caller sees to
    // it: its own data, copies of what it reads) runs on a worker thread while the world
    // steps, and is done before the frame is drawn; the job is destroyed on this thread. Asked
    // outside a frame's updates, or in a frame with no world to step, it runs at once here.
    // Main thread only.
    void runDuringPhysics(std::function<void()> job);
    // Whether a job asked for now would wait for the step (in a frame's updates), and whether
    // the frame's jobs are under way on the worker (from the step's start until they are done).
    bool collectsPhysicsJobs() const { return _collectingJobs; }
    bool physicsJobsRunning() const { return _jobsRunning; }

private:
    Engine();
    ~Engine();
    void applyPendingScene();
    void dispatchInput();
    void draw();

    std::unique_ptr<Scheduler> _scheduler;
    std::unique_ptr<ActionManager> _actionManager;
    std::unique_ptr<EventDispatcher> _eventDispatcher;
    std::unique_ptr<MainThreadQueue> _mainThreadQueue;
    std::unique_ptr<Renderer> _renderer;
    std::unique_ptr<View> _view;
    class Worker;
    std::unique_ptr<Worker> _worker;
    std::vector<std::function<void()>> _physicsJobs;
    bool _collectingJobs = false;
    bool _jobsRunning = false;
    void runPhysicsJobs(bool alongside);
    void finishPhysicsJobs();
    RefPtr<Scene> _runningScene;
    RefPtr<Scene> _nextScene;
    struct InputEvent;
    std::vector<InputEvent> _input;
    double _animationInterval = 1.0 / 60.0;
    double _totalTime = 0;
    float _deltaTime = 0;
    std::uint64_t _frameCount = 0;
    bool _animating = true;
    bool _ended = false;
};

} // namespace qx
