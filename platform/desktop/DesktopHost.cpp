#include "platform/desktop/DesktopHost.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/View.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "platform/desktop/WindowLayout.h"
#include <GLES2/gl2.h>
#include <SDL.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define QX_DESKTOP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QX_DESKTOP_ASAN 1
#endif
#endif
#ifdef QX_DESKTOP_ASAN
#include <dlfcn.h>
#include <link.h>
#endif

namespace qx::desktop {

namespace {

constexpr int kMouseTouchId = 0;
constexpr int kFirstFingerTouchId = 1;
// Real-time frames longer than this (a stall, a debugger stop) advance only this much, so
// the game does not jump.
constexpr double kMaxRealDtSeconds = 0.1;
// How long a backgrounded window sleeps waiting for events before checking again.
constexpr int kBackgroundWaitMs = 100;
constexpr int kHeadlessWidth = 640, kHeadlessHeight = 1136;

using Clock = std::chrono::steady_clock;

double secondsBetween(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Drivers that give a window nobody can see: without a display SDL falls back to one of
// them on its own.
bool isInvisibleVideoDriver(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Why no display was found, from the variables X11 and Wayland clients go by.
std::string missingDisplayReason() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool hasX11 = x11 && *x11, hasWayland = wayland && *wayland;
    if (!hasX11 && !hasWayland) return "DISPLAY and WAYLAND_DISPLAY are not set";
    std::string reason = "cannot open a window on";
    if (hasX11) reason += std::string(" DISPLAY '") + x11 + "'";
    if (hasWayland) reason += std::string(hasX11 ? " or" : "") + " WAYLAND_DISPLAY '" + wayland + "'";
    return reason;
}

bool isBackKey(SDL_Scancode code) {
    return code == SDL_SCANCODE_ESCAPE || code == SDL_SCANCODE_BACKSPACE || code == SDL_SCANCODE_AC_BACK;
}

#ifdef QX_DESKTOP_ASAN
// Sanitizer builds only. SDL_Quit unloads the GL driver (Mesa, LLVM); the leak checker at exit
// then no longer sees the driver's globals and reports everything they point at as leaked.
// Keeping the driver's libraries loaded until exit makes that memory reachable again.
int pinGlDriverLibrary(dl_phdr_info* info, size_t, void*) {
    const char* name = info->dlpi_name;
    if (!name || !*name) return 0;
    for (const char* part : {"EGL", "GLES", "mesa", "gallium", "_dri", "LLVM"}) {
        if (std::strstr(name, part)) {
            dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            break;
        }
    }
    return 0;
}
#endif

} // namespace

DesktopHost::DesktopHost(DesktopOptions options) : _options(std::move(options)) {}

DesktopHost::~DesktopHost() { shutdown(); }

void DesktopHost::setLifecycleHooks(Hook onBackground, Hook onForeground) {
    _onBackground = std::move(onBackground);
    _onForeground = std::move(onForeground);
}

bool DesktopHost::init(std::string& error) {
    const bool headless = _options.headless;
    const bool render = !_options.noRender;
    // Hints must be set before SDL_Init to take effect.
    if (headless) {
        // Override: SDL_VIDEODRIVER / SDL_AUDIODRIVER in the environment must not bring a
        // window or a sound device back.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    }
    // One physical touch is one engine touch: no synthesised mouse from fingers, no
    // synthesised fingers from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A click that focuses the window is also the first touch.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");

    // SDL_GetHint also reads SDL_VIDEODRIVER from the environment: a driver the user named
    // is taken as it is, even an invisible one.
    const char* chosenDriver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const bool driverChosen = headless || (chosenDriver && *chosenDriver);
    const std::string noDisplay = "no display found (" + missingDisplayReason() +
                                  "). Run with --headless to run without a window (e.g. quillix --headless "
                                  "--frames 600 --screenshot out.png), or choose a video driver with SDL_VIDEODRIVER.";
    Uint32 subsystems = render ? SDL_INIT_VIDEO : SDL_INIT_EVENTS;
    if (SDL_Init(subsystems) != 0) {
        error = (render && !driverChosen ? noDisplay + " SDL: " : std::string("SDL_Init failed: ")) + SDL_GetError();
        return false;
    }
    _sdlReady = true;
    if (render) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driverChosen && isInvisibleVideoDriver(driver)) {
            error = noDisplay;
            return false;
        }
        // eglSwapBuffers on the offscreen driver's pbuffer does nothing, so nothing ends a
        // frame's GL work either; see run().
        _swapIsNoOp = isInvisibleVideoDriver(driver);
    }
    // Headless and muted runs never open a sound device; a window falls back to silence by
    // itself when no device can be opened.
    AudioEngine::getInstance()->init(headless || _options.mute);

    View* view = Engine::getInstance()->getView();
    if (!render) {
        Size size(kHeadlessWidth, kHeadlessHeight);
        view->setDesignResolution(WindowLayout::designResolutionFor(size));
        WindowLayout::applyToView(*view, size, size);
        Engine::getInstance()->getRenderer()->setEnabled(false);
        return true;
    }

    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    int width = kHeadlessWidth, height = kHeadlessHeight;
    Uint32 flags = SDL_WINDOW_OPENGL;
    if (!headless) {
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0) {
            // No display information (some remote sessions): keep the reference size.
            QX_LOG_WARN("desktop", "no usable display bounds (%s); opening 640 x 1136", SDL_GetError());
            usable = {0, 0, kHeadlessWidth, int(kHeadlessHeight / 0.9f) + 1};
        }
        Size size = WindowLayout::defaultWindowSize(Size(float(usable.w), float(usable.h)));
        width = int(size.width);
        height = int(size.height);
        flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    }
    _window = SDL_CreateWindow("Quillix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (!_window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return false;
    }
    if (!headless) SDL_SetWindowMinimumSize(_window, 160, 284);
    _glContext = SDL_GL_CreateContext(_window);
    if (!_glContext) {
        error = std::string("cannot create an OpenGL ES 2.0 context: ") + SDL_GetError();
        return false;
    }
    if (SDL_GL_MakeCurrent(_window, _glContext) != 0) {
        error = std::string("cannot make the GL context current: ") + SDL_GetError();
        return false;
    }
#ifdef QX_DESKTOP_ASAN
    dl_iterate_phdr(pinGlDriverLibrary, nullptr);
#endif
    // Headless frames are paced by the loop (or not at all with --fixed-dt); a swap
    // interval there would only slow runs down.
    _vsync = !headless && SDL_GL_SetSwapInterval(1) == 0;
    if (headless) SDL_GL_SetSwapInterval(0);

    int w = 0, h = 0;
    SDL_GetWindowSize(_window, &w, &h);
    view->setDesignResolution(WindowLayout::designResolutionFor(Size(float(w), float(h))));
    updateViewSizes();
    Engine::getInstance()->getRenderer()->setEnabled(true);
    return true;
}

void DesktopHost::shutdown() {
    if (!_sdlReady) return;
    Engine* engine = Engine::getInstance();
    // Scene, textures and programs go while their context is still current.
    engine->reset();
    AudioEngine::getInstance()->shutdown();
    if (_glContext) {
        engine->getRenderer()->releaseResources();
        engine->getRenderer()->setEnabled(false);
        SDL_GL_DeleteContext(_glContext);
        _glContext = nullptr;
    }
    if (_window) {
        SDL_DestroyWindow(_window);
        _window = nullptr;
    }
    SDL_Quit();
    _sdlReady = false;
}

void DesktopHost::updateViewSizes() {
    if (!_window) return;
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(_window, &ww, &wh);
    SDL_GL_GetDrawableSize(_window, &dw, &dh);
    WindowLayout::applyToView(*Engine::getInstance()->getView(), Size(float(ww), float(wh)),
                              Size(float(dw), float(dh)));
}

void DesktopHost::enterBackground() {
    if (_background) return;
    _background = true;
    cancelTouches();
    Engine::getInstance()->stopAnimation();
    AudioEngine* audio = AudioEngine::getInstance();
    _musicWasPlaying = audio->isBackgroundMusicPlaying();
    audio->pauseBackgroundMusic();
    audio->pauseAllEffects();
    if (_onBackground) _onBackground();
}

void DesktopHost::enterForeground() {
    if (!_background) return;
    _background = false;
    Engine::getInstance()->startAnimation();
    AudioEngine* audio = AudioEngine::getInstance();
    audio->resumeAllEffects();
    // Music the game had paused itself stays paused.
    if (_musicWasPlaying) audio->resumeBackgroundMusic();
    _musicWasPlaying = false;
    if (_onForeground) _onForeground();
}

void DesktopHost::cancelTouches() {
    Engine* engine = Engine::getInstance();
    if (_mouseDown) engine->queueTouchCancelled(kMouseTouchId, _mousePosition);
    _mouseDown = false;
    for (auto& [key, touch] : _fingers)
        engine->queueTouchCancelled(touch.first, touch.second);
    _fingers.clear();
    View* view = engine->getView();
    for (auto& [id, design] : _scriptTouches)
        engine->queueTouchCancelled(id, view->designToWindow(design));
    _scriptTouches.clear();
}

int DesktopHost::fingerTouchId(std::int64_t device, std::int64_t finger, bool allocate) {
    auto it = _fingers.find({device, finger});
    if (it != _fingers.end()) return it->second.first;
    if (!allocate) return -1;
    // The lowest free id, so ids stay small and are reused like a phone's pointer ids.
    int id = kFirstFingerTouchId;
    for (bool taken = true; taken;) {
        taken = false;
        for (auto& [key, touch] : _fingers)
            if (touch.first == id) {
                taken = true;
                ++id;
                break;
            }
    }
    _fingers[{device, finger}] = {id, Vec2()};
    return id;
}

void DesktopHost::updateWindowLifecycle() {
    if (_minimized || !_focused)
        enterBackground();
    else
        enterForeground();
}

void DesktopHost::handleWindowEvent(const SDL_Event& event) {
    switch (event.window.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED: // another pixel density: same window size, new drawable size
        updateViewSizes();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        Engine::getInstance()->end();
        break;
    default:
        break;
    }
    switch (event.window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
        _minimized = true;
        updateWindowLifecycle();
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        _minimized = false;
        updateWindowLifecycle();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        _focused = false;
        updateWindowLifecycle();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        _focused = true;
        updateWindowLifecycle();
        break;
    default:
        break;
    }
}

void DesktopHost::handleEvent(const SDL_Event& event) {
    Engine* engine = Engine::getInstance();
    switch (event.type) {
    case SDL_QUIT:
        engine->end();
        return;
    case SDL_WINDOWEVENT:
        handleWindowEvent(event);
        return;
    case SDL_APP_WILLENTERBACKGROUND:
        enterBackground();
        return;
    case SDL_APP_DIDENTERFOREGROUND:
        enterForeground();
        return;
    case SDL_AUDIODEVICEREMOVED:
        // Sent for opened devices only, and the mixer's is the one output we open.
        if (!event.adevice.iscapture) AudioEngine::getInstance()->onDeviceLost();
        return;
    default:
        break;
    }
    // Input that arrives while in the background is stale by the time frames run again.
    if (_background) return;

    switch (event.type) {
    case SDL_KEYUP:
        if (isBackKey(event.key.keysym.scancode)) engine->queueKeyReleased(KeyCode::Back);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || _mouseDown) break;
        _mouseDown = true;
        _mousePosition = Vec2(float(event.button.x), float(event.button.y));
        engine->queueTouchBegan(kMouseTouchId, _mousePosition);
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID || !_mouseDown) break;
        _mousePosition = Vec2(float(event.motion.x), float(event.motion.y));
        engine->queueTouchMoved(kMouseTouchId, _mousePosition);
        break;
    case SDL_MOUSEBUTTONUP:
        // The mouse's back button is the device's back key.
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_X1) {
            engine->queueKeyReleased(KeyCode::Back);
            break;
        }
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !_mouseDown) break;
        _mouseDown = false;
        _mousePosition = Vec2(float(event.button.x), float(event.button.y));
        engine->queueTouchEnded(kMouseTouchId, _mousePosition);
        break;
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
        // preciseY keeps the fractions of smooth-scrolling wheels and touchpads.
        float notches = event.wheel.preciseY != 0 ? event.wheel.preciseY : float(event.wheel.y);
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches == 0) break;
        engine->queueMouseScroll(Vec2(float(event.wheel.mouseX), float(event.wheel.mouseY)), notches);
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const SDL_TouchFingerEvent& f = event.tfinger;
        if (f.touchId == SDL_MOUSE_TOUCHID) break;
        // Finger positions are normalised to the window; touches are in window units.
        int ww = kHeadlessWidth, wh = kHeadlessHeight;
        if (_window) SDL_GetWindowSize(_window, &ww, &wh);
        Vec2 p(f.x * float(ww), f.y * float(wh));
        int id = fingerTouchId(f.touchId, f.fingerId, event.type == SDL_FINGERDOWN);
        if (id < 0) break; // motion or release of a finger that went down while in the background
        auto key = std::make_pair(std::int64_t(f.touchId), std::int64_t(f.fingerId));
        if (event.type == SDL_FINGERDOWN) {
            _fingers[key].second = p;
            engine->queueTouchBegan(id, p);
        } else if (event.type == SDL_FINGERMOTION) {
            _fingers[key].second = p;
            engine->queueTouchMoved(id, p);
        } else {
            _fingers.erase(key);
            engine->queueTouchEnded(id, p);
        }
        break;
    }
    default:
        break;
    }
}

void DesktopHost::pollEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handleEvent(event);
}

void DesktopHost::playScript(double timeSeconds) {
    Engine* engine = Engine::getInstance();
    View* view = engine->getView();
    for (const InputScript::Event& e : _script.update(timeSeconds)) {
        using Type = InputScript::Event::Type;
        switch (e.type) {
        case Type::Background:
            enterBackground();
            continue;
        case Type::Foreground:
            enterForeground();
            continue;
        default:
            break;
        }
        if (_background) continue;
        Vec2 window = view->designToWindow(e.designPoint);
        switch (e.type) {
        case Type::Back:
            engine->queueKeyReleased(KeyCode::Back);
            break;
        case Type::TouchBegan:
            _scriptTouches[e.touchId] = e.designPoint;
            engine->queueTouchBegan(e.touchId, window);
            break;
        case Type::TouchMoved:
            // A gesture cut off by the background stays gone.
            if (!_scriptTouches.count(e.touchId)) break;
            _scriptTouches[e.touchId] = e.designPoint;
            engine->queueTouchMoved(e.touchId, window);
            break;
        case Type::TouchEnded:
            if (!_scriptTouches.erase(e.touchId)) break;
            engine->queueTouchEnded(e.touchId, window);
            break;
        default:
            break;
        }
    }
}

std::string DesktopHost::screenshotTargetProblem(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? std::string() : std::strerror(errno);
    if (S_ISREG(info.st_mode)) return {};
    if (S_ISLNK(info.st_mode)) return "it is a symbolic link";
    if (S_ISDIR(info.st_mode)) return "it is a folder";
    return "it is not a regular file (a FIFO, a device or a socket)";
}

bool DesktopHost::writeScreenshot() {
    // Checked again at the last moment: the path may have changed since the start.
    if (const std::string problem = screenshotTargetProblem(_options.screenshotPath); !problem.empty()) {
        QX_LOG_ERROR("desktop", "cannot write the screenshot '%s': %s", _options.screenshotPath.c_str(),
                     problem.c_str());
        return false;
    }
    // ScreenCapture logs the reason of a failure; this line names the option it was for.
    if (ScreenCapture::saveFrameToPNG(_options.screenshotPath)) return true;
    QX_LOG_ERROR("desktop", "cannot write the screenshot '%s'", _options.screenshotPath.c_str());
    return false;
}

int DesktopHost::run() {
    Engine* engine = Engine::getInstance();
    const std::optional<double> fixedDt = _options.fixedDtSeconds;
    // Headless runs with a fixed step go as fast as they can; every other run keeps to the
    // animation interval.
    const bool unpaced = fixedDt && _options.headless;
    const Clock::time_point start = Clock::now();
    Clock::time_point last = start;
    bool wasBackground = _background;
    std::uint64_t tick = 0;
    int status = 0;

    for (;;) {
        const Clock::time_point frameStart = Clock::now();
        pollEvents();

        // Script time is the loop's time, which also runs while the engine is stopped, so a
        // scripted "background" can be followed by a "foreground".
        const double now = fixedDt ? double(tick) * *fixedDt : secondsBetween(start, frameStart);
        playScript(now);

        double dt;
        if (fixedDt) {
            dt = *fixedDt;
        } else {
            // The first frame and the first after the background get a nominal step, not the
            // time spent away.
            bool resumed = wasBackground && !_background;
            dt = (tick == 0 || resumed) ? engine->getAnimationInterval() : secondsBetween(last, frameStart);
            dt = std::clamp(dt, 0.0, kMaxRealDtSeconds);
        }
        last = frameStart;
        wasBackground = _background;

        const bool drawn = engine->isAnimating() && _glContext;
        engine->stepFrame(float(dt)); // also advances the audio engine's clock
        ++tick;

        const bool lastFrame = engine->isEnded() || (_options.frames && tick >= *_options.frames);
        if (lastFrame && !_options.screenshotPath.empty()) {
            if (!drawn) {
                QX_LOG_ERROR("desktop",
                             "cannot write the screenshot '%s': the last frame was not drawn "
                             "(the program was in the background)",
                             _options.screenshotPath.c_str());
                status = 1;
            } else if (!writeScreenshot()) {
                status = 1;
            }
        }
        if (drawn) {
            SDL_GL_SwapWindow(_window);
            // Mesa's llvmpipe rasterises on worker threads; with a swap that does nothing, an
            // unpaced loop queues frame after frame of their work (and the buffers it uses)
            // faster than they finish it. A flush per frame hands each frame over and keeps
            // the memory flat.
            if (_swapIsNoOp) glFlush();
        }
        if (lastFrame) break;

        if (_background && !unpaced) {
            // Stopped: sleep until something happens instead of spinning.
            SDL_Event event;
            if (SDL_WaitEventTimeout(&event, kBackgroundWaitMs)) handleEvent(event);
        } else if (!unpaced) {
            // Without vsync the loop paces itself. With vsync the swap does, but a hidden or
            // occluded window may swap at once: a frame much shorter than the interval sleeps
            // too, rather than spinning a core.
            double interval = std::max(engine->getAnimationInterval(), 0.0);
            double spent = secondsBetween(frameStart, Clock::now());
            if (spent < interval && (!_vsync || spent < interval * 0.5))
                std::this_thread::sleep_for(std::chrono::duration<double>(interval - spent));
        }
    }
    // Leaving is going to the background for good, as when a phone closes the app: the game's
    // hook saves what it keeps there.
    enterBackground();
    return status;
}

} // namespace qx::desktop
