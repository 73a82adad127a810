#pragma once
// Sound effects with play handles and one background music track, on SDL2_mixer, or on a
// silent device that opens nothing (--headless, tests) and keeps the same bookkeeping.
// Main thread only.
//
// Names are resource names resolved through FileUtils (absolute paths work too). Effects are
// decoded whole on first use and cached per name until unloaded; music is streamed.
//
// Handles: every successful playEffect returns a new handle (unsigned, > 0, never handed out
// twice in a process). A handle refers to that one play only: once it has ended or was
// stopped, pause/resume/stop with it do nothing, even when its mixing channel already plays
// another sound.
//
// Time: the audible device ends effects on its own clock. The silent device ends a
// non-looping effect when update() has advanced its duration (taken from the decoded WAV
// data, divided by the pitch; a compressed file it cannot decode counts as zero length).
// Paused time does not count. Call update(dt) once per frame.
//
// Failure: a missing or undecodable file gives one QX_LOG_ERROR line ("audio") and handle 0
// (or false); nothing else changes. Using the engine before init() switches it to the silent
// device with one warning.
#include "engine/audio/AudioDevice.h"
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace qx {

class AudioEngine {
public:
    enum class State { Stopped, Playing, Paused };

    // One successful playEffect, with the values actually used (after clamping and rounding).
    struct PlayRecord {
        std::string name;
        bool loop = false;
        float pitch = 1, pan = 0, gain = 1;
        unsigned handle = 0;
    };

    // Mixing channels: 32 at first, doubled while all are busy, at most kMaxChannels;
    // a play with every channel busy fails (message, handle 0).
    static constexpr int kInitialChannels = 32;
    static constexpr int kMaxChannels = 256;
    // Pitch range; other values are clamped. Pitch is rounded to steps of 0.01.
    static constexpr float kMinPitch = 0.25f, kMaxPitch = 4.f;
    // The play log keeps the most recent plays only.
    static constexpr std::size_t kPlayLogCapacity = 4096;
    // Sound and music files larger than this are refused (a whole WAV is decoded into memory).
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t(64) << 20;

    static AudioEngine* getInstance();

    // silent: no audio device at all. Otherwise opens SDL's audio device (44.1 kHz, 16-bit
    // stereo); when that fails, one warning and the silent device. An engine already
    // initialised is shut down first. Returns true when an audible device is open.
    bool init(bool silent);
    // Stops everything, frees every cached sound and music, closes the device, clears the
    // play log. Volumes are kept. The next use initialises again.
    void shutdown();
    bool isInitialized() const { return _device != nullptr; }
    // The audible device went away while open (SDL_AUDIODEVICEREMOVED; the host calls this):
    // one warning, then the silent device takes over. Effects that were playing end; the
    // music keeps its track, loop flag and state, so callers see no change. Does nothing on
    // the silent device.
    void onDeviceLost();
    bool isSilent() const { return !_device || _device->isSilent(); }

    // Advances the silent device's clock and notices effects and music that have ended.
    void update(float dtSeconds);

    // --- effects ---------------------------------------------------------------------
    // Decodes and caches an effect at pitch 1. False (with a message) when it cannot.
    bool preloadEffect(const std::string& name);
    // Stops the plays of this effect and frees its data (every pitch).
    void unloadEffect(const std::string& name);
    void unloadAllEffects();
    // pitch: playback-rate factor (1 = as recorded; 2 = an octave up and half as long),
    // pan -1 (left) .. 0 (centre, unchanged) .. 1 (right), gain 0..1 on top of the effects
    // volume. Out-of-range values are clamped; NaN gives the default. Returns the handle,
    // 0 on failure.
    unsigned playEffect(const std::string& name, bool loop = false, float pitch = 1.f, float pan = 0.f,
                        float gain = 1.f);
    void pauseEffect(unsigned handle);
    void resumeEffect(unsigned handle);
    void stopEffect(unsigned handle);
    void pauseAllEffects();
    // Resumes every paused effect, also those paused one by one.
    void resumeAllEffects();
    void stopAllEffects();
    // 0..1 (clamped; NaN counts as 0), applied to playing effects at once. Default 1.
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return _effectsVolume; }

    // --- background music (one track) --------------------------------------------------
    // Opens the track so that playing it later does not wait for the file. An opened track
    // stays open until shutdown, or until it has played and another track replaced it.
    bool preloadBackgroundMusic(const std::string& name);
    // Plays the track from its start, replacing the current one. On failure (message) the
    // current track goes on and false is returned. The silent device cannot measure
    // compressed music: a non-looping track there plays until stopped.
    bool playBackgroundMusic(const std::string& name, bool loop);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void stopBackgroundMusic();
    // Playing and not paused.
    bool isBackgroundMusicPlaying();
    // 0..1 (clamped; NaN counts as 0). Default 1.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return _musicVolume; }

    // --- bookkeeping (both devices) ----------------------------------------------------
    // Stopped for a handle that ended, was stopped, or was never handed out.
    State getEffectState(unsigned handle);
    // Effects playing or paused now.
    std::size_t getActiveEffectCount();
    // Plays since the last clearPlayLog (or init), oldest first.
    const std::deque<PlayRecord>& getPlayLog() const { return _playLog; }
    void clearPlayLog() { _playLog.clear(); }
    // Seconds of one pass of a cached effect at this pitch (after clamping and rounding);
    // -1 when that pitch of the effect has not been decoded (played or preloaded).
    double getEffectDuration(const std::string& name, float pitch = 1.f) const;
    int getChannelCount() const { return _device ? _device->channelCount() : 0; }
    // The track last played (kept after it stopped; empty before any), and its state.
    const std::string& getBackgroundMusicName() const { return _musicName; }
    bool isBackgroundMusicLooping() const { return _musicLoop; }
    State getBackgroundMusicState();

private:
    AudioEngine() = default;
    ~AudioEngine() = default;

    struct Voice {
        unsigned handle;
        int channel;
        std::string name;
        float gain;
        State state;
    };
    struct Effect {
        std::unique_ptr<AudioDevice::Sound> base;
        // Resampled copies keyed by pitch in hundredths.
        std::map<int, std::unique_ptr<AudioDevice::Sound>> pitched;
    };

    void ensureInitialized();
    Effect* loadEffect(const std::string& name, std::string* error);
    static bool isLoadableFile(const std::string& path, std::string* error);
    const AudioDevice::Sound* soundFor(const std::string& name, int pitchKey, std::string* error);
    int acquireChannel();
    // The voice of a handle that is still playing or paused; null otherwise.
    Voice* liveVoice(unsigned handle);
    void retire(unsigned handle);
    void refreshVoices();
    void refreshMusic();
    unsigned nextHandle();

    std::unique_ptr<AudioDevice> _device;
    std::unordered_map<std::string, Effect> _effects;
    std::unordered_map<unsigned, Voice> _voices;
    // Handle currently owning each channel (0: none): a channel reused for a new play
    // belongs to the new handle only.
    std::vector<unsigned> _channelOwner;
    std::deque<PlayRecord> _playLog;
    unsigned _lastHandle = 0;
    float _effectsVolume = 1.f;

    std::unordered_map<std::string, std::unique_ptr<AudioDevice::Music>> _music;
    std::string _musicName;
    bool _musicLoop = false;
    State _musicState = State::Stopped;
    float _musicVolume = 1.f;
};

} // namespace qx
