// The host's translation of SDL events into engine input and lifecycle, fed with synthetic
// SDL events (headless, no GL) and observed through engine listeners.
#include "engine/audio/AudioEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListener.h"
#include "engine/core/Touch.h"
#include "engine/scene/Scene.h"
#include "platform/desktop/DesktopHost.h"
#include "tests/support/TestSupport.h"
#include <SDL.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace qx;
using qx::desktop::DesktopHost;
using qx::desktop::DesktopOptions;

namespace {

// Pushes made-up SDL events at a headless host and compares the lines that engine listeners and
// lifecycle hooks write to one shared log. The static helpers only fill SDL's queue; frame() then
// lets the host translate the events, steps the engine once and returns the log, leaving it empty
// for the next check. Because hooks and input write to the same log, the expected lists also fix
// their order. The hooks and listeners capture the fixture, so TearDown shuts the host down and
// resets the engine while the log still exists.
class HostEvents : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::getInstance()->reset();
        DesktopOptions options;
        options.headless = true;
        options.noRender = true;
        // Only run() looks at these.
        options.frames = 3;
        options.fixedDtSeconds = 0.01;
        host = std::make_unique<DesktopHost>(options);
        std::string error;
        ASSERT_TRUE(host->init(error)) << error;
        host->setLifecycleHooks([this] { log.push_back("background"); }, [this] { log.push_back("foreground"); });

        Engine* engine = Engine::getInstance();
        engine->runWithScene(Scene::create());
        auto* touches = EventListenerTouchOneByOne::create();
        // Every touch is accepted wherever it lands; the tests rely on the moved, ended or
        // cancelled lines that follow a began line.
        touches->onTouchBegan = [this](Touch* t, Event*) {
            record("began", t);
            return true;
        };
        touches->onTouchMoved = [this](Touch* t, Event*) { record("moved", t); };
        touches->onTouchEnded = [this](Touch* t, Event*) { record("ended", t); };
        touches->onTouchCancelled = [this](Touch* t, Event*) { record("cancelled", t); };
        engine->getEventDispatcher()->addEventListenerWithFixedPriority(touches, -1);
        auto* wheel = EventListenerMouse::create();
        wheel->onMouseScroll = [this](Vec2 at, float notches, Event*) {
            std::ostringstream s;
            s << "wheel " << notches << " at " << at.x << "," << at.y;
            log.push_back(s.str());
        };
        engine->getEventDispatcher()->addEventListenerWithFixedPriority(wheel, -1);
        auto* keys = EventListenerKeyboard::create();
        // A released key other than Back is logged as "key" rather than dropped, so an unexpected
        // translation makes a test fail instead of passing unseen.
        keys->onKeyReleased = [this](KeyCode k, Event*) { log.push_back(k == KeyCode::Back ? "back" : "key"); };
        engine->getEventDispatcher()->addEventListenerWithFixedPriority(keys, -1);
    }
    void TearDown() override {
        host->shutdown();
        Engine::getInstance()->reset();
    }

    // Writes phase, touch id and position. Whole floats print without decimals, so a touch with id
    // 0 at (10, 1116) becomes "began 0 10,1116".
    void record(const char* phase, Touch* t) {
        std::ostringstream s;
        s << phase << " " << t->getId() << " " << t->getLocation().x << "," << t->getLocation().y;
        log.push_back(s.str());
    }
    // Handles the pushed events and runs one frame, which dispatches the queued input.
    std::vector<std::string> frame() {
        host->pollEvents();
        Engine::getInstance()->stepFrame(1.f / 60);
        return std::exchange(log, {});
    }

    // SDL_PushEvent copies the event and returns 1 only when it was queued; a filtered event gives
    // 0 and an error a negative value. The ASSERT leaves just this helper, so a test goes on after
    // a failed push.
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // The default device 0 stands for a real mouse; passing SDL_TOUCH_MOUSEID marks the event as
    // SDL's mouse copy of a finger.
    static void mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
    // The motion event's button state stays zero, so a moved line depends on a button press pushed
    // earlier, not on this event.
    static void mouseMotion(int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        push(e);
    }
    static void wheel(float y, int x, int atY, Uint32 direction = SDL_MOUSEWHEEL_NORMAL, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.which = which;
        // The whole-number field cuts towards zero: 0.25 becomes 0 here and survives only in
        // preciseY, so a smooth wheel is seen only by code reading the precise value.
        e.wheel.y = int(y);
        e.wheel.preciseY = y;
        e.wheel.direction = direction;
        e.wheel.mouseX = x;
        e.wheel.mouseY = atY;
        push(e);
    }
    // Positions are fractions of the window from 0 to 1, not pixels. The default device id only
    // has to differ from SDL_MOUSE_TOUCHID.
    static void finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        push(e);
    }
    // Only the scancode is filled in, the key symbol stays zero, so the Back translation is tested
    // on scancodes alone.
    static void key(Uint32 type, SDL_Scancode code) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = code;
        push(e);
    }
    static void window(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        push(e);
    }

    std::unique_ptr<DesktopHost> host;
    // Members are destroyed in reverse order, so the log goes before the host; the hooks' last
    // chance to write to it is the shutdown in TearDown.
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

} // namespace

// The headless frame is 640 x 1136 window units = design points, y flipped.
TEST_F(HostEvents, LeftMouseButtonIsOneTouchInWindowCoordinates) {
    mouseMotion(1, 1); // no button held: nothing
    mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20);
    mouseMotion(30, 40);
    mouseButton(SDL_MOUSEBUTTONUP, 50, 60);
    // SDL counts y from the top and the engine from the bottom: 1136 - 20 = 1116 for the press,
    // 1136 - 60 = 1076 for the release.
    EXPECT_EQ(frame(), (Log{"began 0 10,1116", "moved 0 30,1096", "ended 0 50,1076"}));

    mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT);
    mouseButton(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_RIGHT);
    EXPECT_EQ(frame(), Log{});
}

// The copies lie between the finger's own events, as they would from a real touch screen. Had they
// been accepted, lines with the mouse's id 0 would stand beside those of finger 1.
TEST_F(HostEvents, MouseEventsSynthesisedFromTouchAreIgnored) {
    finger(SDL_FINGERDOWN, 3, 0.5f, 0.25f);
    mouseButton(SDL_MOUSEBUTTONDOWN, 320, 284, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    mouseMotion(330, 284, SDL_TOUCH_MOUSEID);
    finger(SDL_FINGERUP, 3, 0.5f, 0.25f);
    mouseButton(SDL_MOUSEBUTTONUP, 320, 284, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
    // Finger positions are fractions of the window: (0.5, 0.25) is (320, 284) window units.
    EXPECT_EQ(frame(), (Log{"began 1 320,852", "ended 1 320,852"}));
}

// The reverse case: the mouse press is the real input and the finger events are its copies. At
// (0.1, 0.1) they fall almost on the same point, so the id tells them apart: only touch 0 may
// appear.
TEST_F(HostEvents, TouchEventsSynthesisedFromTheMouseAreIgnored) {
    mouseButton(SDL_MOUSEBUTTONDOWN, 64, 113);
    finger(SDL_FINGERDOWN, 0, 0.1f, 0.1f, SDL_MOUSE_TOUCHID);
    finger(SDL_FINGERUP, 0, 0.1f, 0.1f, SDL_MOUSE_TOUCHID);
    mouseButton(SDL_MOUSEBUTTONUP, 64, 113);
    EXPECT_EQ(frame(), (Log{"began 0 64,1023", "ended 0 64,1023"}));
}

// Id 0 belongs to the mouse, so fingers count from 1: 900 gets 1 and 901 gets 2. Lifting 900 frees
// 1, which 902 then takes instead of 3, while 901 keeps its 2 throughout. The release of the
// unknown finger 777 must neither log a line nor disturb the ids in use.
TEST_F(HostEvents, FingersGetSmallIdsThatAreReusedAfterRelease) {
    finger(SDL_FINGERDOWN, 900, 0, 0);
    finger(SDL_FINGERDOWN, 901, 1, 1);
    finger(SDL_FINGERMOTION, 901, 0.5f, 1);
    finger(SDL_FINGERUP, 900, 0, 0);
    finger(SDL_FINGERDOWN, 902, 0.25f, 0.5f);
    finger(SDL_FINGERUP, 777, 0.3f, 0.3f); // never went down
    EXPECT_EQ(frame(), (Log{"began 1 0,1136", "began 2 640,0", "moved 2 320,0", "ended 1 0,1136", "began 1 160,568"}));
}

// The listener watches releases only, so the Escape press adds no line and three releases give
// three. Releasing A must not arrive even as "key".
TEST_F(HostEvents, EscapeBackspaceAndAcBackReleasedAreTheBackKey) {
    key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE);
    key(SDL_KEYUP, SDL_SCANCODE_ESCAPE);
    key(SDL_KEYUP, SDL_SCANCODE_BACKSPACE);
    key(SDL_KEYUP, SDL_SCANCODE_AC_BACK);
    key(SDL_KEYUP, SDL_SCANCODE_A);
    EXPECT_EQ(frame(), (Log{"back", "back", "back"}));
}

// Of the four events only the second counts: the first is a press, the third is another button,
// and the last is a copy made from a touch.
TEST_F(HostEvents, TheMouseBackButtonIsTheBackKey) {
    mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_X1);
    mouseButton(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_X1);
    mouseButton(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_X2);
    mouseButton(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_X1, SDL_TOUCH_MOUSEID);
    EXPECT_EQ(frame(), Log{"back"});
}

// The wheel arrives where the pointer is, in design points, in notches positive away from
// the user whatever the system's "natural" setting; fractions of smooth wheels are kept.
TEST_F(HostEvents, TheWheelScrollsAtThePointer) {
    wheel(1, 10, 20);
    wheel(-2, 320, 568);
    // A flipped wheel reports its turn with the opposite sign, so 1 must arrive as -1.
    wheel(1, 0, 0, SDL_MOUSEWHEEL_FLIPPED);
    wheel(0.25f, 0, 0);
    wheel(0, 0, 0);                                           // nothing turned
    wheel(1, 0, 0, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID); // from a touch screen
    EXPECT_EQ(frame(),
              (Log{"wheel 1 at 10,1116", "wheel -2 at 320,568", "wheel -1 at 0,1136", "wheel 0.25 at 0,1136"}));
}

// Focus loss and minimising are two separate reasons to be away, but the hooks see one change in
// each direction: the first reason sends the host to the background, and only the end of the last
// one brings it back.
TEST_F(HostEvents, MinimiseAndFocusLossAreOneBackgroundUntilBothAreUndone) {
    Engine* engine = Engine::getInstance();
    mouseButton(SDL_MOUSEBUTTONDOWN, 100, 100);
    EXPECT_EQ(frame(), Log{"began 0 100,1036"});

    mouseButton(SDL_MOUSEBUTTONUP, 100, 100); // arrives before the focus loss: still delivered
    // This second touch is still held when focus goes, which is what gives the later cancellation
    // something to act on.
    mouseButton(SDL_MOUSEBUTTONDOWN, 200, 100);
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    window(SDL_WINDOWEVENT_MINIMIZED);
    mouseButton(SDL_MOUSEBUTTONDOWN, 300, 300); // while away: dropped
    // The release and the second press are queued by now, yet only the hook's line appears: the
    // stopped engine does not dispatch them during this step.
    EXPECT_EQ(frame(), Log{"background"});
    EXPECT_TRUE(host->isInBackground());
    EXPECT_FALSE(engine->isAnimating());

    window(SDL_WINDOWEVENT_FOCUS_GAINED); // still minimised
    EXPECT_EQ(frame(), Log{});
    EXPECT_FALSE(engine->isAnimating());

    window(SDL_WINDOWEVENT_RESTORED);
    // Polls without stepping, unlike frame(), so that the foreground hook is seen apart from the
    // input that the next step delivers.
    host->pollEvents();
    EXPECT_EQ(std::exchange(log, {}), Log{"foreground"});
    EXPECT_TRUE(engine->isAnimating());
    // The first frame back delivers what was queued before leaving, and the touch that was
    // held is cancelled.
    engine->stepFrame(1.f / 60);
    EXPECT_EQ(std::exchange(log, {}), (Log{"ended 0 100,1036", "began 0 200,1036", "cancelled 0 200,1036"}));
}

TEST_F(HostEvents, ClosingEndsTheEngine) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    // The step's log does not matter here. The ended flag is cleared for the next test by the
    // engine reset in TearDown and SetUp.
    frame();
    EXPECT_TRUE(Engine::getInstance()->isEnded());
}

// Calls the host directly, without window events: the repeated call in each direction must find
// the state already reached and run no hook.
TEST_F(HostEvents, BackgroundAndForegroundRunTheirHooksOncePerChange) {
    host->enterBackground();
    host->enterBackground();
    host->enterForeground();
    host->enterForeground();
    EXPECT_EQ(std::exchange(log, {}), (Log{"background", "foreground"}));
}

TEST_F(HostEvents, RunStopsAtTheFrameLimitAndLeavesThroughTheBackground) {
    // run() drives its own frames with the options from SetUp: 3 frames of 0.01 s give a total
    // time of 0.03 s, compared with a small tolerance for floating-point rounding.
    EXPECT_EQ(host->run(), 0);
    EXPECT_EQ(Engine::getInstance()->getFrameCount(), 3u);
    EXPECT_NEAR(Engine::getInstance()->getTotalTime(), 0.03, 1e-6);
    EXPECT_EQ(log, Log{"background"});
}

TEST_F(HostEvents, AnOutputDeviceRemovedWhilePlayingLeavesTheGameOnSilently) {
    AudioEngine* audio = AudioEngine::getInstance();
    // A headless host starts silent, so the test opens the mixer itself; otherwise there would be
    // no sound to lose and isSilent() would prove nothing.
    ASSERT_TRUE(audio->init(false)) << "the mixer on SDL's dummy driver";
    ASSERT_TRUE(audio->playBackgroundMusic("sound/game_bgm.mp3", true));
    // This capture hides the fixture's log of the same name inside the test; frame() still empties
    // the fixture's one.
    qx::test::LogCapture log;
    SDL_Event e{};
    e.type = SDL_AUDIODEVICEREMOVED;
    e.adevice.iscapture = 1; // a microphone is none of ours
    push(e);
    frame();
    EXPECT_FALSE(audio->isSilent());
    e.adevice.iscapture = 0;
    push(e);
    frame();
    EXPECT_TRUE(audio->isSilent());
    // Silence does not stop the music's state: the engine still reports it as playing, so game
    // code asking for it sees no change.
    EXPECT_EQ(audio->getBackgroundMusicState(), AudioEngine::State::Playing);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("playing on silently"));
    EXPECT_FALSE(Engine::getInstance()->isEnded());
}

TEST_F(HostEvents, BackgroundPausesSoundAndForegroundResumesOnlyWhatWasPlaying) {
    AudioEngine* audio = AudioEngine::getInstance();
    // Playback states are kept even without a sound device, which lets this test check pausing and
    // resuming while silent.
    ASSERT_TRUE(audio->isSilent()); // headless
    ASSERT_TRUE(audio->playBackgroundMusic("sound/game_bgm.mp3", true));
    unsigned effect = audio->playEffect("sound/fx_click.wav", true);
    ASSERT_NE(effect, 0u);

    host->enterBackground();
    EXPECT_EQ(audio->getBackgroundMusicState(), AudioEngine::State::Paused);
    EXPECT_EQ(audio->getEffectState(effect), AudioEngine::State::Paused);
    host->enterForeground();
    EXPECT_EQ(audio->getBackgroundMusicState(), AudioEngine::State::Playing);
    EXPECT_EQ(audio->getEffectState(effect), AudioEngine::State::Playing);

    // Music the game paused itself stays paused across a background.
    audio->pauseBackgroundMusic();
    host->enterBackground();
    host->enterForeground();
    EXPECT_EQ(audio->getBackgroundMusicState(), AudioEngine::State::Paused);
}
