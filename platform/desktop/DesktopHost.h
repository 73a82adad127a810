#pragma once
// The SDL2 host of the desktop program: window and GLES2 context, the frame loop, mouse
// and touch to engine touches, keys to the back key, and minimise/focus to background and
// foreground.
//
// Window: portrait, aspect 640:1136, 90 % of the usable screen height, resizable; the
// design resolution is fixed at start-up from the window's aspect (WindowLayout) and a
// resize only changes the letterboxed viewport. HiDPI: the View's frame size follows the
// drawable size, its input size the window size; input is queued in window units.
// Headless: SDL's offscreen video driver, a 640 x 1136 pixel surface, the AudioEngine's
// silent device (and SDL's dummy audio driver); with noRender no GL context at all and the
// renderer stays off. The host initialises the AudioEngine (silent with --mute too) and
// advances it every frame; a sound device that cannot be opened, or that is removed while
// playing, leaves the game playing on silently with one line in the log.
//
// One finger is one touch: SDL's touch-to-mouse and mouse-to-touch synthesis is switched
// off, and events that are synthesised anyway are ignored. Touch ids: 0 the left mouse
// button, 1, 2, ... fingers (lowest free id), InputScript::kFirstTouchId + n scripted gestures.
// Touches held when the program goes to the background are cancelled; input that arrives
// while it is there is dropped.
//
// Frame loop: dt is the fixed step, or real time clamped to 0.1 s (a nominal step first and
// after the background). --frames counts loop turns, also those spent in the background, so
// a scripted background cannot keep a run from ending. Unless headless with a fixed step,
// the loop keeps to Engine::getAnimationInterval when vsync does not.
#include "engine/base/Types.h"
#include "platform/desktop/DesktopOptions.h"
#include "platform/desktop/InputScript.h"
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

struct SDL_Window;
union SDL_Event;

namespace qx::desktop {

class DesktopHost {
public:
    using Hook = std::function<void()>;

    // Why a screenshot may not be written at path, empty when it may: only a regular file
    // is replaced (never what a link points at, a FIFO, a device or a folder) or a new one
    // made.
    static std::string screenshotTargetProblem(const std::string& path);

    explicit DesktopHost(DesktopOptions options);
    // Shuts down (see shutdown) when still running.
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // SDL, window, GL context, vsync, renderer and View. False with a one-line reason in
    // error (SDL's own message included) when something cannot be created.
    bool init(std::string& error);

    // Timed input played from the first frame on (before init or run).
    void setScript(InputScript script) { _script = std::move(script); }

    // Background: active touches are cancelled, the engine stops, music and effects pause,
    // then onBackground runs. Foreground: the engine starts, effects resume and the music
    // too if it was playing, then onForeground runs. Each runs once per change. The game's
    // app delegate hooks in here; either hook may be empty.
    void setLifecycleHooks(Hook onBackground, Hook onForeground);
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return _background; }

    // Runs frames until the engine ends (window closed, Engine::end) or the frame limit is
    // reached, then goes to the background (the hook runs once more, so the game can save).
    // Returns the exit status: 0, or 1 when the screenshot could not be written (the reason
    // is logged).
    int run();

    // Handles the pending SDL events: input is queued on the engine for its next frame,
    // window and lifecycle events act at once. run() calls it at the start of every frame.
    void pollEvents();

    // Drops the running scene and GL resources, then the context, the window and SDL.
    void shutdown();

    // Whether the swap interval could be set to 1 (false headless and without GL).
    bool hasVsync() const { return _vsync; }

private:
    void handleEvent(const SDL_Event& event);
    void handleWindowEvent(const SDL_Event& event);
    void updateWindowLifecycle();
    void updateViewSizes();
    void playScript(double timeSeconds);
    void cancelTouches();
    int fingerTouchId(std::int64_t device, std::int64_t finger, bool allocate);
    bool writeScreenshot();

    DesktopOptions _options;
    InputScript _script;
    Hook _onBackground, _onForeground;
    SDL_Window* _window = nullptr;
    void* _glContext = nullptr;
    bool _sdlReady = false;
    bool _vsync = false;
    bool _swapIsNoOp = false;
    bool _background = false;
    bool _musicWasPlaying = false;
    // Window state that decides background in a real window.
    bool _minimized = false, _focused = true;
    // Touches held by the mouse and by fingers, with their last window position (for cancel).
    bool _mouseDown = false;
    Vec2 _mousePosition;
    std::map<std::pair<std::int64_t, std::int64_t>, std::pair<int, Vec2>> _fingers;
    std::map<int, Vec2> _scriptTouches;
};

} // namespace qx::desktop
