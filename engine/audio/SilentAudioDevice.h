#pragma once
// An AudioDevice that opens nothing and makes no sound. It decodes WAV files for their
// length (AudioFileProbe), keeps channels and music busy for as long as they would sound
// and ends them as advance() moves its clock. Music length is unknown unless it is a WAV.
#include "engine/audio/AudioDevice.h"
#include <vector>

namespace qx {

class SilentAudioDevice final : public AudioDevice {
public:
    SilentAudioDevice() = default;

    bool isSilent() const override { return true; }

    std::unique_ptr<Sound> loadSound(const std::string& path, std::string* error) override;
    std::unique_ptr<Sound> makePitched(const Sound& base, double pitch, std::string* error) override;

    int allocateChannels(int count) override;
    int channelCount() const override { return int(_channels.size()); }
    bool isChannelBusy(int channel) const override;
    bool play(int channel, const Sound& sound, bool loop, float pan, float volume, std::string* error) override;
    void pause(int channel) override;
    void resume(int channel) override;
    void halt(int channel) override;
    void setVolume(int, float) override {}

    std::unique_ptr<Music> loadMusic(const std::string& path, std::string* error) override;
    bool playMusic(const Music& music, bool loop, std::string* error) override;
    void pauseMusic() override { _music.paused = true; }
    void resumeMusic() override { _music.paused = false; }
    void haltMusic() override { _music = {}; }
    bool isMusicActive() const override { return _music.busy; }
    void setMusicVolume(float) override {}

    void advance(double seconds) override;

private:
    // A sounding thing: a channel or the music stream. remaining < 0: until halted.
    struct Track {
        bool busy = false;
        bool paused = false;
        double remaining = 0;
        void advance(double seconds);
    };
    bool valid(int channel) const { return channel >= 0 && channel < int(_channels.size()); }

    std::vector<Track> _channels;
    Track _music;
};

} // namespace qx
