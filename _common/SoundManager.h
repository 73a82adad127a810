#pragma once
// Effects, background music and vibration by id. The app registers its files at start-up
// (appCustomizeInfo::initAudioResource); callers then name sounds by id only. Playback goes
// through the engine's AudioEngine; the player's five switches live in the encrypted
// settings store and are read once, when the manager is created.
//
// Threads: playEffect may be called from any thread; the play itself always runs on the
// main thread at the start of the next frame (MainThreadQueue), and the switches are
// checked then, not when it was asked for. Everything else is main thread only.
//
// Failures are quiet by design: an id that is not registered, a wrong effect type or a
// switched-off sound does nothing. A file that cannot be loaded is named once in the log by
// the audio engine; an effect whose file failed to load (preloading or playing) is not tried
// again until it is unloaded or registered anew, so it stays silent without a message per play.
#include "_common/Singleton.h"
#include "engine/base/Ref.h"
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

class SoundManager : public qx::Ref, public Singleton<SoundManager> {
public:
    enum EffectType : int {
        EFFECT_ALL = 0,    // preloading and unloading only
        EFFECT_NORMAL = 1, // interface sounds (every effect of this game)
        EFFECT_GAME = 2,
    };

    // Settings keys of the switches.
    static constexpr const char* kKeyEffectNormal = "sound.eff_normal";
    static constexpr const char* kKeyEffectGame = "sound.eff_game";
    static constexpr const char* kKeyBgm = "sound.bgm";
    static constexpr const char* kKeyTouchVibration = "sound.vib_touch";
    static constexpr const char* kKeyMissVibration = "sound.vib_miss";
    // Touch vibrations closer together than this are dropped.
    static constexpr double kTouchVibrationGapSeconds = 0.04;
    static constexpr const char* kDelayedEffectKey = "playEffectWithDelay";

    // --- registration ------------------------------------------------------------------
    // Adds or replaces an effect of type 1 or 2 (not preloaded).
    void addEffectFile(int type, int id, const std::string& file);
    // volume < 0: playing this track keeps the current music volume.
    void addBgmFile(int id, const std::string& file, float volume);
    // type 0: both tables; 1 or 2: that table. Entries already preloaded are skipped.
    void preloadAllEffect(int type);
    void preloadEffect(int type, int id);
    // Unloads (when preloaded) and removes the entry.
    void unloadEffect(int type, int id);
    // Unloads every preloaded entry of the table(s); erase: empty them as well.
    void unloadAllEffect(int type, bool erase);

    // --- effects -----------------------------------------------------------------------
    void playEffect(int type, int id, bool loop = false, float volume = 1.0f);
    // The same request after delaySeconds; one pending delayed play at a time (a second
    // call while one waits is dropped). Nothing happens while normal effects are off.
    void playEffectWithDelay(int type, int id, float delaySeconds, bool loop = false, float volume = 1.0f);
    void playDefaultClick() { playEffect(EFFECT_NORMAL, 0); }
    void playDefaultDelete() { playEffect(EFFECT_NORMAL, 1); }
    void playDefaultSend() { playEffect(EFFECT_NORMAL, 2); }
    // On the latest play of the effect, when it has one.
    void pauseEffect(int type, int id);
    void resumeEffect(int type, int id);
    void stopEffect(int type, int id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();

    // --- background music ----------------------------------------------------------------
    // Starts the track unless it is already the one playing. With music switched off the
    // id is remembered, so that a later resumeBgm starts it.
    void playBgm(int id, bool loop);
    void stopBgm();
    void pauseBgm();
    void resumeBgm();
    void setBgmVolume(float volume);
    float getBgmVolume() const { return _bgmVolume; }
    int getCurrentBgmId() const { return _curBgmId; }
    // The music state: stopped (not playing), playing, or playing but paused.
    bool isBgmPlaying() const { return _bgmPlaying; }
    bool isBgmPaused() const { return _bgmPlaying && _bgmPaused; }

    // Around something that covers the game with its own sound (a full-screen ad): pauses
    // music that plays and is not paused; true when it did. Hand the result to
    // resumeAfterCover once the cover is gone.
    bool pauseForCover();
    void resumeAfterCover(bool pausedForCover);

    // --- switches (stored and flushed at once; they start or stop nothing) ---------------
    void setBGM(bool on);
    void setEFFNormal(bool on);
    void setEFFGame(bool on);
    void setTouchVibration(bool on);
    void setMissVibration(bool on);
    bool isBGMOn() const { return _bgmOn; }
    bool isEFFNormalOn() const { return _effNormalOn; }
    bool isEFFGameOn() const { return _effGameOn; }
    bool isTouchVibrationOn() const { return _vibTouchOn; }
    bool isMissVibrationOn() const { return _vibMissOn; }

    // --- vibration (through the host; a host without a vibrator does nothing) ------------
    void playTouchVibration(int length);
    void playMissVibration(int length);

    // --- app lifecycle -----------------------------------------------------------------
    void pause();
    void resume();

    // --- what was played, for tests: effects the audio engine started ----------------------
    struct PlayedEffect {
        int type;
        int id;
        unsigned handle;
    };
    static constexpr std::size_t kPlayedLogCapacity = 1024;
    const std::deque<PlayedEffect>& playedEffects() const { return _played; }
    // The id of the effect played last, -1 when none; effects played since the last clear.
    int lastEffect() const { return _played.empty() ? -1 : _played.back().id; }
    std::uint64_t effectsPlayed() const { return _playedCount; }
    void clearPlayedEffects() {
        _played.clear();
        _playedCount = 0;
    }
    // The latest play handle of an effect, 0 when none.
    unsigned getEffectHandle(int type, int id) const;
    bool isEffectRegistered(int type, int id) const;
    bool isEffectPreloaded(int type, int id) const;

    // As a new process would find it: tables as at start, music stopped, nothing pending,
    // the switches read again from the settings store, the real wall clock.
    void resetForTesting();
    // The wall clock of the touch vibration's rate limit (seconds); null: the real one.
    void setClockForTesting(std::function<double()> clock) { _clock = std::move(clock); }

private:
    friend class Singleton<SoundManager>;
    SoundManager();
    ~SoundManager() override;

    struct Entry {
        std::string file;
        bool preloaded = false;
        // The audio engine could not load the file: it said so once; plays skip it.
        bool unusable = false;
    };
    using Table = std::map<int, Entry>;

    void initialState();
    void readSwitches();
    Table* tableFor(int type);
    const Table* tableFor(int type) const;
    std::map<int, unsigned>* handlesFor(int type);
    const std::map<int, unsigned>* handlesFor(int type) const;
    void runEffect(int type, int id, bool loop, float volume);
    void preloadEntry(Entry& entry);
    static void storeSwitch(const char* key, bool on);

    Table _normalEffects, _gameEffects;
    std::map<int, std::string> _bgmFiles;
    std::map<int, float> _bgmVolumes;
    std::map<int, unsigned> _normalHandles, _gameHandles;
    bool _effNormalOn = true, _effGameOn = true, _bgmOn = true, _vibTouchOn = true, _vibMissOn = false;
    float _bgmVolume = 1.0f;
    int _curBgmId = -1;
    bool _bgmPlaying = false, _bgmPaused = false, _resumeLater = false;
    double _lastTouchVibration = 0;
    std::function<double()> _clock;
    std::deque<PlayedEffect> _played;
    std::uint64_t _playedCount = 0;
};
