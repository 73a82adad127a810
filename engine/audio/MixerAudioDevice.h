#pragma once
// The audible AudioDevice: SDL2_mixer on SDL's audio output at 44.1 kHz, 16-bit, stereo
// (SDL converts if the hardware differs, so decoded chunks always have this format).
// Effects decode to Mix_Chunks (WAV, Ogg, MP3, FLAC); a pitched effect is a resampled copy
// of the chunk (PcmResampler). Music streams through Mix_Music. Only one may be open at a
// time: SDL2_mixer is process-global.
#include "engine/audio/AudioDevice.h"

namespace qx {

class MixerAudioDevice final : public AudioDevice {
public:
    static constexpr int kFrequency = 44100;
    static constexpr int kOutputChannels = 2;
    // Frames per audio callback (~23 ms).
    static constexpr int kBufferFrames = 1024;

    // Opens the audio subsystem and the device; null with *error set when it cannot.
    // Logs one warning when SDL2_mixer has no MP3 decoder.
    static std::unique_ptr<MixerAudioDevice> open(int channels, std::string* error);
    ~MixerAudioDevice() override;
    MixerAudioDevice(const MixerAudioDevice&) = delete;
    MixerAudioDevice& operator=(const MixerAudioDevice&) = delete;

    bool isSilent() const override { return false; }

    std::unique_ptr<Sound> loadSound(const std::string& path, std::string* error) override;
    std::unique_ptr<Sound> makePitched(const Sound& base, double pitch, std::string* error) override;

    int allocateChannels(int count) override;
    int channelCount() const override { return _channels; }
    bool isChannelBusy(int channel) const override;
    bool play(int channel, const Sound& sound, bool loop, float pan, float volume, std::string* error) override;
    void pause(int channel) override;
    void resume(int channel) override;
    void halt(int channel) override;
    void setVolume(int channel, float volume) override;

    std::unique_ptr<Music> loadMusic(const std::string& path, std::string* error) override;
    bool playMusic(const Music& music, bool loop, std::string* error) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void haltMusic() override;
    bool isMusicActive() const override;
    void setMusicVolume(float volume) override;

    void advance(double) override {}

private:
    MixerAudioDevice() = default;
    bool valid(int channel) const { return channel >= 0 && channel < _channels; }

    int _channels = 0;
    int _sampleRate = kFrequency;
    int _outputChannels = kOutputChannels;
};

} // namespace qx
