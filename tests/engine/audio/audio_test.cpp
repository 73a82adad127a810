/*
 * Tests the engine's sound API on two devices: a silent one, where time passes only through update
 * so that endings can be checked by exact sums, and an SDL_mixer one driven by SDL's dummy driver,
 * where audio passes in real time. The base fixture generates its sound files in a temporary
 * folder, adds that folder to the search paths and then calls the virtual initDevice, which picks
 * the device. The engine and FileUtils are singletons shared by the tests, so setup resets the
 * volumes and teardown shuts the engine down and puts the search paths back. Expected times derive
 * from the lengths of the generated files, and log captures check how many messages a failure or
 * fallback gives.
 */
#include "engine/audio/AudioEngine.h"
#include "engine/platform/FileUtils.h"
#include "tests/support/TestSupport.h"
#include <SDL_mixer.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace qx;
using State = AudioEngine::State;

namespace {

// A 16-bit PCM WAV of a sine tone.
void writeWav(const std::string& path, double seconds, int rate = 22050, int channels = 1) {
    // Rounding rather than truncating keeps the frame count exact when the product falls just
    // below an integer: 0.5 s at 22050 Hz gives 11025 frames. Zero seconds gives a well-formed
    // header with an empty data chunk, which is how empty.wav is made.
    const std::uint32_t frames = std::uint32_t(std::lround(seconds * rate));
    const std::uint32_t dataBytes = frames * std::uint32_t(channels) * 2;
    std::ofstream out(path, std::ios::binary);
    // WAV fields are little-endian. Shifting bytes out one at a time gives that order on any host:
    // 0x12345678 goes out as 78 56 34 12.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.put(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](std::uint16_t v) {
        out.put(char(v & 0xFF));
        out.put(char(v >> 8));
    };
    out.write("RIFF", 4);
    // The RIFF size counts what follows this field: 4 bytes for "WAVE", 24 for the fmt chunk with
    // its header, 8 for the data header, then the samples. For the 0.5 s mono beep that is 36 +
    // 22050 = 22086.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(std::uint16_t(channels));
    u32(std::uint32_t(rate));
    // Bytes per second, followed by bytes per frame. These must agree with rate and channels:
    // 44100 Hz stereo gives 176400 and 4.
    u32(std::uint32_t(rate * channels * 2));
    u16(std::uint16_t(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    // Each channel receives the same sample, so both sides of a stereo file are identical and any
    // left-right difference in the output comes from panning. Going through int16_t before
    // uint16_t keeps the two's complement bits of negative samples.
    for (std::uint32_t i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            u16(std::uint16_t(std::int16_t(8000 * std::sin(2 * 3.14159265 * 440 * i / rate))));
}

// The temporary stream is closed at the end of the statement, so the file is complete when the
// function returns. The whole string is written, embedded zero bytes included, provided the caller
// built it with an explicit length.
void writeBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Counts matching lines, not occurrences: a line that holds the text twice adds one.
std::size_t countContaining(const test::LogCapture& log, const std::string& text) {
    std::size_t n = 0;
    for (const std::string& l : log.lines())
        n += l.find(text) != std::string::npos;
    return n;
}

// Sound files in a temp folder that is also a search path, and a freshly initialised engine.
class AudioTest : public ::testing::Test {
protected:
    // Lengths in seconds of the generated files. The update steps in the tests are chosen around
    // these values, so changing one means redoing the sums there.
    static constexpr double kBeep = 0.5, kLong = 2.0, kTune = 1.0;

    void SetUp() override {
        writeWav(dir.file("beep.wav"), kBeep);
        writeWav(dir.file("long.wav"), kLong, 44100, 2);
        writeWav(dir.file("tune.wav"), kTune);
        writeWav(dir.file("empty.wav"), 0);
        writeBytes(dir.file("text.wav"), "this is not a sound file at all");
        // The explicit length of 16 is needed because the literal holds zero bytes; without it the
        // string would stop after the fifth character. The result starts like a WAV but has junk
        // where the fmt chunk's size and fields belong.
        writeBytes(dir.file("broken.wav"), std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + "garbage");
        writeBytes(dir.file("text.mp3"), "hello");
        // Must be read before the temporary folder is added, since teardown restores exactly this
        // list.
        savedSearchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(dir.path(), true);
        audio = AudioEngine::getInstance();
        // Volumes outlive a device, so a value left by an earlier test would otherwise carry over
        // into this one.
        audio->setEffectsVolume(1);
        audio->setBackgroundMusicVolume(1);
        initDevice();
    }
    void TearDown() override {
        audio->shutdown();
        FileUtils::getInstance()->setSearchPaths(savedSearchPaths);
    }
    // Called from SetUp rather than a constructor, so that an override in a derived fixture is the
    // one that runs. The result of init tells whether sound is audible, hence false when silence
    // is requested.
    virtual void initDevice() { EXPECT_FALSE(audio->init(true)); }

    test::TempDir dir;
    std::vector<std::string> savedSearchPaths;
    AudioEngine* audio = nullptr;
};

using SilentAudio = AudioTest;

// Played time adds up across a pause: 0.3 s before it, then 0.15 s (0.45 in all, still short of
// 0.5) and 0.1 s, which passes the end. The 10 s in between would have ended the beep many times
// over if paused time counted.
TEST_F(SilentAudio, EffectHandleGoesThroughPauseResumeAndEndsAfterItsDuration) {
    ASSERT_TRUE(audio->isSilent());
    EXPECT_DOUBLE_EQ(audio->getEffectDuration("beep.wav"), -1); // nothing decoded yet
    unsigned h = audio->playEffect("beep.wav");
    ASSERT_NE(h, 0u);
    EXPECT_NEAR(audio->getEffectDuration("beep.wav"), kBeep, 1e-6);
    EXPECT_EQ(audio->getEffectState(h), State::Playing);

    audio->update(0.3f);
    audio->pauseEffect(h);
    EXPECT_EQ(audio->getEffectState(h), State::Paused);
    audio->update(10.f); // paused time does not count
    EXPECT_EQ(audio->getEffectState(h), State::Paused);
    audio->pauseEffect(h); // twice is harmless
    audio->resumeEffect(h);
    EXPECT_EQ(audio->getEffectState(h), State::Playing);
    audio->update(0.15f);
    EXPECT_EQ(audio->getEffectState(h), State::Playing);
    audio->update(0.1f); // 0.55 s played in all
    EXPECT_EQ(audio->getEffectState(h), State::Stopped);
    EXPECT_EQ(audio->getActiveEffectCount(), 0u);

    // Stopped by hand; a stopped handle cannot be revived.
    unsigned h2 = audio->playEffect("beep.wav");
    audio->stopEffect(h2);
    EXPECT_EQ(audio->getEffectState(h2), State::Stopped);
    audio->resumeEffect(h2);
    audio->pauseEffect(h2);
    EXPECT_EQ(audio->getEffectState(h2), State::Stopped);
    // Zero is the result of a failed play and h2 + 1000 has not been handed out. Both read as
    // Stopped, so a caller may query any number without checking it first.
    EXPECT_EQ(audio->getEffectState(0), State::Stopped);
    EXPECT_EQ(audio->getEffectState(h2 + 1000), State::Stopped);
}

TEST_F(SilentAudio, AllEffectsPauseResumeAndStopTogether) {
    unsigned a = audio->playEffect("beep.wav");
    unsigned b = audio->playEffect("long.wav", true);
    unsigned c = audio->playEffect(dir.file("long.wav")); // a full path works as a name
    ASSERT_TRUE(a && b && c);
    audio->pauseEffect(c);
    audio->pauseAllEffects();
    for (unsigned h : {a, b, c})
        EXPECT_EQ(audio->getEffectState(h), State::Paused);
    // Five seconds exceeds the lengths of both files, so three active effects afterwards prove
    // that the pause held their clocks, including that of the non-looping c.
    audio->update(5.f);
    EXPECT_EQ(audio->getActiveEffectCount(), 3u);

    // Also the one paused on its own resumes.
    audio->resumeAllEffects();
    for (unsigned h : {a, b, c})
        EXPECT_EQ(audio->getEffectState(h), State::Playing);
    // One second is past the 0.5 s beep and half of the 2 s c; b would outlast any step because it
    // loops.
    audio->update(1.f); // beep ends, the others go on
    EXPECT_EQ(audio->getEffectState(a), State::Stopped);
    EXPECT_EQ(audio->getEffectState(b), State::Playing);
    EXPECT_EQ(audio->getEffectState(c), State::Playing);

    audio->stopAllEffects();
    for (unsigned h : {a, b, c})
        EXPECT_EQ(audio->getEffectState(h), State::Stopped);
    EXPECT_EQ(audio->getActiveEffectCount(), 0u);
}

TEST_F(SilentAudio, HandlesAreUniqueAndAnEndedHandleNeverControlsTheNextSoundOnItsChannel) {
    unsigned first = audio->playEffect("beep.wav");
    audio->update(1.f); // ended: its channel is free again
    ASSERT_EQ(audio->getEffectState(first), State::Stopped);

    unsigned second = audio->playEffect("long.wav", true); // takes the freed channel
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    // The old handle must not be resolved by channel alone: that channel now belongs to second,
    // which has to keep playing through both the pause and the stop.
    audio->pauseEffect(first);
    EXPECT_EQ(audio->getEffectState(second), State::Playing);
    audio->stopEffect(first);
    EXPECT_EQ(audio->getEffectState(second), State::Playing);
    audio->stopEffect(second);

    // The same holds when the first play was stopped rather than ended.
    unsigned third = audio->playEffect("beep.wav");
    audio->stopEffect(third);
    unsigned fourth = audio->playEffect("beep.wav");
    audio->pauseEffect(third);
    EXPECT_EQ(audio->getEffectState(fourth), State::Playing);

    // Starts with the four handles already used, so a repeat of one of those is caught too. Insert
    // reports false for a number already present.
    std::set<unsigned> seen{first, second, third, fourth};
    for (int i = 0; i < 200; ++i) {
        unsigned h = audio->playEffect("beep.wav");
        ASSERT_NE(h, 0u);
        EXPECT_TRUE(seen.insert(h).second) << "handle " << h << " handed out twice";
        // A beep needs three of these 0.2 s steps to end, so about nine overlap at a time while
        // earlier ones free their channels. That mixes reused channels with busy ones during the
        // 200 plays.
        if (i % 3 == 0) audio->update(0.2f);
    }
}

TEST_F(SilentAudio, LoopingEffectsNeverEndAndTheLogKeepsTheLoopFlag) {
    unsigned looped = audio->playEffect("beep.wav", true);
    unsigned once = audio->playEffect("beep.wav", false);
    // Long enough for 200 rounds of the beep, so the looping play is tested well past its natural
    // end.
    audio->update(100.f);
    EXPECT_EQ(audio->getEffectState(looped), State::Playing);
    EXPECT_EQ(audio->getEffectState(once), State::Stopped);

    // Entries stand in the order of the plays and stay after the effect has ended: the second one
    // is already Stopped here.
    const auto& log = audio->getPlayLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].handle, looped);
    EXPECT_TRUE(log[0].loop);
    EXPECT_EQ(log[0].name, "beep.wav");
    EXPECT_EQ(log[1].handle, once);
    EXPECT_FALSE(log[1].loop);
    audio->clearPlayLog();
    EXPECT_TRUE(audio->getPlayLog().empty());
}

// The gain serves as a stamp of the play's index. With 5 plays more than the capacity, the entries
// for indices 0 to 4 are dropped and the front one is index 5, with gain 0.05.
TEST_F(SilentAudio, PlayLogKeepsTheMostRecentPlays) {
    const std::size_t extra = 5;
    unsigned last = 0;
    for (std::size_t i = 0; i < AudioEngine::kPlayLogCapacity + extra; ++i) {
        last = audio->playEffect("beep.wav", false, 1.f, 0.f, (i % 100) / 100.f);
        ASSERT_NE(last, 0u);
        // Ends the last hundred beeps so that their channels can be used again. Up to 100 play at
        // once before this, so the test relies on kMaxChannels being at least 100; otherwise a
        // play would return 0.
        if (i % 100 == 99) audio->update(1.f);
    }
    const auto& log = audio->getPlayLog();
    ASSERT_EQ(log.size(), AudioEngine::kPlayLogCapacity);
    EXPECT_EQ(log.back().handle, last);
    EXPECT_FLOAT_EQ(log.front().gain, extra / 100.f); // the oldest ones went first
}

// The first three values go into playEffect and the last three are what the play log should hold.
// The cases are written positionally, so the order of the fields matters.
struct PlayParams {
    float pitch, pan, gain;
    float wantPitch, wantPan, wantGain;
};

class SilentAudioParams : public SilentAudio, public ::testing::WithParamInterface<PlayParams> {};

TEST_P(SilentAudioParams, LogRecordsTheValuesActuallyUsed) {
    const PlayParams& p = GetParam();
    unsigned h = audio->playEffect("beep.wav", false, p.pitch, p.pan, p.gain);
    ASSERT_NE(h, 0u);
    ASSERT_EQ(audio->getPlayLog().size(), 1u);
    const AudioEngine::PlayRecord& r = audio->getPlayLog().back();
    EXPECT_EQ(r.handle, h);
    EXPECT_FLOAT_EQ(r.pitch, p.wantPitch);
    EXPECT_FLOAT_EQ(r.pan, p.wantPan);
    EXPECT_FLOAT_EQ(r.gain, p.wantGain);
    // The silent length follows the pitch actually used.
    EXPECT_NEAR(audio->getEffectDuration("beep.wav", p.pitch), kBeep / p.wantPitch, 1e-6);
}

// NaN compares false with everything, so a plain range check does not catch it and it needs a case
// of its own.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// The cases pin the ranges: pitch 0.25 to 4, pan -1 to 1, gain 0 to 1. A negative pitch is raised
// to the lower bound like any other value below it.
INSTANTIATE_TEST_SUITE_P(Cases, SilentAudioParams,
                         ::testing::Values(PlayParams{1, 0, 1, 1, 0, 1}, //
                                           PlayParams{1.5f, -0.5f, 0.25f, 1.5f, -0.5f, 0.25f},
                                           PlayParams{1.234f, 0, 1, 1.23f, 0, 1},   // pitch in 0.01 steps
                                           PlayParams{10, 3, 7, 4, 1, 1},           // above the ranges
                                           PlayParams{0.01f, -3, -1, 0.25f, -1, 0}, // below the ranges
                                           PlayParams{-2, 0, 1, 0.25f, 0, 1},
                                           PlayParams{kNaN, kNaN, kNaN, 1, 0, 1})); // NaN: defaults

// Two plays of one file run on separate lengths: 0.5 / 2 = 0.25 s and 0.5 / 0.5 = 1 s. The steps
// add up to 0.2, 0.3, 0.9 and 1.1 s, one on each side of either end.
TEST_F(SilentAudio, PitchChangesHowLongAnEffectPlays) {
    unsigned fast = audio->playEffect("beep.wav", false, 2.f);
    unsigned slow = audio->playEffect("beep.wav", false, 0.5f);
    audio->update(0.2f);
    EXPECT_EQ(audio->getEffectState(fast), State::Playing);
    audio->update(0.1f); // 0.3 s > 0.25 s
    EXPECT_EQ(audio->getEffectState(fast), State::Stopped);
    audio->update(0.6f); // 0.9 s < 1 s
    EXPECT_EQ(audio->getEffectState(slow), State::Playing);
    audio->update(0.2f);
    EXPECT_EQ(audio->getEffectState(slow), State::Stopped);
}

// NaN becomes 0 here, unlike the gain of a single play, where it becomes the default of 1.
TEST_F(SilentAudio, VolumesAreClampedToZeroToOne) {
    const struct {
        float in, want;
    } cases[] = {{0.3f, 0.3f}, {1.5f, 1.f}, {-0.5f, 0.f}, {1.f, 1.f}, {0.f, 0.f}, {kNaN, 0.f}};
    for (const auto& c : cases) {
        audio->setEffectsVolume(c.in);
        EXPECT_FLOAT_EQ(audio->getEffectsVolume(), c.want) << c.in;
        audio->setBackgroundMusicVolume(c.in);
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), c.want) << c.in;
    }
    // Volumes survive a new device.
    audio->setEffectsVolume(0.4f);
    audio->init(true);
    EXPECT_FLOAT_EQ(audio->getEffectsVolume(), 0.4f);
}

// The looping long.wav is a witness: it starts before the failures and must still be the sole
// active effect, and the sole entry in the play log, after them.
TEST_F(SilentAudio, BadFilesGiveHandleZeroAndOneMessageEach) {
    unsigned good = audio->playEffect("long.wav", true);
    const char* bad[] = {"missing.wav", "text.wav", "broken.wav", "empty.wav", "text.mp3", ""};
    for (const char* name : bad) {
        // A new capture for each name, so the counts start from zero every time round.
        test::LogCapture log;
        EXPECT_EQ(audio->playEffect(name), 0u) << name;
        EXPECT_EQ(countContaining(log, "[audio]"), 1u) << name;
        EXPECT_TRUE(log.contains(std::string("'") + name + "'")) << name;
        // Asking again after the failed play fails again and logs again, which brings the count to
        // two: a failure is reported on each request, not just the first.
        EXPECT_FALSE(audio->preloadEffect(name)) << name;
        EXPECT_EQ(countContaining(log, "[audio]"), 2u) << name;
    }
    test::LogCapture log;
    EXPECT_FALSE(audio->playBackgroundMusic("missing.mp3", true));
    EXPECT_FALSE(audio->playBackgroundMusic("text.mp3", true));
    EXPECT_FALSE(audio->preloadBackgroundMusic("broken.wav"));
    // One message for each of the three calls above, whether the file was absent or could not be
    // decoded.
    EXPECT_EQ(countContaining(log, "[audio]"), 3u);
    EXPECT_TRUE(log.contains("file not found"));
    // Nothing else changed.
    EXPECT_EQ(audio->getEffectState(good), State::Playing);
    EXPECT_EQ(audio->getPlayLog().size(), 1u);
    EXPECT_EQ(audio->getActiveEffectCount(), 1u);
    EXPECT_EQ(audio->getBackgroundMusicState(), State::Stopped);
}

// The effects loop so that no channel is freed while the pool fills. One play beyond
// kInitialChannels doubles the pool, and further plays grow it until it stands at exactly
// kMaxChannels.
TEST_F(SilentAudio, ChannelsGrowWhenAllAreBusyUpToTheLimit) {
    EXPECT_EQ(audio->getChannelCount(), AudioEngine::kInitialChannels);
    std::vector<unsigned> handles;
    for (int i = 0; i < AudioEngine::kInitialChannels + 1; ++i)
        handles.push_back(audio->playEffect("beep.wav", true));
    EXPECT_EQ(audio->getChannelCount(), 2 * AudioEngine::kInitialChannels);
    for (int i = AudioEngine::kInitialChannels + 1; i < AudioEngine::kMaxChannels; ++i)
        handles.push_back(audio->playEffect("beep.wav", true));
    EXPECT_EQ(audio->getChannelCount(), AudioEngine::kMaxChannels);
    // Growing the pool must leave the effects that were already playing undisturbed.
    for (unsigned h : handles)
        ASSERT_EQ(audio->getEffectState(h), State::Playing);

    {
        test::LogCapture log;
        // With every channel taken the new play is refused; no running effect is cut off to make
        // room for it.
        EXPECT_EQ(audio->playEffect("beep.wav"), 0u);
        EXPECT_TRUE(log.contains("busy"));
    }
    // Freeing any one channel is enough for the next play, which brings the active count back to
    // the limit.
    audio->stopEffect(handles[10]);
    unsigned h = audio->playEffect("beep.wav");
    EXPECT_NE(h, 0u);
    EXPECT_EQ(audio->getActiveEffectCount(), std::size_t(AudioEngine::kMaxChannels));
}

TEST_F(SilentAudio, UnloadingAnEffectStopsItsPlaysAtEveryPitchOnly) {
    unsigned a = audio->playEffect("beep.wav", true);
    unsigned b = audio->playEffect("beep.wav", true, 1.5f);
    unsigned other = audio->playEffect("long.wav", true);
    // Shows that the length at this pitch is known beforehand, so the -1 further down is a result
    // of the unload.
    ASSERT_GT(audio->getEffectDuration("beep.wav", 1.5f), 0);
    audio->unloadEffect("beep.wav");
    EXPECT_EQ(audio->getEffectState(a), State::Stopped);
    EXPECT_EQ(audio->getEffectState(b), State::Stopped);
    EXPECT_EQ(audio->getEffectState(other), State::Playing);
    EXPECT_DOUBLE_EQ(audio->getEffectDuration("beep.wav", 1.5f), -1);
    EXPECT_DOUBLE_EQ(audio->getEffectDuration("beep.wav"), -1);
    // Plays again after reloading.
    EXPECT_NE(audio->playEffect("beep.wav"), 0u);
    audio->unloadAllEffects();
    EXPECT_EQ(audio->getEffectState(other), State::Stopped);
    EXPECT_DOUBLE_EQ(audio->getEffectDuration("long.wav"), -1);
}

TEST_F(SilentAudio, CompressedFilesAreAcceptedWithUnknownLength) {
    // The silent device recognises these by their first bytes; it cannot tell their length,
    // so an effect ends at the next update and music plays until stopped.
    writeBytes(dir.file("hit.ogg"), std::string("OggS\0\x02", 6) + std::string(64, '\0'));
    writeBytes(dir.file("bgm.mp3"), std::string("ID3\x04", 4) + std::string(64, '\0'));
    unsigned h = audio->playEffect("hit.ogg");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(audio->getEffectState(h), State::Playing);
    // A step of zero seconds is enough to end an effect of unknown length, yet it still reads as
    // Playing between the play and this call.
    audio->update(0);
    EXPECT_EQ(audio->getEffectState(h), State::Stopped);

    ASSERT_TRUE(audio->playBackgroundMusic("bgm.mp3", false));
    audio->update(1000.f);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

TEST_F(SilentAudio, MusicPlaysPausesResumesAndStops) {
    EXPECT_EQ(audio->getBackgroundMusicName(), "");
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // Pause and resume without music do nothing.
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    EXPECT_EQ(audio->getBackgroundMusicState(), State::Stopped);

    ASSERT_TRUE(audio->preloadBackgroundMusic("tune.wav"));
    ASSERT_TRUE(audio->playBackgroundMusic("tune.wav", true));
    EXPECT_EQ(audio->getBackgroundMusicName(), "tune.wav");
    EXPECT_TRUE(audio->isBackgroundMusicLooping());
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->update(100.f); // looping
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());

    audio->pauseBackgroundMusic();
    EXPECT_EQ(audio->getBackgroundMusicState(), State::Paused);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_EQ(audio->getBackgroundMusicState(), State::Playing);
    audio->stopBackgroundMusic();
    EXPECT_EQ(audio->getBackgroundMusicState(), State::Stopped);
    audio->resumeBackgroundMusic(); // a stopped track stays stopped
    EXPECT_EQ(audio->getBackgroundMusicState(), State::Stopped);
    // Stopping keeps the name, so the name alone does not tell whether music is playing; the state
    // does.
    EXPECT_EQ(audio->getBackgroundMusicName(), "tune.wav");

    // Once through: ends after its length, not counting paused time.
    ASSERT_TRUE(audio->playBackgroundMusic("tune.wav", false));
    EXPECT_FALSE(audio->isBackgroundMusicLooping());
    // 0.6 s and the later 0.5 s make 1.1 s of a 1 s track. The 5 s spent paused in between would
    // have ended it early if they counted.
    audio->update(0.6f);
    audio->pauseBackgroundMusic();
    audio->update(5.f);
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->update(0.5f);
    EXPECT_EQ(audio->getBackgroundMusicState(), State::Stopped);

    // Another track replaces the current one; a failing one leaves it alone.
    ASSERT_TRUE(audio->playBackgroundMusic("long.wav", true));
    EXPECT_EQ(audio->getBackgroundMusicName(), "long.wav");
    test::LogCapture log;
    EXPECT_FALSE(audio->playBackgroundMusic("missing.wav", true));
    EXPECT_TRUE(log.contains("missing.wav"));
    EXPECT_EQ(audio->getBackgroundMusicName(), "long.wav");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
}

TEST_F(SilentAudio, UseBeforeInitWarnsOnceAndPlaysSilently) {
    // Undoes the fixture's init. The state query and the update that follow must cope without a
    // device; the first play then brings up the silent one by itself, and the second play adds no
    // further warning.
    audio->shutdown();
    EXPECT_FALSE(audio->isInitialized());
    EXPECT_EQ(audio->getEffectState(1), State::Stopped);
    audio->update(1.f);
    test::LogCapture log;
    unsigned h = audio->playEffect("beep.wav");
    EXPECT_NE(h, 0u);
    EXPECT_NE(audio->playEffect("beep.wav"), 0u);
    EXPECT_TRUE(audio->isSilent());
    EXPECT_EQ(countContaining(log, "before init"), 1u);
}

TEST_F(SilentAudio, AnUnavailableDeviceFallsBackToSilenceWithOneWarning) {
    const char* was = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the text that getenv returned. Afterwards the pointer
    // serves just to tell whether the variable was set at all.
    const std::string saved = was ? was : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    test::LogCapture log;
    const bool audible = audio->init(false);
    // Restored before the checks, since a failing ASSERT leaves the test at once and the bad
    // driver name would then reach later tests.
    if (was)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(audible);
    EXPECT_TRUE(audio->isSilent());
    // Counts every captured line, not just those with the audio tag, so a second message of any
    // kind fails the test.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("cannot open the audio device"));
    unsigned h = audio->playEffect("beep.wav");
    EXPECT_NE(h, 0u);
    EXPECT_EQ(audio->getEffectState(h), State::Playing);
}

// SDL's dummy driver (SDL_AUDIODRIVER=dummy in the test environment) gives a real mixer with
// no sound card: these cases run the SDL2_mixer path.
class MixerAudio : public AudioTest {
protected:
    void initDevice() override {
        // The final 0 keeps a driver that the environment has already chosen; "dummy" applies when
        // the variable is not set.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        test::LogCapture log; // an unavailable MP3 decoder would be a warning, not a failure
        // A fatal failure during SetUp makes the test framework skip the test body, so the tests
        // below can rely on an open mixer. The first captured line is shown as the reason.
        ASSERT_TRUE(audio->init(false)) << (log.lines().empty() ? "" : log.lines().front());
    }
};

TEST_F(MixerAudio, PlaysPitchedAndPannedEffectsByHandle) {
    ASSERT_FALSE(audio->isSilent());
    unsigned h = audio->playEffect("beep.wav", false, 1.5f, -0.7f, 0.8f);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(audio->getEffectState(h), State::Playing);
    // The chunk is converted to 44.1 kHz stereo; its resampled copy lasts 1 / 1.5 as long.
    const double base = audio->getEffectDuration("beep.wav");
    const double pitched = audio->getEffectDuration("beep.wav", 1.5f);
    // The tolerance is loose because the conversion may change the frame count slightly. The
    // pitched length is compared with the converted base instead of kBeep, which allows a margin
    // of two frames, about 45 microseconds.
    EXPECT_NEAR(base, kBeep, 0.01);
    EXPECT_NEAR(pitched, base / 1.5, 2.0 / 44100);
    const AudioEngine::PlayRecord& r = audio->getPlayLog().back();
    EXPECT_FLOAT_EQ(r.pitch, 1.5f);
    EXPECT_FLOAT_EQ(r.pan, -0.7f);
    EXPECT_FLOAT_EQ(r.gain, 0.8f);

    audio->pauseEffect(h);
    EXPECT_EQ(audio->getEffectState(h), State::Paused);
    audio->resumeEffect(h);
    EXPECT_EQ(audio->getEffectState(h), State::Playing);
    audio->stopEffect(h);
    EXPECT_EQ(audio->getEffectState(h), State::Stopped);

    unsigned looped = audio->playEffect("long.wav", true, 0.75f, 1.f);
    unsigned other = audio->playEffect("beep.wav", true);
    audio->setEffectsVolume(0.5f);
    audio->pauseAllEffects();
    EXPECT_EQ(audio->getEffectState(looped), State::Paused);
    EXPECT_EQ(audio->getEffectState(other), State::Paused);
    audio->resumeAllEffects();
    // The channel h once had may now belong to one of the two newer plays.
    audio->stopEffect(h); // the old handle leaves the new plays alone
    EXPECT_EQ(audio->getEffectState(looped), State::Playing);
    EXPECT_EQ(audio->getEffectState(other), State::Playing);
    audio->stopAllEffects();
    EXPECT_EQ(audio->getActiveEffectCount(), 0u);

    test::LogCapture log;
    EXPECT_EQ(audio->playEffect("text.wav"), 0u);
    EXPECT_EQ(countContaining(log, "[audio]"), 1u);
}

// Collects what the mixer sends to the device (16-bit stereo frames).
struct OutputCapture {
    // Guards samples: SDL runs collect on its audio thread while the test thread reads in next.
    std::mutex mutex;
    std::vector<std::int16_t> samples;
    // Has the signature that Mix_SetPostMix expects, and receives the final mix after volume and
    // panning. The length is in bytes, so 8192 bytes are 4096 samples or 2048 stereo frames.
    static void SDLCALL collect(void* self, Uint8* stream, int len) {
        auto* c = static_cast<OutputCapture*>(self);
        const auto* s = reinterpret_cast<const std::int16_t*>(stream);
        std::lock_guard<std::mutex> lock(c->mutex);
        c->samples.insert(c->samples.end(), s, s + len / 2);
    }
    // Forgets what was mixed so far and waits (bounded: the dummy driver mixes in real time)
    // for `frames` frames from the first sound on, after skipping `skip` frames.
    std::vector<std::int16_t> next(std::size_t frames, std::size_t skip = 0) {
        {
            // The lock has its own scope so that it is released before the sleeps below; holding
            // it there would block the audio thread and no samples would arrive.
            std::lock_guard<std::mutex> lock(mutex);
            samples.clear();
        }
        // Gives up after 500 waits of 10 ms, about 5 s, and returns an empty vector, which callers
        // detect by its size.
        for (int i = 0; i < 500; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::lock_guard<std::mutex> lock(mutex);
            auto first = std::find_if(samples.begin(), samples.end(), [](std::int16_t v) { return v != 0; });
            // The first non-zero sample may be a right one, at an odd index. Clearing the lowest
            // bit moves back to the start of its frame, such as 7 to 6, so left samples stay at
            // even positions. Skip counts frames, hence the factor of two.
            const std::size_t begin = (std::size_t(first - samples.begin()) & ~std::size_t(1)) + 2 * skip;
            // While there is just silence, begin equals the sample count and the test fails, so
            // the loop goes on waiting.
            if (samples.size() >= begin + 2 * frames)
                return {samples.begin() + std::ptrdiff_t(begin), samples.begin() + std::ptrdiff_t(begin + 2 * frames)};
        }
        return {};
    }
};

// Peaks are absolute sample values on the 16-bit scale; the frequency is an estimate taken from
// the left channel.
struct Measured {
    int leftPeak = 0, rightPeak = 0;
    double leftHz = 0;
};

Measured measure(const std::vector<std::int16_t>& out) {
    Measured m;
    int crossings = 0;
    for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
        // Widened to int before abs, because the magnitude of -32768 does not fit in 16 bits.
        m.leftPeak = std::max(m.leftPeak, std::abs(int(out[i])));
        m.rightPeak = std::max(m.rightPeak, std::abs(int(out[i + 1])));
        // Compares each left sample with the one a frame earlier; zero counts as positive.
        if (i >= 2 && (out[i - 2] < 0) != (out[i] < 0)) ++crossings;
    }
    // A tone crosses zero twice per cycle. 22050 frames last 0.5 s, so 660 crossings give 660 / 2
    // / 0.5 = 660 Hz. The output must not be empty, or the duration would be zero; the caller
    // checks the size first.
    m.leftHz = crossings / 2.0 / (double(out.size() / 2) / 44100);
    return m;
}

TEST_F(MixerAudio, OutputHasThePitchPanAndVolumeAsked) {
    OutputCapture capture;
    Mix_SetPostMix(&OutputCapture::collect, &capture);
    // long.wav: a 440 Hz tone of amplitude 8000 in both channels.
    unsigned h = audio->playEffect("long.wav", true, 1.5f, -1.f, 0.8f);
    ASSERT_NE(h, 0u);
    const std::vector<std::int16_t> first = capture.next(22050);
    // The effects volume applies to a playing effect at once (skip what was mixed before).
    audio->setEffectsVolume(0.5f);
    // Audio mixed at the old volume can still arrive after the buffer is cleared, so 4096 frames,
    // about 93 ms, are dropped. The 8192 that are kept span over a hundred cycles at 660 Hz,
    // plenty to reach the peak.
    const std::vector<std::int16_t> quieter = capture.next(8192, 4096);
    // Unhooked before the size checks, because a failing ASSERT returns and would destroy capture
    // while the mixer still held its address.
    Mix_SetPostMix(nullptr, nullptr);
    ASSERT_EQ(first.size(), 2u * 22050) << "the mixer produced too little output";
    ASSERT_EQ(quieter.size(), 2u * 8192) << "the mixer produced too little output";

    const Measured m = measure(first);
    // Expected figures: nothing on the right, a left peak of 6400 within 400 and 660 Hz within
    // about 20. At half the effects volume the peak falls to 3200 within 400.
    EXPECT_EQ(m.rightPeak, 0) << "hard left leaves the right channel silent";
    EXPECT_NEAR(m.leftPeak, 8000 * 0.8, 8000 * 0.05) << "gain 0.8";
    EXPECT_NEAR(m.leftHz, 440 * 1.5, 440 * 1.5 * 0.03) << "pitch 1.5";
    EXPECT_NEAR(measure(quieter).leftPeak, 8000 * 0.8 * 0.5, 8000 * 0.05) << "gain 0.8 at volume 0.5";
}

TEST_F(MixerAudio, AnEffectEndsOnTheMixersClock) {
    // 0.02 s is 441 frames; at pitch 2 the play lasts about 10 ms, so the wait below is normally
    // short.
    writeWav(dir.file("blip.wav"), 0.02);
    unsigned h = audio->playEffect("blip.wav", false, 2.f);
    ASSERT_NE(h, 0u);
    // The dummy driver consumes audio in real time. Wait (bounded) asking the mixer only, so
    // that the engine learns of the end no earlier than at the next play.
    for (int i = 0; i < 500 && Mix_Playing(-1) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait may also run out, so this confirms that the blip really ended before the rest
    // relies on it.
    ASSERT_EQ(Mix_Playing(-1), 0);
    // The freed channel takes the next play, which the old handle cannot touch.
    unsigned next = audio->playEffect("long.wav", true);
    ASSERT_NE(next, 0u);
    audio->pauseEffect(h);
    audio->stopEffect(h);
    EXPECT_EQ(audio->getEffectState(next), State::Playing);
    EXPECT_EQ(audio->getEffectState(h), State::Stopped);
    EXPECT_EQ(audio->getActiveEffectCount(), 1u);
    // And update notices an end too.
    unsigned blip = audio->playEffect("blip.wav");
    // The looping effect keeps one channel busy, so the wait is for the count to drop to one, not
    // to zero.
    for (int i = 0; i < 500 && Mix_Playing(-1) > 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The step is shorter than the 0.02 s blip, so the end must come from the mixer and not from
    // adding up update time.
    audio->update(0.01f);
    EXPECT_EQ(audio->getEffectState(blip), State::Stopped);
    EXPECT_EQ(audio->getActiveEffectCount(), 1u);
}

TEST_F(MixerAudio, MusicPlaysPausesResumesAndStops) {
    ASSERT_TRUE(audio->playBackgroundMusic("tune.wav", true));
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->setBackgroundMusicVolume(0.5f);
    audio->pauseBackgroundMusic();
    EXPECT_EQ(audio->getBackgroundMusicState(), State::Paused);
    audio->resumeBackgroundMusic();
    EXPECT_EQ(audio->getBackgroundMusicState(), State::Playing);
    ASSERT_TRUE(audio->playBackgroundMusic("long.wav", false));
    EXPECT_EQ(audio->getBackgroundMusicName(), "long.wav");
    ASSERT_TRUE(audio->playBackgroundMusic("long.wav", false)); // again from the start
    // This track does not loop but lasts 2 s of real time, so it is still running when asked
    // straight after the start.
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    test::LogCapture log;
    EXPECT_FALSE(audio->playBackgroundMusic("text.mp3", true));
    EXPECT_EQ(countContaining(log, "[audio]"), 1u);
}

TEST_F(MixerAudio, ARemovedDeviceHandsOverToTheSilentDeviceWithOneWarning) {
    struct Case {
        const char* name;
        State music;
    } cases[] = {{"playing", State::Playing}, {"paused", State::Paused}, {"stopped", State::Stopped}};
    for (const Case& c : cases) {
        // Reopens the mixer each time round, because the previous case left the engine on the
        // silent device.
        ASSERT_TRUE(audio->init(false));
        audio->setBackgroundMusicVolume(0.5f);
        ASSERT_TRUE(audio->playBackgroundMusic("tune.wav", true));
        // The track is started first in every case, so that a name and a loop flag exist to be
        // carried over even when it is paused or stopped.
        if (c.music == State::Paused) audio->pauseBackgroundMusic();
        if (c.music == State::Stopped) audio->stopBackgroundMusic();
        const unsigned looping = audio->playEffect("beep.wav", true);
        ASSERT_NE(looping, 0u);

        // Starts after the setup, so the single line expected below can only come from the two
        // loss calls.
        test::LogCapture log;
        audio->onDeviceLost();
        audio->onDeviceLost(); // said once
        EXPECT_TRUE(audio->isSilent()) << c.name;
        ASSERT_EQ(log.lines().size(), 1u) << c.name;
        EXPECT_TRUE(log.contains("removed")) << c.name;
        EXPECT_EQ(audio->getBackgroundMusicName(), "tune.wav") << c.name;
        EXPECT_TRUE(audio->isBackgroundMusicLooping()) << c.name;
        EXPECT_EQ(audio->getBackgroundMusicState(), c.music) << c.name;
        EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 0.5f) << c.name;
        // This effect loops and would not end by itself, so Stopped shows that effects are
        // dropped, whereas the music keeps its state.
        EXPECT_EQ(audio->getEffectState(looping), State::Stopped) << c.name << ": its channel went with the device";
        // Play goes on, on the silent device's clock.
        const unsigned h = audio->playEffect("beep.wav");
        ASSERT_NE(h, 0u) << c.name;
        EXPECT_EQ(audio->getEffectState(h), State::Playing) << c.name;
        // 0.6 s passes the end of the 0.5 s beep. The stepped clock decides this, with no waiting
        // in real time.
        audio->update(float(kBeep) + 0.1f);
        EXPECT_EQ(audio->getEffectState(h), State::Stopped) << c.name;
        // Paused music must be able to continue on the new device, stopped music stays stopped,
        // and for playing music the call changes nothing.
        audio->resumeBackgroundMusic();
        EXPECT_EQ(audio->getBackgroundMusicState(), c.music == State::Stopped ? State::Stopped : State::Playing);
    }
}

} // namespace
