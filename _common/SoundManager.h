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
    }

private:
    friend class Singleton<SoundManager>;
    SoundManager() = default;
    int _lastBgm = -1, _lastEffect = -1, _effectsPlayed = 0;
    bool _bgmLoop = false, _paused = false;
};
