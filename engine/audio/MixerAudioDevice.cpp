#include "engine/audio/MixerAudioDevice.h"
#include "engine/audio/PcmResampler.h"
#include "engine/base/Log.h"
#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace qx {

namespace {

bool g_open = false;

int mixVolume(float volume) { return int(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)); }

class MixerSound final : public AudioDevice::Sound {
public:
    // Takes the chunk; pcm (when not empty) is the memory the chunk points into.
    MixerSound(Mix_Chunk* chunk, std::vector<std::int16_t> pcm, double seconds)
        : Sound(seconds), chunk(chunk), pcm(std::move(pcm)) {}
    // Mix_FreeChunk stops the channels that still play the chunk before it is freed.
    ~MixerSound() override { Mix_FreeChunk(chunk); }
    Mix_Chunk* chunk;
    std::vector<std::int16_t> pcm;
};

class MixerMusic final : public AudioDevice::Music {
public:
    explicit MixerMusic(Mix_Music* music) : music(music) {}
    // Halts the music first if it is this one.
    ~MixerMusic() override { Mix_FreeMusic(music); }
    Mix_Music* music;
};

} // namespace

std::unique_ptr<MixerAudioDevice> MixerAudioDevice::open(int channels, std::string* error) {
    QX_ASSERT(!g_open, "only one MixerAudioDevice can be open");
    if (g_open) {
        if (error) *error = "the mixer is already open";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    const int decoders = Mix_Init(MIX_INIT_MP3);
    if (!(decoders & MIX_INIT_MP3))
        QX_LOG_WARN("audio", "no MP3 decoder (%s); MP3 files will not play", Mix_GetError());
    // No allowed changes: SDL converts to the hardware, and our chunks stay 16-bit stereo,
    // which the resampler relies on.
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kOutputChannels, kBufferFrames, nullptr, 0) != 0) {
        if (error) *error = Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    g_open = true;
    std::unique_ptr<MixerAudioDevice> device(new MixerAudioDevice());
    Uint16 format = 0;
    Mix_QuerySpec(&device->_sampleRate, &format, &device->_outputChannels);
    QX_ASSERT(format == AUDIO_S16SYS, "mixer opened with another sample format");
    device->_channels = Mix_AllocateChannels(channels);
    return device;
}

MixerAudioDevice::~MixerAudioDevice() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_open = false;
}

std::unique_ptr<AudioDevice::Sound> MixerAudioDevice::loadSound(const std::string& path, std::string* error) {
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        if (error) *error = Mix_GetError();
        return nullptr;
    }
    const Uint32 frameBytes = Uint32(sizeof(std::int16_t)) * Uint32(_outputChannels);
    const Uint32 frames = chunk->alen / frameBytes;
    if (frames == 0) {
        Mix_FreeChunk(chunk);
        if (error) *error = "no samples";
        return nullptr;
    }
    return std::make_unique<MixerSound>(chunk, std::vector<std::int16_t>{}, double(frames) / _sampleRate);
}

std::unique_ptr<AudioDevice::Sound> MixerAudioDevice::makePitched(const Sound& base, double pitch, std::string* error) {
    QX_ASSERT(pitch > 0, "pitch must be positive");
    const Mix_Chunk* src = static_cast<const MixerSound&>(base).chunk;
    const std::size_t frames = src->alen / (sizeof(std::int16_t) * std::size_t(_outputChannels));
    // abuf comes from SDL's allocator, aligned for 16-bit samples.
    std::vector<std::int16_t> pcm =
        PcmResampler::resample(reinterpret_cast<const std::int16_t*>(src->abuf), frames, _outputChannels, pitch);
    const Uint32 bytes = Uint32(pcm.size() * sizeof(std::int16_t));
    // QuickLoad_RAW does not copy: the chunk points into pcm, which MixerSound keeps alive.
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(pcm.data()), bytes);
    if (!chunk) {
        if (error) *error = Mix_GetError();
        return nullptr;
    }
    chunk->volume = src->volume;
    const double seconds = double(pcm.size() / std::size_t(_outputChannels)) / _sampleRate;
    return std::make_unique<MixerSound>(chunk, std::move(pcm), seconds);
}

int MixerAudioDevice::allocateChannels(int count) {
    if (count > _channels) _channels = Mix_AllocateChannels(count);
    return _channels;
}

bool MixerAudioDevice::isChannelBusy(int channel) const { return valid(channel) && Mix_Playing(channel) != 0; }

bool MixerAudioDevice::play(int channel, const Sound& sound, bool loop, float pan, float volume, std::string* error) {
    if (!valid(channel)) {
        if (error) *error = "no such channel";
        return false;
    }
    // Volume and panning stay with a channel, not with a sound: set both for every play,
    // before it starts so that no buffer is mixed with the previous play's values.
    Mix_Volume(channel, mixVolume(volume));
    // Balance, not constant power: the centre stays at full level in both ears, as an
    // unpanned sound. 255/255 removes the panning effect altogether.
    const float p = std::clamp(pan, -1.f, 1.f);
    const auto left = Uint8(std::lround(255 * std::min(1.f, 1.f - p)));
    const auto right = Uint8(std::lround(255 * std::min(1.f, 1.f + p)));
    Mix_SetPanning(channel, left, right);
    if (Mix_PlayChannel(channel, static_cast<const MixerSound&>(sound).chunk, loop ? -1 : 0) < 0) {
        if (error) *error = Mix_GetError();
        return false;
    }
    return true;
}

void MixerAudioDevice::pause(int channel) {
    if (valid(channel)) Mix_Pause(channel);
}

void MixerAudioDevice::resume(int channel) {
    if (valid(channel)) Mix_Resume(channel);
}

void MixerAudioDevice::halt(int channel) {
    if (valid(channel)) Mix_HaltChannel(channel);
}

void MixerAudioDevice::setVolume(int channel, float volume) {
    if (valid(channel)) Mix_Volume(channel, mixVolume(volume));
}

std::unique_ptr<AudioDevice::Music> MixerAudioDevice::loadMusic(const std::string& path, std::string* error) {
    Mix_Music* music = Mix_LoadMUS(path.c_str());
    if (!music) {
        if (error) *error = Mix_GetError();
        return nullptr;
    }
    return std::make_unique<MixerMusic>(music);
}

bool MixerAudioDevice::playMusic(const Music& music, bool loop, std::string* error) {
    if (Mix_PlayMusic(static_cast<const MixerMusic&>(music).music, loop ? -1 : 0) != 0) {
        if (error) *error = Mix_GetError();
        return false;
    }
    return true;
}

void MixerAudioDevice::pauseMusic() { Mix_PauseMusic(); }
void MixerAudioDevice::resumeMusic() { Mix_ResumeMusic(); }
void MixerAudioDevice::haltMusic() { Mix_HaltMusic(); }
bool MixerAudioDevice::isMusicActive() const { return Mix_PlayingMusic() != 0; }
void MixerAudioDevice::setMusicVolume(float volume) { Mix_VolumeMusic(mixVolume(volume)); }

} // namespace qx
