#pragma once
// Music and effects by id (100 the music, 500.. the effects). For now a quiet front: the
// table of sounds, the switches and playback through the audio engine come with the sound work.
#include "_common/Singleton.h"

class SoundManager : public Singleton<SoundManager> {
public:
    void playBgm(int id, bool loop) {
        _lastBgm = id;
        _bgmLoop = loop;
    }
    void playEffect(int id) {
        _lastEffect = id;
        ++_effectsPlayed;
    }
    // The player's switches (kept in memory until the sound work stores them). They start or
    // stop nothing themselves: callers pause or resume the music after setBGM.
    void setBGM(bool on) { _bgmOn = on; }
    void setEFFNormal(bool on) { _effNormalOn = on; }
    bool isBGM() const { return _bgmOn; }
    bool isEFFNormal() const { return _effNormalOn; }
    void pauseBgm() { _bgmPaused = true; }
    void resumeBgm() { _bgmPaused = false; }
    bool isBgmPaused() const { return _bgmPaused; }
    void pause() { _paused = true; }
    void resume() { _paused = false; }

    // What was asked for (tests).
    int lastBgm() const { return _lastBgm; }
    bool isBgmLooped() const { return _bgmLoop; }
    int lastEffect() const { return _lastEffect; }
    int effectsPlayed() const { return _effectsPlayed; }
    bool isPaused() const { return _paused; }
    void resetRecord() {
        _lastBgm = _lastEffect = -1;
        _effectsPlayed = 0;
        _paused = false;
        _bgmOn = _effNormalOn = true;
        _bgmPaused = false;
    }

private:
    friend class Singleton<SoundManager>;
    SoundManager() = default;
    int _lastBgm = -1, _lastEffect = -1, _effectsPlayed = 0;
    bool _bgmLoop = false, _paused = false;
    bool _bgmOn = true, _effNormalOn = true, _bgmPaused = false;
};
