/*
 * Plays sounds as countdowns instead of audio. Loading probes a file and keeps only its length;
 * play() copies that length into a channel's Track, and advance() counts it down until the Track
 * resets to idle. Music follows the same path through a single Track of its own. Time moves only
 * through advance(), so without calls to it a playing channel stays busy until halted.
 */
#include "engine/audio/SilentAudioDevice.h"
#include "engine/audio/AudioFileProbe.h"
#include "engine/base/Log.h"

namespace qx {

namespace {

class SilentSound final : public AudioDevice::Sound {
public:
    explicit SilentSound(double seconds) : Sound(seconds) {}
};

class SilentMusic final : public AudioDevice::Music {
public:
    explicit SilentMusic(double seconds) : seconds(seconds) {}
    double seconds; // 0: unknown
};

} // namespace

void SilentAudioDevice::Track::advance(double seconds) {
    // Idle, paused and endless tracks don't count down. A 0.5 s sound advanced by 0.3 s twice goes
    // to 0.2, then -0.1, and is reset at once, so a finished track is not left with the negative
    // value that means endless.
    if (!busy || paused || remaining < 0) return;
    remaining -= seconds;
    // A zero-length sound ends at the first advance, also one of 0 s.
    if (remaining <= 0) *this = {};
}

std::unique_ptr<AudioDevice::Sound> SilentAudioDevice::loadSound(const std::string& path, std::string* error) {
    AudioFileProbe::Result r = AudioFileProbe::probe(path);
    if (!r.playable()) {
        if (error) *error = r.error;
        return nullptr;
    }
    return std::make_unique<SilentSound>(r.durationSeconds);
}

std::unique_ptr<AudioDevice::Sound> SilentAudioDevice::makePitched(const Sound& base, double pitch, std::string*) {
    QX_ASSERT(pitch > 0, "pitch must be positive");
    // Only the length changes: 2 s at pitch 2 lasts 1 s.
    return std::make_unique<SilentSound>(base.durationSeconds() / pitch);
}

int SilentAudioDevice::allocateChannels(int count) {
    // Channels are only added, so existing ones keep their state; a smaller count just returns the
    // current number.
    if (count > int(_channels.size())) _channels.resize(std::size_t(count));
    return int(_channels.size());
}

bool SilentAudioDevice::isChannelBusy(int channel) const { return valid(channel) && _channels[channel].busy; }

bool SilentAudioDevice::play(int channel, const Sound& sound, bool loop, float, float, std::string* error) {
    // A paused channel still counts as busy, so it must be halted or run out before it can be
    // reused.
    if (!valid(channel) || _channels[channel].busy) {
        if (error) *error = "no such free channel";
        return false;
    }
    _channels[channel] = {true, false, loop ? -1.0 : sound.durationSeconds()};
    return true;
}

void SilentAudioDevice::pause(int channel) {
    if (isChannelBusy(channel)) _channels[channel].paused = true;
}

void SilentAudioDevice::resume(int channel) {
    if (isChannelBusy(channel)) _channels[channel].paused = false;
}

void SilentAudioDevice::halt(int channel) {
    if (valid(channel)) _channels[channel] = {};
}

std::unique_ptr<AudioDevice::Music> SilentAudioDevice::loadMusic(const std::string& path, std::string* error) {
    AudioFileProbe::Result r = AudioFileProbe::probe(path);
    if (!r.playable()) {
        if (error) *error = r.error;
        return nullptr;
    }
    return std::make_unique<SilentMusic>(r.durationSeconds);
}

bool SilentAudioDevice::playMusic(const Music& music, bool loop, std::string*) {
    // The cast requires music that came from this class's loadMusic().
    const double seconds = static_cast<const SilentMusic&>(music).seconds;
    // Unknown length: it would be a guess when it ends, so it plays until halted.
    _music = {true, false, loop || seconds <= 0 ? -1.0 : seconds};
    return true;
}

void SilentAudioDevice::advance(double seconds) {
    // Negative and NaN steps become 0 but still reach the tracks, so zero-length sounds end.
    if (!(seconds > 0)) seconds = 0;
    for (Track& t : _channels)
        t.advance(seconds);
    _music.advance(seconds);
}

} // namespace qx
