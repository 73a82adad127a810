#pragma once
// What AudioEngine needs from an output: numbered mixing channels that play decoded sounds,
// and one music stream. Two implementations: MixerAudioDevice (SDL2_mixer, audible) and
// SilentAudioDevice (no device opened; channels and music end when their duration has
// elapsed in advance()). AudioEngine keeps all bookkeeping above this line, so both devices
// report the same states. Main thread only.
//
// Failure: load/play calls return null/false and put a one-line reason into *error; the
// device logs nothing itself (the engine logs one message per failed request).
#include <memory>
#include <string>

namespace qx {

class AudioDevice {
public:
    // A decoded effect at one pitch. Destroying it stops channels that still play it.
    // Every Sound and Music must be destroyed before its device.
    class Sound {
    public:
        virtual ~Sound() = default;
        // Length in seconds of one pass at the pitch it was made for; 0 when unknown
        // (the silent device cannot decode compressed formats; such a sound ends at once).
        double durationSeconds() const { return _durationSeconds; }

    protected:
        explicit Sound(double durationSeconds) : _durationSeconds(durationSeconds) {}

    private:
        double _durationSeconds;
    };

    class Music {
    public:
        virtual ~Music() = default;
    };

    virtual ~AudioDevice() = default;
    virtual bool isSilent() const = 0;

    // --- effects ---------------------------------------------------------------------
    // Decodes a whole file (an existing path). Null on failure, also for a file with no samples.
    virtual std::unique_ptr<Sound> loadSound(const std::string& path, std::string* error) = 0;
    // The same sound played pitch times faster (higher and shorter); pitch > 0 and != 1.
    virtual std::unique_ptr<Sound> makePitched(const Sound& base, double pitch, std::string* error) = 0;

    // Grows (never shrinks) the channel count to at least count; returns the count now.
    virtual int allocateChannels(int count) = 0;
    virtual int channelCount() const = 0;
    // Playing or paused. A channel stops being busy when its sound ended or was halted.
    virtual bool isChannelBusy(int channel) const = 0;
    // Starts sound on a channel that is not busy. pan -1 (left) .. 1 (right), volume 0..1.
    virtual bool play(int channel, const Sound& sound, bool loop, float pan, float volume, std::string* error) = 0;
    virtual void pause(int channel) = 0;
    virtual void resume(int channel) = 0;
    virtual void halt(int channel) = 0;
    virtual void setVolume(int channel, float volume) = 0;

    // --- music -----------------------------------------------------------------------
    virtual std::unique_ptr<Music> loadMusic(const std::string& path, std::string* error) = 0;
    // Replaces whatever music is playing.
    virtual bool playMusic(const Music& music, bool loop, std::string* error) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void haltMusic() = 0;
    // Playing or paused.
    virtual bool isMusicActive() const = 0;
    virtual void setMusicVolume(float volume) = 0;

    // Time passes (seconds). The mixer runs on its own clock and ignores it.
    virtual void advance(double seconds) = 0;
};

} // namespace qx
