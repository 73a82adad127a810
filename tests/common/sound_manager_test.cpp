// SoundManager on the silent audio device: what reaches the audio engine, when, and what the
// stored switches let through. The common library's own sounds (ids 0..2) are the fixtures.
#include "_common/PelrikUserDefaultManager.h"
#include "_common/SoundManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Scheduler.h"
#include "engine/core/View.h"
#include "tests/common/CipherTestEnvironment.h"
#include "tests/common/RecordingHostBridge.h"
#include <thread>
#include <vector>

using qx::AudioEngine;
using State = AudioEngine::State;

namespace {

constexpr const char* kClick = "commonlib/sound/common_snd_click.wav";
constexpr const char* kSend = "commonlib/sound/common_snd_send.wav";
// A short effect file serves as the music track too; the silent device has no need of a real one.
constexpr const char* kTrack = "commonlib/sound/common_snd_delete.wav";
// Outside the ids 0 to 2 of the common sounds, so that registering them does not replace one of
// those.
constexpr int kGameEffect = 7, kMusic = 100;

class Sound : public CipherTestEnvironment {
protected:
    // The engine is reset and the silent device is ready before the manager is reset and given the
    // test's sounds, so a test starts with an empty play log and known tables.
    void SetUp() override {
        CipherTestEnvironment::SetUp();
        installUID(kFixedUID);
        qx::Engine::getInstance()->reset();
        audio()->init(true);
        sm()->resetForTesting();
        // Shares its file with the common send sound, so a test has to tell the two apart by type
        // and id or by handle, not by name.
        sm()->addEffectFile(SoundManager::EFFECT_GAME, kGameEffect, kSend);
        sm()->addBgmFile(kMusic, kTrack, 1.0f);
    }
    void TearDown() override {
        // The manager lets go of its sounds while the audio engine still runs; the engine is shut
        // down afterwards.
        sm()->resetForTesting();
        qx::Engine::getInstance()->reset();
        audio()->shutdown();
        CipherTestEnvironment::TearDown();
    }
    static SoundManager* sm() { return SoundManager::getInstance(); }
    static AudioEngine* audio() { return AudioEngine::getInstance(); }
    // Steps the engine with a fixed time, so delays are counted in frames instead of real seconds:
    // 30 frames are half a second on any machine.
    static void frame(int n = 1, float dt = 1.f / 60) {
        for (int i = 0; i < n; ++i)
            qx::Engine::getInstance()->stepFrame(dt);
    }
    // Names in the order in which they were played, so that one comparison covers what played, how
    // often and in what sequence.
    static std::vector<std::string> playedFiles() {
        std::vector<std::string> files;
        for (const AudioEngine::PlayRecord& r : audio()->getPlayLog())
            files.push_back(r.name);
        return files;
    }
};

using Files = std::vector<std::string>;

// Each switch is turned to the opposite of its default before the restart. A manager that lost the
// stored values would come back with the defaults and fail, which it would not if the defaults had
// been stored.
TEST_F(Sound, TheSwitchesAreStoredAndComeBackAfterARestart) {
    struct Switch {
        const char* key;
        bool byDefault;
        void (SoundManager::*set)(bool);
        bool (SoundManager::*get)() const;
    } switches[] = {
        {"sound.eff_normal", true, &SoundManager::setEFFNormal, &SoundManager::isEFFNormalOn},
        {"sound.eff_game", true, &SoundManager::setEFFGame, &SoundManager::isEFFGameOn},
        {"sound.bgm", true, &SoundManager::setBGM, &SoundManager::isBGMOn},
        {"sound.vib_touch", true, &SoundManager::setTouchVibration, &SoundManager::isTouchVibrationOn},
        {"sound.vib_miss", false, &SoundManager::setMissVibration, &SoundManager::isMissVibrationOn},
    };
    for (const Switch& s : switches) {
        EXPECT_EQ((sm()->*s.get)(), s.byDefault) << s.key;
        // Has to follow the getter above, because that read is what writes the default into the
        // store.
        EXPECT_EQ(PelrikUserDefaultManager::readValueText(s.key), s.byDefault ? "1" : "0")
            << s.key << ": the first read stores the default";
        (sm()->*s.set)(!s.byDefault);
    }
    // A new process: the stored settings open again and the manager reads them afresh.
    qx::UserDefaults::getInstance()->resetForTesting();
    // The keys are dropped together with the loaded settings, so the stored values must be opened
    // with keys that are built anew.
    CipherKeys::resetForTesting();
    sm()->resetForTesting();
    for (const Switch& s : switches)
        EXPECT_EQ((sm()->*s.get)(), !s.byDefault) << s.key;
}

// A request is queued and judged when the frame runs it. The two types look at their own switch
// alone: a normal effect still plays with the game switch off, and the other way round. The ids
// are looked up in the table of their type, so an unknown id or type stays silent.
TEST_F(Sound, AnEffectPlaysOnlyWhileTheSwitchOfItsTypeIsOnWhenItsTurnComes) {
    struct Case {
        const char* name;
        bool normalOn, gameOn;
        int type, id;
        bool plays;
    } cases[] = {
        {"normal, on", true, true, SoundManager::EFFECT_NORMAL, 0, true},
        {"normal, off", false, true, SoundManager::EFFECT_NORMAL, 0, false},
        {"normal, game off", true, false, SoundManager::EFFECT_NORMAL, 0, true},
        {"game, on", true, true, SoundManager::EFFECT_GAME, kGameEffect, true},
        {"game, off", true, false, SoundManager::EFFECT_GAME, kGameEffect, false},
        {"game, normal off", false, true, SoundManager::EFFECT_GAME, kGameEffect, true},
        {"not registered", true, true, SoundManager::EFFECT_NORMAL, 55, false},
        {"type 0 plays nothing", true, true, SoundManager::EFFECT_ALL, 0, false},
        {"no such type", true, true, 3, 0, false},
    };
    for (const Case& c : cases) {
        // Log and counter are cleared for each row, so that a size of 1 means this row's play.
        audio()->clearPlayLog();
        sm()->clearPlayedEffects();
        // Asked for while everything is on; the switches of the moment it runs decide.
        sm()->setEFFNormal(true);
        sm()->setEFFGame(true);
        sm()->playEffect(c.type, c.id, false, 0.5f);
        // Changed between the request and the frame; a manager that decided at the time of the
        // request would play the rows that expect silence.
        sm()->setEFFNormal(c.normalOn);
        sm()->setEFFGame(c.gameOn);
        frame();
        // Fatal, because the last entry of the log is read below.
        ASSERT_EQ(audio()->getPlayLog().size(), c.plays ? 1u : 0u) << c.name;
        EXPECT_EQ(sm()->effectsPlayed(), c.plays ? 1u : 0u) << c.name;
        if (!c.plays) continue;
        const AudioEngine::PlayRecord& r = audio()->getPlayLog().back();
        EXPECT_EQ(r.name, c.type == SoundManager::EFFECT_GAME ? kSend : kClick) << c.name;
        EXPECT_FALSE(r.loop);
        EXPECT_FLOAT_EQ(r.pitch, 1.f);
        EXPECT_FLOAT_EQ(r.pan, 0.f);
        EXPECT_FLOAT_EQ(r.gain, 0.5f) << "the volume is the play's gain";
        // The manager keeps the handle of the play, which is how pausing and stopping find it
        // later.
        EXPECT_EQ(sm()->getEffectHandle(c.type, c.id), r.handle);
    }
}

// Requests from other threads are collected and carried out by the frame, so the audio engine is
// used from the main thread alone.
TEST_F(Sound, AnEffectAskedForOnAnotherThreadPlaysOnTheMainThreadAtTheNextFrame) {
    std::thread worker([] {
        sm()->playEffect(SoundManager::EFFECT_NORMAL, 0);
        sm()->playDefaultSend();
    });
    // Waiting for the worker fixes the order: its two requests are queued before the one made
    // below.
    worker.join();
    EXPECT_TRUE(audio()->getPlayLog().empty()) << "nothing plays on the asking thread";
    // Not even on the main thread before the frame.
    sm()->playDefaultDelete();
    EXPECT_TRUE(audio()->getPlayLog().empty());
    frame();
    EXPECT_EQ(playedFiles(), (Files{kClick, kSend, kTrack})) << "in the order asked";
    EXPECT_EQ(sm()->lastEffect(), 1);
}

// A missing file can be noticed while preloading, at the first play or when music starts. The test
// takes each of these ways with a file of its own, and repeats the attempts to show that a failure
// is remembered.
TEST_F(Sound, AMissingFileIsNamedOnceAndStaysSilent) {
    sm()->addEffectFile(SoundManager::EFFECT_NORMAL, 40, "sound/no_such_effect.wav");
    sm()->addEffectFile(SoundManager::EFFECT_NORMAL, 41, "sound/never_preloaded.wav");
    qx::test::LogCapture log;
    sm()->preloadEffect(SoundManager::EFFECT_NORMAL, 40);
    // Six failing requests in three rounds, for two files; without the memory of earlier failures
    // the log would grow in every round.
    for (int i = 0; i < 3; ++i) {
        sm()->playEffect(SoundManager::EFFECT_NORMAL, 40);
        sm()->playEffect(SoundManager::EFFECT_NORMAL, 41);
        frame();
    }
    sm()->addBgmFile(101, "sound/no_such_track.mp3", 1.0f);
    sm()->playBgm(101, true);
    // Pausing and resuming must not try the missing track again, which would log another line.
    sm()->pause();
    sm()->resume();
    // Three files, three lines. Counting them and then looking for each name proves that none was
    // named twice.
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_TRUE(log.contains("no_such_effect.wav"));
    EXPECT_TRUE(log.contains("never_preloaded.wav"));
    EXPECT_TRUE(log.contains("no_such_track.mp3"));
    EXPECT_TRUE(audio()->getPlayLog().empty());
    // The other effects are not affected.
    sm()->playDefaultClick();
    frame();
    EXPECT_EQ(playedFiles(), Files{kClick});
}

TEST_F(Sound, PreloadingAndUnloadingFollowTheTablesAndTheirTypes) {
    // Reads the three normal effects first and then the game effect; the types are written as 1
    // and 2. In the first check below just the last value is true, as the game table alone was
    // preloaded.
    auto preloaded = [] {
        return std::vector<bool>{sm()->isEffectPreloaded(1, 0), sm()->isEffectPreloaded(1, 1),
                                 sm()->isEffectPreloaded(1, 2), sm()->isEffectPreloaded(2, kGameEffect)};
    };
    using P = std::vector<bool>;
    sm()->preloadAllEffect(SoundManager::EFFECT_GAME);
    EXPECT_EQ(preloaded(), (P{false, false, false, true}));
    // Asks the engine and not the manager's own notes: a positive length means decoded, a negative
    // one means that the file is not loaded.
    EXPECT_GT(audio()->getEffectDuration(kSend), 0) << "decoded by the engine";
    sm()->preloadAllEffect(SoundManager::EFFECT_ALL);
    EXPECT_EQ(preloaded(), (P{true, true, true, true}));

    // The second argument tells whether the table is emptied too. With false the entries stay and
    // can be preloaded again; the call with true further down removes them.
    sm()->unloadAllEffect(SoundManager::EFFECT_ALL, false);
    EXPECT_EQ(preloaded(), (P{false, false, false, false}));
    EXPECT_LT(audio()->getEffectDuration(kClick), 0) << "released by the engine";
    EXPECT_TRUE(sm()->isEffectRegistered(1, 0)) << "the tables stay";
    sm()->preloadAllEffect(SoundManager::EFFECT_ALL);
    EXPECT_EQ(preloaded(), (P{true, true, true, true})) << "and preload again";

    // One effect: preloading waits for the normal switch, for both types.
    sm()->unloadAllEffect(SoundManager::EFFECT_ALL, false);
    // The normal switch is turned off while the game switch stays on, and even so the game effect
    // is not preloaded.
    sm()->setEFFNormal(false);
    sm()->preloadEffect(SoundManager::EFFECT_GAME, kGameEffect);
    EXPECT_FALSE(sm()->isEffectPreloaded(2, kGameEffect));
    sm()->setEFFNormal(true);
    sm()->preloadEffect(SoundManager::EFFECT_GAME, kGameEffect);
    EXPECT_TRUE(sm()->isEffectPreloaded(2, kGameEffect));

    // Unloading a single effect also takes it out of its table, unlike unloadAllEffect with false.
    sm()->unloadEffect(SoundManager::EFFECT_GAME, kGameEffect);
    EXPECT_FALSE(sm()->isEffectRegistered(2, kGameEffect));
    // After the unloading above, the game effect was the one user of this file still loaded, so
    // the engine must have released it.
    EXPECT_LT(audio()->getEffectDuration(kSend), 0);
    sm()->unloadAllEffect(SoundManager::EFFECT_NORMAL, true);
    EXPECT_FALSE(sm()->isEffectRegistered(1, 0));
    sm()->playDefaultClick();
    frame();
    EXPECT_TRUE(audio()->getPlayLog().empty()) << "an emptied table plays nothing";
}

// Both effects loop so that they are still playing when the steps reach them; a short sound could
// end by itself and hide a wrong state.
TEST_F(Sound, PauseResumeAndStopActOnTheLatestPlayOfTheEffect) {
    sm()->playEffect(SoundManager::EFFECT_GAME, kGameEffect, true, 1.0f);
    sm()->playEffect(SoundManager::EFFECT_NORMAL, 0, true, 1.0f);
    frame();
    const unsigned game = sm()->getEffectHandle(2, kGameEffect), normal = sm()->getEffectHandle(1, 0);
    // A handle of 0 means that nothing was played, and the state checks below would then prove
    // nothing.
    ASSERT_NE(game, 0u);
    ASSERT_NE(normal, 0u);
    // The steps build on each other, so their order matters: resuming needs the pause before it,
    // and stopping ends the effect.
    struct Step {
        void (SoundManager::*op)(int, int);
        State game;
    } steps[] = {{&SoundManager::pauseEffect, State::Paused},
                 {&SoundManager::resumeEffect, State::Playing},
                 {&SoundManager::stopEffect, State::Stopped}};
    for (const Step& s : steps) {
        (sm()->*s.op)(SoundManager::EFFECT_GAME, kGameEffect);
        EXPECT_EQ(audio()->getEffectState(game), s.game);
        EXPECT_EQ(audio()->getEffectState(normal), State::Playing) << "the other effect is untouched";
    }
    // The same id in the other table is another effect.
    sm()->pauseEffect(SoundManager::EFFECT_NORMAL, kGameEffect);
    EXPECT_EQ(audio()->getEffectState(normal), State::Playing);
}

// At 60 frames a second the delay of 0.5 seconds takes 30 frames. After 25 nothing may have
// played; after 33 the timer has fired and the queued effect has had its frame.
TEST_F(Sound, ADelayedEffectPlaysOnceAfterItsDelay) {
    sm()->playEffectWithDelay(SoundManager::EFFECT_NORMAL, 0, 0.5f);
    // Would be due after 6 frames, well within the first 25, so the empty log shows that a second
    // request is dropped while one is pending.
    sm()->playEffectWithDelay(SoundManager::EFFECT_NORMAL, 2, 0.1f); // one pending at a time
    frame(25);                                                       // 0.42 s
    EXPECT_TRUE(audio()->getPlayLog().empty());
    frame(8); // fired, then played at the start of the frame after
    EXPECT_EQ(playedFiles(), Files{kClick});
    // A further second without a new entry: the timer does not repeat.
    frame(60);
    EXPECT_EQ(playedFiles(), Files{kClick});

    // The normal switch stands for both types here.
    sm()->setEFFNormal(false);
    // The game switch is still on, yet the request is not even scheduled, so turning the normal
    // switch on again later would not bring the effect back.
    sm()->playEffectWithDelay(SoundManager::EFFECT_GAME, kGameEffect, 0.1f);
    EXPECT_FALSE(qx::Engine::getInstance()->getScheduler()->isScheduled(SoundManager::kDelayedEffectKey, sm()));
}

// Takes the music through its states one after the other. The blocks depend on what the earlier
// ones left behind, so they cannot be reordered freely.
TEST_F(Sound, MusicStartsOnceAndFollowsItsSwitch) {
    sm()->playBgm(kMusic, true);
    EXPECT_EQ(audio()->getBackgroundMusicName(), kTrack);
    EXPECT_TRUE(audio()->isBackgroundMusicLooping());
    EXPECT_EQ(audio()->getBackgroundMusicState(), State::Playing);
    // A second request for the playing track leaves it alone: were it restarted, the
    // engine's pause below would be undone.
    audio()->pauseBackgroundMusic();
    sm()->playBgm(kMusic, true);
    EXPECT_EQ(audio()->getBackgroundMusicState(), State::Paused);
    audio()->resumeBackgroundMusic();

    // An unknown id stops the music and forgets the current one.
    sm()->playBgm(999, true);
    EXPECT_EQ(audio()->getBackgroundMusicState(), State::Stopped);
    EXPECT_EQ(sm()->getCurrentBgmId(), -1);

    // Switched off: remembered, not played; switched on, resumeBgm starts it.
    sm()->setBGM(false);
    // With the switch off the request still sets the current id; that is what lets resumeBgm start
    // the track after the switch comes back on.
    sm()->playBgm(kMusic, true);
    EXPECT_EQ(audio()->getBackgroundMusicState(), State::Stopped);
    EXPECT_EQ(sm()->getCurrentBgmId(), kMusic);
    EXPECT_FALSE(sm()->isBgmPlaying());
    sm()->setBGM(true);
    sm()->resumeBgm();
    EXPECT_EQ(audio()->getBackgroundMusicState(), State::Playing);
    EXPECT_TRUE(sm()->isBgmPlaying());

    sm()->stopBgm();
    EXPECT_EQ(audio()->getBackgroundMusicState(), State::Stopped);
    EXPECT_FALSE(sm()->isBgmPlaying());
}

// A volume registered with a track takes effect when the track starts: 0.25 for the first. The
// second has -1, which keeps the 0.75 set in between.
TEST_F(Sound, ATracksVolumeReplacesTheCurrentOneUnlessItIsNegative) {
    sm()->addBgmFile(101, kTrack, 0.25f);
    sm()->addBgmFile(102, kClick, -1.0f);
    sm()->playBgm(101, true);
    EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), 0.25f);
    sm()->setBgmVolume(0.75f);
    sm()->playBgm(102, true);
    EXPECT_FLOAT_EQ(sm()->getBgmVolume(), 0.75f);
    EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), 0.75f);
    sm()->pauseBgm();
    // Set on the engine behind the manager's back, so that the 0.75 found after resuming must have
    // been sent again by the manager.
    audio()->setBackgroundMusicVolume(0.1f);
    sm()->resumeBgm();
    EXPECT_FLOAT_EQ(audio()->getBackgroundMusicVolume(), 0.75f) << "resuming sets the current volume again";
}

// pause() has to remember whether it was the one that stopped the music. If the game had paused it
// before, resume() leaves it paused; if music is switched off, there is nothing to bring back. The
// looping effect is paused and resumed in all three cases.
TEST_F(Sound, TheBackgroundPausesMusicAndEffectsAndTheForegroundResumesWhatPlayed) {
    struct Case {
        const char* name;
        bool musicOn;
        bool pausedBefore; // by the game itself
        State musicAfter;
    } cases[] = {
        {"playing", true, false, State::Playing},
        {"paused by the game", true, true, State::Paused},
        {"switched off", false, false, State::Stopped},
    };
    for (const Case& c : cases) {
        // Music and effects of the row before are ended first, so that each row starts from
        // silence.
        sm()->stopBgm();
        sm()->stopAllEffects();
        sm()->setBGM(c.musicOn);
        // In the row with music switched off this just remembers the track, so the music is still
        // stopped after resume().
        sm()->playBgm(kMusic, true);
        if (c.pausedBefore) sm()->pauseBgm();
        sm()->playEffect(SoundManager::EFFECT_NORMAL, 0, true, 1.0f);
        frame();
        const unsigned effect = sm()->getEffectHandle(1, 0);

        sm()->pause();
        EXPECT_NE(audio()->getBackgroundMusicState(), State::Playing) << c.name;
        EXPECT_EQ(audio()->getEffectState(effect), State::Paused) << c.name;
        sm()->resume();
        EXPECT_EQ(audio()->getBackgroundMusicState(), c.musicAfter) << c.name;
        EXPECT_EQ(sm()->isBgmPaused(), c.musicAfter == State::Paused) << c.name;
        EXPECT_EQ(audio()->getEffectState(effect), State::Playing)
            << c.name << ": no effect is left holding its channel";
        // A second foreground changes nothing.
        sm()->pauseBgm();
        sm()->resume();
        EXPECT_NE(audio()->getBackgroundMusicState(), State::Playing) << c.name;
    }
}

// The result of pauseForCover tells the caller whether it caused the pause, and has to be handed
// back to resumeAfterCover. That way a cover opened over paused music does not start it when it
// closes.
TEST_F(Sound, ACoverPausesOnlyMusicThatPlaysAndResumesOnlyWhatItPaused) {
    sm()->playBgm(kMusic, true);
    const bool paused = sm()->pauseForCover();
    EXPECT_TRUE(paused);
    EXPECT_EQ(audio()->getBackgroundMusicState(), State::Paused);
    EXPECT_FALSE(sm()->pauseForCover()) << "already paused";
    // False says that the pause came from elsewhere, so the music stays as it is.
    sm()->resumeAfterCover(false);
    EXPECT_EQ(audio()->getBackgroundMusicState(), State::Paused);
    sm()->resumeAfterCover(paused);
    EXPECT_EQ(audio()->getBackgroundMusicState(), State::Playing);
    sm()->stopBgm();
    // Stopped music cannot be paused, so the caller gets false and later resumes nothing.
    EXPECT_FALSE(sm()->pauseForCover());
}

TEST_F(Sound, TouchVibrationsCloserThanFourHundredthsOfASecondCountOnce) {
    ScopedRecordingHost host;
    // Gives the host a vibration method; the calls are recorded together with their arguments.
    host->answers["playVibration"] = HostValue{};
    double now = 1000.0;
    // The clock reads the local variable, so the test moves time by changing it and needs no
    // waiting.
    sm()->setClockForTesting([&now] { return now; });
    struct Case {
        double gapSeconds;
        std::size_t vibrations;
    } cases[] = {{0.03, 1}, {0.04, 1}, {0.05, 2}, {1.0, 2}};
    for (const Case& c : cases) {
        host->calls.clear();
        // Ten seconds put the first vibration of a row well clear of the last one of the row
        // before, so it counts for certain and the gap decides about the second.
        now += 10;
        sm()->playTouchVibration(30);
        now += c.gapSeconds;
        sm()->playTouchVibration(30);
        EXPECT_EQ(host->calls.size(), c.vibrations) << c.gapSeconds;
    }
    // The signature means one int and no result; the 30 reaches the host unchanged.
    EXPECT_EQ(host->calls.back(), (RecordedHostCall{HostRole::PlatformHelper, "playVibration", "(I)V", {30}}));

    // Miss vibrations: off by default, no rate limit when on.
    host->calls.clear();
    sm()->playMissVibration(200);
    EXPECT_TRUE(host->calls.empty());
    sm()->setMissVibration(true);
    // Two calls at the same moment of the test clock both get through, so the limit for touches
    // does not apply here.
    sm()->playMissVibration(200);
    sm()->playMissVibration(200);
    EXPECT_EQ(host->calls.size(), 2u);
    host->calls.clear();
    sm()->setTouchVibration(false);
    // Moves past the rate limit, so that the silence can come from the switch alone.
    now += 10;
    sm()->playTouchVibration(30);
    EXPECT_TRUE(host->calls.empty());
}

TEST_F(Sound, WithoutAVibratorVibratingDoesNothing) {
    // No host method: the bridge answers "not found" and nothing else happens.
    ScopedRecordingHost host;
    // Touch vibration is on by default, so with this switch both calls pass their checks and reach
    // the host.
    sm()->setMissVibration(true);
    sm()->playTouchVibration(30);
    sm()->playMissVibration(30);
    // Both calls were tried although the first got no answer: a missing method is not remembered.
    EXPECT_EQ(host->calls.size(), 2u);
}

} // namespace
