#include "_common/SoundManager.h"
#include "_common/PelrikUserDefaultManager.h"
#include "_common/PlatformManager.h"
#include "_common/TimeUtil.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scheduler.h"

using qx::AudioEngine;

SoundManager::SoundManager() {
    initialState();
    readSwitches();
}

SoundManager::~SoundManager() { unloadAllEffect(EFFECT_ALL, true); }

void SoundManager::initialState() {
    _normalEffects = {{0, {"commonlib/sound/common_snd_click.wav"}},
                      {1, {"commonlib/sound/common_snd_delete.wav"}},
                      {2, {"commonlib/sound/common_snd_send.wav"}}};
    _gameEffects.clear();
    _bgmFiles.clear();
    _bgmVolumes.clear();
    _normalHandles.clear();
    _gameHandles.clear();
    _bgmVolume = 1.0f;
    _curBgmId = -1;
    _bgmPlaying = _bgmPaused = _resumeLater = false;
    _lastTouchVibration = 0;
}

void SoundManager::readSwitches() {
    // A first read on a device stores the default.
    _effNormalOn = PelrikUserDefaultManager::getBoolForKey(kKeyEffectNormal, true);
    _effGameOn = PelrikUserDefaultManager::getBoolForKey(kKeyEffectGame, true);
    _bgmOn = PelrikUserDefaultManager::getBoolForKey(kKeyBgm, true);
    _vibTouchOn = PelrikUserDefaultManager::getBoolForKey(kKeyTouchVibration, true);
    _vibMissOn = PelrikUserDefaultManager::getBoolForKey(kKeyMissVibration, false);
}

SoundManager::Table* SoundManager::tableFor(int type) {
    return type == EFFECT_NORMAL ? &_normalEffects : type == EFFECT_GAME ? &_gameEffects : nullptr;
}

const SoundManager::Table* SoundManager::tableFor(int type) const {
    return const_cast<SoundManager*>(this)->tableFor(type);
}

std::map<int, unsigned>* SoundManager::handlesFor(int type) {
    return type == EFFECT_NORMAL ? &_normalHandles : type == EFFECT_GAME ? &_gameHandles : nullptr;
}

const std::map<int, unsigned>* SoundManager::handlesFor(int type) const {
    return const_cast<SoundManager*>(this)->handlesFor(type);
}

// --- registration --------------------------------------------------------------------------

void SoundManager::addEffectFile(int type, int id, const std::string& file) {
    Table* table = tableFor(type);
    QX_ASSERT(table, "addEffectFile: the effect type is 1 (normal) or 2 (game)");
    if (!table) return;
    (*table)[id] = Entry{file};
}

void SoundManager::addBgmFile(int id, const std::string& file, float volume) {
    _bgmFiles[id] = file;
    _bgmVolumes[id] = volume;
}

void SoundManager::preloadEntry(Entry& entry) {
    if (entry.preloaded) return;
    // The engine names a file it cannot load; later plays of it are skipped quietly.
    entry.unusable = !AudioEngine::getInstance()->preloadEffect(entry.file);
    entry.preloaded = true;
}

void SoundManager::preloadAllEffect(int type) {
    if (type == EFFECT_ALL || type == EFFECT_NORMAL)
        for (auto& [id, entry] : _normalEffects)
            preloadEntry(entry);
    if (type == EFFECT_ALL || type == EFFECT_GAME)
        for (auto& [id, entry] : _gameEffects)
            preloadEntry(entry);
}

void SoundManager::preloadEffect(int type, int id) {
    if (!_effNormalOn) return; // the normal switch stands for both types here
    Table* table = tableFor(type);
    if (!table) return;
    if (auto it = table->find(id); it != table->end()) preloadEntry(it->second);
}

void SoundManager::unloadEffect(int type, int id) {
    Table* table = tableFor(type);
    if (!table) return;
    auto it = table->find(id);
    if (it == table->end()) return;
    if (it->second.preloaded) AudioEngine::getInstance()->unloadEffect(it->second.file);
    table->erase(it);
}

void SoundManager::unloadAllEffect(int type, bool erase) {
    for (Table* table : {type == EFFECT_ALL || type == EFFECT_NORMAL ? &_normalEffects : nullptr,
                         type == EFFECT_ALL || type == EFFECT_GAME ? &_gameEffects : nullptr}) {
        if (!table) continue;
        for (auto& [id, entry] : *table) {
            if (entry.preloaded) AudioEngine::getInstance()->unloadEffect(entry.file);
            entry.preloaded = false;
            entry.unusable = false;
        }
        if (erase) table->clear();
    }
}

// --- effects ---------------------------------------------------------------------------------

void SoundManager::playEffect(int type, int id, bool loop, float volume) {
    // Never plays on the caller's thread: the audio engine and the tables belong to the
    // main thread.
    qx::Engine::getInstance()->getMainThreadQueue()->post(
        [type, id, loop, volume] { SoundManager::getInstance()->runEffect(type, id, loop, volume); });
}

void SoundManager::runEffect(int type, int id, bool loop, float volume) {
    if (type == EFFECT_NORMAL ? !_effNormalOn : type == EFFECT_GAME ? !_effGameOn : true) return;
    Table* table = tableFor(type);
    auto it = table->find(id);
    if (it == table->end() || it->second.unusable) return;
    // A file that was never preloaded plays all the same (loaded now).
    AudioEngine* audio = AudioEngine::getInstance();
    const unsigned handle = audio->playEffect(it->second.file, loop, 1.0f, 0.0f, volume);
    (*handlesFor(type))[id] = handle;
    if (handle == 0) {
        // Not decoded: the file itself failed (the engine said why), not a busy moment.
        if (audio->getEffectDuration(it->second.file) < 0) it->second.unusable = true;
        return;
    }
    if (_played.size() >= kPlayedLogCapacity) _played.pop_front();
    _played.push_back({type, id, handle});
    ++_playedCount;
}

void SoundManager::playEffectWithDelay(int type, int id, float delaySeconds, bool loop, float volume) {
    if (!_effNormalOn) return; // the normal switch stands for both types here
    qx::Scheduler* scheduler = qx::Engine::getInstance()->getScheduler();
    // The fixed key keeps one delayed play pending: a second request while it waits is dropped.
    if (scheduler->isScheduled(kDelayedEffectKey, this)) return;
    scheduler->schedule(
        [type, id, loop, volume](float) { SoundManager::getInstance()->playEffect(type, id, loop, volume); }, this, 0,
        0, delaySeconds, false, kDelayedEffectKey);
}

unsigned SoundManager::getEffectHandle(int type, int id) const {
    const std::map<int, unsigned>* handles = handlesFor(type);
    if (!handles) return 0;
    auto it = handles->find(id);
    return it == handles->end() ? 0 : it->second;
}

bool SoundManager::isEffectRegistered(int type, int id) const {
    const Table* table = tableFor(type);
    return table && table->count(id) != 0;
}

bool SoundManager::isEffectPreloaded(int type, int id) const {
    const Table* table = tableFor(type);
    if (!table) return false;
    auto it = table->find(id);
    return it != table->end() && it->second.preloaded;
}

void SoundManager::pauseEffect(int type, int id) {
    if (unsigned h = getEffectHandle(type, id)) AudioEngine::getInstance()->pauseEffect(h);
}

void SoundManager::resumeEffect(int type, int id) {
    if (unsigned h = getEffectHandle(type, id)) AudioEngine::getInstance()->resumeEffect(h);
}

void SoundManager::stopEffect(int type, int id) {
    if (unsigned h = getEffectHandle(type, id)) AudioEngine::getInstance()->stopEffect(h);
}

void SoundManager::pauseAllEffects() { AudioEngine::getInstance()->pauseAllEffects(); }
void SoundManager::resumeAllEffects() { AudioEngine::getInstance()->resumeAllEffects(); }
void SoundManager::stopAllEffects() { AudioEngine::getInstance()->stopAllEffects(); }

// --- background music ------------------------------------------------------------------------

void SoundManager::playBgm(int id, bool loop) {
    if (_bgmPlaying && id == _curBgmId) return; // the track is not restarted
    AudioEngine* audio = AudioEngine::getInstance();
    audio->stopBackgroundMusic();
    _curBgmId = -1;
    _bgmPlaying = false;
    auto file = _bgmFiles.find(id);
    if (file == _bgmFiles.end()) return;
    _curBgmId = id;
    if (!_bgmOn) return; // remembered for a later resumeBgm
    auto volume = _bgmVolumes.find(id);
    QX_ASSERT(volume != _bgmVolumes.end(), "a music file is registered with its volume");
    if (volume != _bgmVolumes.end() && volume->second >= 0) _bgmVolume = volume->second;
    _bgmPlaying = true;
    _bgmPaused = false;
    // A file that cannot play is named by the engine; the state stays "playing" so that
    // nothing retries it on every resume.
    audio->playBackgroundMusic(file->second, loop);
    audio->setBackgroundMusicVolume(_bgmVolume);
}

void SoundManager::stopBgm() {
    _bgmPlaying = false;
    AudioEngine::getInstance()->stopBackgroundMusic();
}

void SoundManager::pauseBgm() {
    if (!_bgmPlaying) return;
    _bgmPaused = true;
    AudioEngine::getInstance()->pauseBackgroundMusic();
}

void SoundManager::resumeBgm() {
    if (_bgmPlaying) {
        if (!_bgmOn) return;
        AudioEngine* audio = AudioEngine::getInstance();
        audio->resumeBackgroundMusic();
        audio->setBackgroundMusicVolume(_bgmVolume);
    } else {
        playBgm(_curBgmId, true);
    }
    _bgmPaused = false;
}

void SoundManager::setBgmVolume(float volume) {
    _bgmVolume = volume;
    AudioEngine::getInstance()->setBackgroundMusicVolume(volume);
}

bool SoundManager::pauseForCover() {
    if (!_bgmPlaying || _bgmPaused) return false;
    pauseBgm();
    return true;
}

void SoundManager::resumeAfterCover(bool pausedForCover) {
    if (pausedForCover) resumeBgm();
}

// --- switches ---------------------------------------------------------------------------------

void SoundManager::storeSwitch(const char* key, bool on) {
    PelrikUserDefaultManager::setBoolForKey(key, on);
    PelrikUserDefaultManager::flush();
}

void SoundManager::setBGM(bool on) {
    _bgmOn = on;
    storeSwitch(kKeyBgm, on);
}

void SoundManager::setEFFNormal(bool on) {
    _effNormalOn = on;
    storeSwitch(kKeyEffectNormal, on);
}

void SoundManager::setEFFGame(bool on) {
    _effGameOn = on;
    storeSwitch(kKeyEffectGame, on);
}

void SoundManager::setTouchVibration(bool on) {
    _vibTouchOn = on;
    storeSwitch(kKeyTouchVibration, on);
}

void SoundManager::setMissVibration(bool on) {
    _vibMissOn = on;
    storeSwitch(kKeyMissVibration, on);
}

// --- vibration --------------------------------------------------------------------------------

void SoundManager::playTouchVibration(int length) {
    if (!_vibTouchOn) return;
    const double now = _clock ? _clock() : __getLocalGmtTime();
    if (_lastTouchVibration > 0 && now - _lastTouchVibration <= kTouchVibrationGapSeconds) return;
    _lastTouchVibration = now;
    PlatformManager::getInstance()->playVibration(length);
}

void SoundManager::playMissVibration(int length) {
    if (_vibMissOn) PlatformManager::getInstance()->playVibration(length);
}

// --- app lifecycle ----------------------------------------------------------------------------

void SoundManager::pause() {
    if (_bgmPlaying) {
        _resumeLater = !_bgmPaused;
        if (!_bgmPaused) pauseBgm();
    } else {
        _resumeLater = false;
    }
    pauseAllEffects();
}

void SoundManager::resume() {
    // Effects resume also with the music switched off: an effect left paused would hold its
    // mixing channel for the rest of the run, and every trip to the background would cost
    // channels until no effect could play.
    // The flag is spent here, so that a second resume cannot restart music the game has
    // paused in between.
    if (_bgmOn && _resumeLater) resumeBgm();
    _resumeLater = false;
    resumeAllEffects();
}

void SoundManager::resetForTesting() {
    qx::Engine::getInstance()->getScheduler()->unscheduleAllForTarget(this);
    unloadAllEffect(EFFECT_ALL, true);
    AudioEngine::getInstance()->stopBackgroundMusic();
    AudioEngine::getInstance()->stopAllEffects();
    initialState();
    readSwitches();
    _clock = nullptr;
    clearPlayedEffects();
}
