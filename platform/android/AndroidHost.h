#pragma once
// The engine's Android entry points: what a host activity with a GL surface calls to run
// the whole game. The JNI layer (JniEntryPoints.h) turns the native methods of the host's
// engine class into these calls; nothing here knows JNI, so tests drive it directly.
//
// Threads. The engine's main thread is the GL thread, the one that calls onSurfaceCreated,
// onSurfaceChanged and onDrawFrame: each of them makes its calling thread the main thread
// (a host that builds a new GL thread, after its surface view was detached and attached
// again, hands the engine over to that one). Until one of them has run there is no main
// thread, and isMainThread() is false everywhere. Every other entry point may be called on
// any thread: on the main thread it acts at once, on another it is posted to the engine's
// main-thread queue and acts at the start of the next frame, in arrival order. Stopped
// frames still drain that queue, so a resume posted while in the background is carried out.
//
// Order on a device: configure (before the GL thread starts), onSurfaceCreated (a current
// GL ES 2 context: the renderer is switched on), onSurfaceChanged(w, h), then onDrawFrame per
// vsync. The application launches in the first frame after the surface has a size (after
// the work posted before that frame, so that an early pause holds it until the resume). Without
// onSurfaceCreated the frames run with the renderer off (logic tests). A GL context lost
// after the first onSurfaceCreated is not rebuilt (the engine cannot upload its textures
// again): the host keeps its context while paused (GLSurfaceView.setPreserveEGLContextOnPause);
// a second onSurfaceCreated is logged and otherwise ignored.
//
// Coordinates: touches in surface pixels, origin top-left, y down (as MotionEvent gives
// them); the surface's pixels are the view's frame and input size.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "engine/base/Types.h"

class AndroidHost {
public:
    using Hook = std::function<void()>;
    // What the host runs: the game's AppDelegate unless tests replace it.
    struct Application {
        std::function<bool()> launch; // false: the start failed, the engine ends
        Hook enterBackground;
        Hook enterForeground;
    };
    struct Folders {
        std::string writablePath; // the app's files folder: the engine's writable path
        std::string resourcePath; // the folder holding the unpacked resources
        bool silentAudio = false; // no sound device (tests)
    };

    static AndroidHost* getInstance();

    // Any thread, before the first onSurfaceCreated/onSurfaceChanged; applied on the main
    // thread by the first of them. Empty paths keep the engine's defaults.
    void configure(Folders folders);
    // Main thread or before any entry point ran; empty hooks are skipped.
    void setApplication(Application application);
    // The game's AppDelegate as an Application.
    static Application gameApplication();

    // --- GL thread --------------------------------------------------------------------
    void onSurfaceCreated();
    // Surface size in pixels; sizes <= 0 are ignored.
    void onSurfaceChanged(int widthPixels, int heightPixels);
    // One frame of real time (clamped to 0.1 s; a nominal step first and after a resume),
    // or of fixedDtSeconds when set. False once the engine has ended (the player quit, or
    // the launch failed): the host then finishes its activity.
    bool onDrawFrame(std::optional<float> fixedDtSeconds = std::nullopt);

    // --- any thread ---------------------------------------------------------------------
    // Pointer id as the host numbers it; x, y in surface pixels. A moved, ended or
    // cancelled touch that the engine was not told began is dropped, and so is every
    // touch while in the background.
    void onTouchBegan(int id, float x, float y);
    void onTouchMoved(int id, float x, float y);
    void onTouchEnded(int id, float x, float y);
    void onTouchCancelled(int id, float x, float y);
    void onBackKey();
    // Background: held touches are cancelled, the engine stops, music and effects pause,
    // then the application's enterBackground runs (the game saves). Foreground: the engine
    // starts, effects resume and the music too if it was playing, then enterForeground.
    // Each acts once per change; a pause before the launch is remembered and the launch
    // happens on resume.
    void onPause();
    void onResume();
    // The system is short of memory: textures no node uses are dropped.
    void onLowMemory();

    // True on the thread that last ran a GL-thread entry point.
    static bool isMainThread();
    bool isLaunched() const { return _launched; }
    bool isInBackground() const { return _background; }

    // Tests: back to the state before any entry point (the engine is not reset).
    void resetForTesting();

private:
    AndroidHost() = default;
    void adoptMainThread();
    void launch();
    // Runs work now on the main thread, otherwise posts it there.
    void onMainThread(std::function<void()> work);
    void touch(int phase, int id, float x, float y);
    void enterBackground();
    void enterForeground();
    void cancelTouches();

    std::mutex _configMutex;
    std::optional<Folders> _pendingFolders;
    Application _application;
    bool _surfaceCreated = false;
    bool _hasSize = false;
    bool _launched = false;
    bool _launchPosted = false;
    bool _background = false;
    bool _musicWasPlaying = false;
    bool _resumed = true;
    std::optional<std::chrono::steady_clock::time_point> _lastFrame;
    std::map<int, qx::Vec2> _touches; // held touches by id, last position
};
