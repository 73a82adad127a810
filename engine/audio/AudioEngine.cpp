/*
 * Keeps the books for sound effects and one music track on top of an exchangeable output device. A
 * play turns a name into a cached sound, finds a free channel, starts it there and records a voice
 * under a new handle. _voices and _channelOwner describe the same plays from two sides and have to
 * change together. The end of a sound is found by polling the device, in update() and before calls
 * that depend on it. Cached sounds and music belong to the device that loaded them, so they are
 * freed before it is closed or replaced.
 */
#include "engine/audio/AudioEngine.h"
#include "engine/audio/MixerAudioDevice.h"
#include "engine/audio/SilentAudioDevice.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include <algorithm>
#include <cmath>

namespace qx {

namespace {

// NaN is caught first because std::clamp would hand it back: both its comparisons are false.
// Infinities go to the nearer bound.
float clampOr(float v, float lo, float hi, float fallback) { return std::isnan(v) ? fallback : std::clamp(v, lo, hi); }

// Pitch in whole hundredths, so that nearly equal floats share one cache key: 1.237 gives 124,
// 1.004 gives 100, 9 is clamped to 4 and gives 400, NaN gives 100.
int pitchKeyOf(float pitch) {
    return int(std::lround(clampOr(pitch, AudioEngine::kMinPitch, AudioEngine::kMaxPitch, 1.f) * 100.f));
}

} // namespace

AudioEngine* AudioEngine::getInstance() {
    // Never destroyed: closing SDL's audio from a static destructor could run after SDL_Quit.
    // The host calls shutdown().
    static AudioEngine* engine = new AudioEngine();
    return engine;
}

bool AudioEngine::init(bool silent) {
    if (_device) shutdown();
    if (!silent) {
        std::string error;
        _device = MixerAudioDevice::open(kInitialChannels, &error);
        if (!_device) QX_LOG_WARN("audio", "cannot open the audio device (%s); playing silently", error.c_str());
    }
    // Reached with no device both when silence was asked for and when opening the mixer failed.
    if (!_device) {
        _device = std::make_unique<SilentAudioDevice>();
        _device->allocateChannels(kInitialChannels);
    }
    // Sized from the device's own count, which is what the channel numbers index.
    _channelOwner.assign(std::size_t(_device->channelCount()), 0);
    // A volume set while no device was open takes effect here. The effects volume needs no such
    // step, as it is multiplied into each play.
    _device->setMusicVolume(_musicVolume);
    return !_device->isSilent();
}

void AudioEngine::shutdown() {
    if (!_device) return;
    stopAllEffects();
    _device->haltMusic();
    // Sounds and music belong to the device: free them while it is still open.
    _effects.clear();
    _music.clear();
    _device.reset();
    _voices.clear();
    _channelOwner.clear();
    // _lastHandle is not reset, so a handle kept from before the shutdown does not match a play
    // made after it.
    _playLog.clear();
    _musicName.clear();
    _musicLoop = false;
    _musicState = State::Stopped;
}

// Swaps the device without shutdown(), which would also clear the play log and forget the track.
void AudioEngine::onDeviceLost() {
    if (!_device || _device->isSilent()) return;
    QX_LOG_WARN("audio", "the audio device was removed; playing on silently");
    // Copies, because the members are reset below, before the track is started again.
    const std::string music = _musicName;
    const bool loop = _musicLoop;
    const State musicState = _musicState;
    // The old device's sounds and music go with it; the silent device loads its own again.
    stopAllEffects();
    _device->haltMusic();
    _effects.clear();
    _music.clear();
    _device = std::make_unique<SilentAudioDevice>();
    _device->allocateChannels(kInitialChannels);
    _channelOwner.assign(std::size_t(_device->channelCount()), 0);
    _device->setMusicVolume(_musicVolume);
    _musicName.clear();
    _musicState = State::Stopped;
    // A track that was not running is not started, but its name and loop flag stay visible to
    // callers.
    if (musicState == State::Stopped || music.empty()) {
        _musicName = music;
        _musicLoop = loop;
        return;
    }
    // The track starts again from its beginning. A paused one has to be played first, since
    // pauseBackgroundMusic() acts only on a playing track.
    if (playBackgroundMusic(music, loop) && musicState == State::Paused) pauseBackgroundMusic();
}

void AudioEngine::ensureInitialized() {
    if (_device) return;
    QX_LOG_WARN("audio", "used before init; playing silently");
    init(true);
}

void AudioEngine::update(float dtSeconds) {
    if (!_device) return;
    // A negative or NaN step fails the comparison and counts as no time. The clock moves before
    // the two refreshes, so whatever ends in this step is noticed in the same call.
    _device->advance(dtSeconds > 0 ? dtSeconds : 0);
    refreshVoices();
    refreshMusic();
}

// The decoders open files themselves: a FIFO would block them for ever, and a huge file would
// be read whole.
bool AudioEngine::isLoadableFile(const std::string& path, std::string* error) {
    const FileUtils::Info info = FileUtils::inspect(path, true);
    if (info.kind != FileUtils::Kind::Regular) {
        *error = std::string("it is ") + FileUtils::kindName(info.kind) + ", not a regular file";
        return false;
    }
    // A file of exactly the limit still passes.
    if (info.size > kMaxFileBytes) {
        *error = "it is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return false;
    }
    return true;
}

// --- effects ---------------------------------------------------------------------------

AudioEngine::Effect* AudioEngine::loadEffect(const std::string& name, std::string* error) {
    if (auto it = _effects.find(name); it != _effects.end()) return &it->second;
    const std::string path = FileUtils::getInstance()->fullPathForFilename(name);
    if (path.empty()) {
        *error = "file not found";
        return nullptr;
    }
    if (!isLoadableFile(path, error)) return nullptr;
    std::unique_ptr<AudioDevice::Sound> sound = _device->loadSound(path, error);
    if (!sound) return nullptr;
    // The entry is made only once the sound exists. A failed load therefore leaves no entry with a
    // null base, and the next request tries the file again.
    Effect& e = _effects[name];
    e.base = std::move(sound);
    return &e;
}

const AudioDevice::Sound* AudioEngine::soundFor(const std::string& name, int pitchKey, std::string* error) {
    Effect* e = loadEffect(name, error);
    if (!e) return nullptr;
    // Key 100 is the recorded pitch: the base serves as it is, and makePitched() does not accept a
    // pitch of 1.
    if (pitchKey == 100) return e->base.get();
    if (auto it = e->pitched.find(pitchKey); it != e->pitched.end()) return it->second.get();
    // Resampled once per effect and pitch; later plays at that pitch reuse it.
    std::unique_ptr<AudioDevice::Sound> sound = _device->makePitched(*e->base, pitchKey / 100.0, error);
    if (!sound) return nullptr;
    return (e->pitched[pitchKey] = std::move(sound)).get();
}

bool AudioEngine::preloadEffect(const std::string& name) {
    ensureInitialized();
    std::string error;
    if (loadEffect(name, &error)) return true;
    QX_LOG_ERROR("audio", "cannot load effect '%s': %s", name.c_str(), error.c_str());
    return false;
}

void AudioEngine::unloadEffect(const std::string& name) {
    auto it = _effects.find(name);
    if (it == _effects.end()) return;
    // Handles are gathered first because stopEffect() erases from _voices, which would break the
    // loop over it. The effect itself is erased last, when its channels have been halted.
    std::vector<unsigned> playing;
    for (auto& [handle, voice] : _voices)
        if (voice.name == name) playing.push_back(handle);
    for (unsigned h : playing)
        stopEffect(h);
    _effects.erase(it);
}

void AudioEngine::unloadAllEffects() {
    stopAllEffects();
    _effects.clear();
}

unsigned AudioEngine::nextHandle() {
    // 2^32 plays would take years; skipping 0 keeps it meaning "no handle" after a wrap.
    if (++_lastHandle == 0) ++_lastHandle;
    return _lastHandle;
}

// Returns the lowest free channel, or -1. When all are taken the count doubles and the search runs
// again: 32, 64, 128, 256, then -1.
int AudioEngine::acquireChannel() {
    refreshVoices();
    for (;;) {
        for (int c = 0; c < int(_channelOwner.size()); ++c)
            if (_channelOwner[std::size_t(c)] == 0 && !_device->isChannelBusy(c)) return c;
        const int count = int(_channelOwner.size());
        if (count >= kMaxChannels) return -1;
        // The max(1, ...) lets a device with no channels grow too, as doubling 0 would stay at 0.
        const int grown = _device->allocateChannels(std::min(kMaxChannels, std::max(1, count * 2)));
        // A device that grants no more channels ends the search here; otherwise the loop would
        // never finish.
        if (grown <= count) return -1;
        _channelOwner.resize(std::size_t(grown), 0);
    }
}

unsigned AudioEngine::playEffect(const std::string& name, bool loop, float pitch, float pan, float gain) {
    ensureInitialized();
    const int pitchKey = pitchKeyOf(pitch);
    pan = clampOr(pan, -1.f, 1.f, 0.f);
    gain = clampOr(gain, 0.f, 1.f, 1.f);
    std::string error;
    const AudioDevice::Sound* sound = soundFor(name, pitchKey, &error);
    if (!sound) {
        QX_LOG_ERROR("audio", "cannot play effect '%s': %s", name.c_str(), error.c_str());
        return 0;
    }
    const int channel = acquireChannel();
    if (channel < 0) {
        QX_LOG_ERROR("audio", "cannot play effect '%s': all %d channels are busy", name.c_str(),
                     int(_channelOwner.size()));
        return 0;
    }
    // Effects volume 0.5 and gain 0.4 play at 0.2. The voice stores only the gain, so
    // setEffectsVolume() can work out the product anew.
    if (!_device->play(channel, *sound, loop, pan, _effectsVolume * gain, &error)) {
        QX_LOG_ERROR("audio", "cannot play effect '%s': %s", name.c_str(), error.c_str());
        return 0;
    }
    // Taken after the device has accepted the sound, so a failed play uses up no handle and leaves
    // no voice or log entry.
    const unsigned handle = nextHandle();
    _channelOwner[std::size_t(channel)] = handle;
    _voices.emplace(handle, Voice{handle, channel, name, gain, State::Playing});
    if (_playLog.size() >= kPlayLogCapacity) _playLog.pop_front();
    // Logs the pitch as rounded, not as passed: 1.237 is recorded as 1.24.
    _playLog.push_back(PlayRecord{name, loop, float(pitchKey) / 100.f, pan, gain, handle});
    return handle;
}

// Removes a play from both tables; an unknown handle is ignored. It does not halt the channel, so
// callers do that first or have seen that it is idle.
void AudioEngine::retire(unsigned handle) {
    auto it = _voices.find(handle);
    if (it == _voices.end()) return;
    unsigned& owner = _channelOwner[std::size_t(it->second.channel)];
    if (owner == handle) owner = 0;
    _voices.erase(it);
}

void AudioEngine::refreshVoices() {
    if (!_device) return;
    // Collected first, since retire() erases from the map being walked. A paused channel counts as
    // busy, so paused voices stay.
    std::vector<unsigned> ended;
    for (auto& [handle, voice] : _voices)
        if (!_device->isChannelBusy(voice.channel)) ended.push_back(handle);
    for (unsigned h : ended)
        retire(h);
}

AudioEngine::Voice* AudioEngine::liveVoice(unsigned handle) {
    if (!_device) return nullptr;
    auto it = _voices.find(handle);
    if (it == _voices.end()) return nullptr;
    // The channel can only have been reused after this play ended, and every play goes
    // through acquireChannel, which retires ended voices first; so a voice still owning its
    // channel is that channel's current sound. Check that it has not just ended.
    Voice& v = it->second;
    QX_ASSERT(_channelOwner[std::size_t(v.channel)] == handle, "voice lost its channel");
    if (!_device->isChannelBusy(v.channel)) {
        retire(handle);
        return nullptr;
    }
    return &v;
}

void AudioEngine::pauseEffect(unsigned handle) {
    if (Voice* v = liveVoice(handle); v && v->state == State::Playing) {
        _device->pause(v->channel);
        v->state = State::Paused;
    }
}

void AudioEngine::resumeEffect(unsigned handle) {
    if (Voice* v = liveVoice(handle); v && v->state == State::Paused) {
        _device->resume(v->channel);
        v->state = State::Playing;
    }
}

void AudioEngine::stopEffect(unsigned handle) {
    if (Voice* v = liveVoice(handle)) {
        // The channel is halted before retire(), which erases the voice that v points to.
        _device->halt(v->channel);
        retire(handle);
    }
}

void AudioEngine::pauseAllEffects() {
    // Ended voices go first, so none of them is marked Paused. Without a device _voices is empty
    // and the loop does not touch _device.
    refreshVoices();
    for (auto& [handle, v] : _voices)
        if (v.state == State::Playing) {
            _device->pause(v.channel);
            v.state = State::Paused;
        }
}

void AudioEngine::resumeAllEffects() {
    refreshVoices();
    for (auto& [handle, v] : _voices)
        if (v.state == State::Paused) {
            _device->resume(v.channel);
            v.state = State::Playing;
        }
}

void AudioEngine::stopAllEffects() {
    if (!_device) return;
    for (auto& [handle, v] : _voices)
        _device->halt(v.channel);
    // Both tables are emptied at once; calling retire() inside the loop would erase from the map
    // while walking it.
    _voices.clear();
    std::fill(_channelOwner.begin(), _channelOwner.end(), 0u);
}

void AudioEngine::setEffectsVolume(float volume) {
    _effectsVolume = clampOr(volume, 0.f, 1.f, 0.f);
    // Without a device the value is only stored, and later plays pick it up.
    if (!_device) return;
    for (auto& [handle, v] : _voices)
        _device->setVolume(v.channel, _effectsVolume * v.gain);
}

AudioEngine::State AudioEngine::getEffectState(unsigned handle) {
    const Voice* v = liveVoice(handle);
    return v ? v->state : State::Stopped;
}

std::size_t AudioEngine::getActiveEffectCount() {
    refreshVoices();
    return _voices.size();
}

double AudioEngine::getEffectDuration(const std::string& name, float pitch) const {
    auto it = _effects.find(name);
    if (it == _effects.end()) return -1;
    // The same rounding as in playEffect(), so asking for 1.237 finds the copy stored under 124.
    // Nothing is decoded here.
    const int key = pitchKeyOf(pitch);
    if (key == 100) return it->second.base->durationSeconds();
    auto p = it->second.pitched.find(key);
    return p == it->second.pitched.end() ? -1 : p->second->durationSeconds();
}

// --- music -----------------------------------------------------------------------------

bool AudioEngine::preloadBackgroundMusic(const std::string& name) {
    ensureInitialized();
    if (_music.count(name)) return true;
    std::string error;
    const std::string path = FileUtils::getInstance()->fullPathForFilename(name);
    if (path.empty()) error = "file not found";
    // The empty path is tested first, so isLoadableFile() does not run and the "file not found"
    // text survives.
    std::unique_ptr<AudioDevice::Music> music =
        path.empty() || !isLoadableFile(path, &error) ? nullptr : _device->loadMusic(path, &error);
    if (!music) {
        QX_LOG_ERROR("audio", "cannot load music '%s': %s", name.c_str(), error.c_str());
        return false;
    }
    _music.emplace(name, std::move(music));
    return true;
}

bool AudioEngine::playBackgroundMusic(const std::string& name, bool loop) {
    if (!preloadBackgroundMusic(name)) return false;
    std::string error;
    // The previous track stays in _music until the new one has started, so a failed start does not
    // destroy it.
    if (!_device->playMusic(*_music.at(name), loop, &error)) {
        QX_LOG_ERROR("audio", "cannot play music '%s': %s", name.c_str(), error.c_str());
        // The mixer halts the old track before it tries the new one.
        refreshMusic();
        return false;
    }
    // One track at a time: drop the previous one unless it is the one now playing.
    if (!_musicName.empty() && _musicName != name) _music.erase(_musicName);
    // Recorded only after the device took the track, so a failed call leaves the name and loop
    // flag as they were.
    _musicName = name;
    _musicLoop = loop;
    _musicState = State::Playing;
    return true;
}

// Only moves the state to Stopped, when the device reports no active music. The name and loop flag
// remain.
void AudioEngine::refreshMusic() {
    if (_device && _musicState != State::Stopped && !_device->isMusicActive()) _musicState = State::Stopped;
}

void AudioEngine::pauseBackgroundMusic() {
    // A track that has just ended becomes Stopped here and is not turned into a paused one. A
    // Playing state implies an open device, because shutdown() sets Stopped, so _device needs no
    // check below.
    refreshMusic();
    if (_musicState != State::Playing) return;
    _device->pauseMusic();
    _musicState = State::Paused;
}

void AudioEngine::resumeBackgroundMusic() {
    refreshMusic();
    if (_musicState != State::Paused) return;
    _device->resumeMusic();
    _musicState = State::Playing;
}

void AudioEngine::stopBackgroundMusic() {
    if (!_device) return;
    // The track stays in _music, so playing it again does not load the file anew.
    _device->haltMusic();
    _musicState = State::Stopped;
}

bool AudioEngine::isBackgroundMusicPlaying() { return getBackgroundMusicState() == State::Playing; }

AudioEngine::State AudioEngine::getBackgroundMusicState() {
    refreshMusic();
    return _musicState;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    // Stored even with no device open; init() passes it on.
    _musicVolume = clampOr(volume, 0.f, 1.f, 0.f);
    if (_device) _device->setMusicVolume(_musicVolume);
}

} // namespace qx
