/*
 * Adds up scaled clock time only when asked, so pausing and changing speed first settle the span
 * since the last reading.
 */
#include "_common/GameTimer.h"
#include "_common/TimeUtil.h"

GameTimer::GameTimer() : _clock(&__getLocalGmtTime), _lastReading(_clock()) {}

void GameTimer::setClock(std::function<double()> clock) {
    _clock = std::move(clock);
    _lastReading = _clock();
}

double GameTimer::getCurTime() {
    if (_pauseDepth > 0) return _gameTime;
    double now = _clock();
    // Three clock seconds at speed 10 add 30.
    _gameTime += (now - _lastReading) * _speed;
    _lastReading = now;
    return _gameTime;
}

void GameTimer::pause() {
    getCurTime();
    ++_pauseDepth;
}

void GameTimer::resume() {
    if (_pauseDepth == 0) return;
    if (_pauseDepth == 1)
        resumeForce();
    else
        --_pauseDepth;
}

void GameTimer::resumeForce() {
    if (_pauseDepth < 1) return;
    _pauseDepth = 0;
    // Without a fresh reading, the next getCurTime would count the pause.
    _lastReading = _clock();
}

void GameTimer::changeSpeed() {
    getCurTime(); // time so far counts at the old speed
    _speed = _speed == 1 ? 10 : 1;
}
